#include "host/document_trust.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

const std::string kFolder = "/opt/velmora/";

TEST(DocumentTrustTest, FileUrlsMustStayInsideTheProgramFolder) {
  struct Case {
    const char* url;
    bool inside;
  };
  const Case cases[] = {
      {"file:///opt/velmora/velmora-main.html", true},
      {"file:///opt/velmora/pages/popup.html?x=1#top", true},
      {"FILE:///opt/velmora/a.html", true},
      {"file://localhost/opt/velmora/a.html", true},
      {"file:///opt/velmora/a%20b.html", true},
      {"file:///opt/velmora/", false},
      {"file:///opt/velmora", false},
      {"file:///opt/velmora-other/a.html", false},
      {"file:///opt/velmora/../etc/passwd", false},
      {"file:///opt/velmora/%2e%2e/etc/passwd", false},
      {"file:///opt/velmora/sub/%2E%2E/%2e%2e/x.html", false},
      {"file:///opt/velmora/a%00.html", false},
      {"file:///opt/velmora/a%zz.html", false},
      {"file:///opt/velmora/a%2", false},
      {"file://evil.example/opt/velmora/a.html", false},
      {"http://127.0.0.1/opt/velmora/a.html", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsFileUrlInFolder(c.url, kFolder), c.inside) << c.url;
  }
  EXPECT_FALSE(IsFileUrlInFolder("file:///a.html", ""));
  EXPECT_FALSE(IsFileUrlInFolder("file:///a/b.html", "relative/"));
}

TEST(DocumentTrustTest, ScriptMadeDocumentsNeedALocalOrigin) {
  EXPECT_TRUE(IsProgramDocument("about:blank", "file://", kFolder));
  EXPECT_TRUE(IsProgramDocument("about:srcdoc", "null", kFolder));
  EXPECT_TRUE(IsProgramDocument("data:text/html,<p>x", "null", kFolder));
  EXPECT_TRUE(IsProgramDocument("blob:null/1234", "null", kFolder));
  EXPECT_FALSE(IsProgramDocument("about:blank", "http://example.com", kFolder));
  EXPECT_FALSE(IsProgramDocument("about:srcdoc", "https://example.com", kFolder));
  EXPECT_FALSE(IsProgramDocument("about:blankx", "null", kFolder));
  EXPECT_FALSE(IsProgramDocument("http://127.0.0.1:8000/", "null", kFolder));
  EXPECT_FALSE(IsProgramDocument("file:///etc/x.html", "file://", kFolder));
  EXPECT_TRUE(IsProgramDocument("file:///opt/velmora/x.html", "", kFolder));
}

TEST(DocumentTrustTest, MainFrameAddressesOfATrustedView) {
  EXPECT_TRUE(IsProgramUrl("file:///opt/velmora/velmora-main.html", kFolder));
  EXPECT_TRUE(IsProgramUrl("about:blank", kFolder));
  EXPECT_FALSE(IsProgramUrl("https://example.com/", kFolder));
  EXPECT_FALSE(IsProgramUrl("file:///tmp/x.html", kFolder));
}

}  // namespace
}  // namespace quorvane
