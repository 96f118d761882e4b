/*
 * Checks the exact text of the failed-load page, and that markup in the address or error text
 * comes out escaped.
 */
#include "host/error_page.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

TEST(ErrorPageTest, NamesTheAddressTheErrorAndTheCode) {
  EXPECT_EQ(BuildLoadErrorPage("file:///x/missing.html", "File does not exist", -6),
            "<html><body bgcolor=\"white\"><h2>Failed to load URL file:///x/missing.html with "
            "error File does not exist (-6).</h2></body></html>");
}

TEST(ErrorPageTest, MarkupInTheAddressOrTextStaysText) {
  std::string page = BuildLoadErrorPage("http://a/<script>alert(1)</script>?a=1&b=\"2\"",
                                        "<img src=x onerror=y>", 303);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  // Expects <, >, & and the double quote each turned into its entity, in place within the address.
  EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;?a=1&amp;b=&quot;2&quot;"),
            std::string::npos);
  // The numeric code still appears as written.
  EXPECT_NE(page.find("(303)"), std::string::npos);
}

}  // namespace
}  // namespace quorvane
