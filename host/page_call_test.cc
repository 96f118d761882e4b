/*
 * Checks the script text PageCall produces for each argument kind. It covers strings that try to
 * close the literal or carry control characters, NUL, non-ASCII or invalid UTF-8. It also covers
 * numbers under a locale with a decimal comma, non-finite values, and whole value trees written
 * through ScriptOf.
 */
#include "host/page_call.h"

#include <clocale>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quorvane {
namespace {

TEST(PageCallTest, WritesEachKindOfArgument) {
  EXPECT_EQ(PageCall("startup").Script(), "startup();");
  EXPECT_EQ(PageCall("onAppCreatePopupWindow").String("ab").Double(1.0).Double(1.5).Script(),
            "onAppCreatePopupWindow(\"ab\", 1.000000, 1.500000);");
  EXPECT_EQ(PageCall("onAppGetWindowPosition").Int(-3).Int(2147483647).Bool(true).Bool(false).Script(),
            "onAppGetWindowPosition(-3, 2147483647, true, false);");
}

TEST(PageCallTest, StringsCannotEndTheLiteral) {
  struct Case {
    std::string in;
    std::string out;
  };
  // A single quote needs no escape inside a double-quoted literal. Double quotes, backslashes,
  // control characters and NUL are escaped, and the byte 0xFF becomes the three UTF-8 bytes of
  // U+FFFD.
  const Case cases[] = {
      {"'); alert(1); ('", "f(\"'); alert(1); ('\");"},
      {"\"); evil(); (\"", "f(\"\\\"); evil(); (\\\"\");"},
      {"back\\slash", "f(\"back\\\\slash\");"},
      {"line\nbreak\r\t", "f(\"line\\nbreak\\r\\t\");"},
      {std::string("nul\0in", 6), "f(\"nul\\u0000in\");"},
      {"日本語", "f(\"日本語\");"},
      {"bad\xff", "f(\"bad\xef\xbf\xbd\");"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PageCall("f").String(c.in).Script(), c.out) << c.in;
  }
  // The UTF-16 overload converts to UTF-8 first, so U+00E9 comes out as two bytes.
  EXPECT_EQ(PageCall("f").String(std::u16string(u"\u00e9")).Script(), "f(\"\xc3\xa9\");");
}

TEST(PageCallTest, NumbersIgnoreTheLocaleAndStayScript) {
  // A locale with a decimal comma must not change the text.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // The text setlocale returns may be overwritten by the next call, so it is copied before
  // switching.
  std::string saved = old ? old : "C";
  // Where this locale is not installed the call fails, and the check still runs under the saved
  // locale.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  // 0.1234567 is rounded to six decimals, 0.123457, with a point.
  EXPECT_EQ(PageCall("f").Double(0.1234567).Script(), "f(0.123457);");
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(PageCall("f").Double(-std::numeric_limits<double>::infinity()).Double(std::nan("")).Script(),
            "f(-Infinity, NaN);");
}

}  // namespace
}  // namespace quorvane

namespace quorvane {
namespace {

TEST(PageCallTest, ValuesOfATreeAreWrittenByTheirKind) {
  // 4294967296 does not fit 32 bits and must come out whole. The nested strings keep their single
  // quote and get the backslash doubled, and the object is written compactly with null.
  const ValueTree arguments = ValueTree::parse(
      R"([true, -5, 4294967296, 1.5, "say \"hi\"\n", ["/a'b", "c\\d"], {"k": null}])");
  EXPECT_EQ(PageCall::ScriptOf("onAppX", arguments),
            R"(onAppX(true, -5, 4294967296, 1.500000, "say \"hi\"\n", ["/a'b","c\\d"], {"k":null});)");
  // An empty array gives a call with no arguments.
  EXPECT_EQ(PageCall::ScriptOf("onAppExitMenu", ValueTree::array()), "onAppExitMenu();");
  // Text that is no UTF-8 cannot break the literal either.
  EXPECT_EQ(PageCall::ScriptOf("f", ValueTree::array({ValueTree::array({std::string("\xff")})})),
            "f([\"\xEF\xBF\xBD\"]);");
}

}  // namespace
}  // namespace quorvane
