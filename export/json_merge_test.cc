// The version search and the merge of a shipped document into the user's
// copy, case by case.
#include "export/json_merge.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace quorvane {
namespace {

// Uses the throwing parse, so a bad literal fails the test rather than giving an empty tree.
ValueTree J(const char* text) { return ValueTree::parse(text); }

TEST(FindNumberByKeyTest, DepthFirstInKeyOrder) {
  struct Case {
    const char* document;
    std::optional<double> version;
  };
  // The objects are iterated with their keys sorted, which is why "__version" comes before "a"
  // here. A string "4" or a null under the key does not count, and a top-level string has no keys
  // at all.
  const Case cases[] = {
      {R"({"__version": 3})", 3.0},
      {R"({"__version": 2.5})", 2.5},
      {R"({"__version": "4"})", std::nullopt},
      {R"({"a": {"__version": 1}, "b": 9, "__version": 7})", 7.0},  // "__version" sorts first
      {R"({"b": {"__version": 1}, "c": {"__version": 2}})", 1.0},
      {R"({"a": [{"x": 0}, {"__version": 5}]})", 5.0},
      {R"({"__version": null, "z": {"__version": 6}})", 6.0},
      {R"([1, 2, {"__version": -1}])", -1.0},
      {R"("__version")", std::nullopt},
      {"{}", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindNumberByKey(J(c.document), "__version"), c.version) << c.document;
  }
}

TEST(MergeValueTreesTest, UserValuesWinAndShippedFillsGaps) {
  struct Case {
    const char* shipped;  // nullptr: missing
    const char* user;     // nullptr: missing
    const char* merged;
    bool changed;
  };
  // `changed` is true only where the shipped side adds something. Adding a key whose value is null
  // counts, and so does a user's document that is missing altogether, even when both documents are
  // missing.
  const Case cases[] = {
      {R"({"a":1,"b":{"c":2,"d":3}})", R"({"a":5,"b":{"c":9},"e":true})",
       R"({"a":5,"b":{"c":9,"d":3},"e":true})", true},
      {R"({"a":1,"b":[1,2]})", R"({"a":1,"b":[1,2],"x":0})", R"({"a":1,"b":[1,2],"x":0})", false},
      {"[1,2,3]", "[7]", "[7,2,3]", true},
      {"[1]", "[7,8]", "[7,8]", false},
      {R"({"a":"text"})", R"({"a":{"own":1}})", R"({"a":{"own":1}})",
       false},                                                // kinds differ: the user's
      {R"({"a":1})", R"({"a":1.5})", R"({"a":1.5})", false},  // int and double differ
      {R"({"a":1})", R"({"a":5000000000})", R"({"a":5000000000})", false},
      {R"({"__version":4,"k":[]})", R"({"__version":3})", R"({"__version":3,"k":[]})", true},
      {R"({"a":null})", R"({})", R"({"a":null})", true},
      {R"({"a":1})", nullptr, R"({"a":1})", true},
      {nullptr, R"({"a":1})", R"({"a":1})", false},
      {nullptr, nullptr, "null", true},
      {R"([{"a":1},{"b":2}])", R"([{"x":0}])", R"([{"a":1,"x":0},{"b":2}])", true},
  };
  for (const Case& c : cases) {
    // The optionals keep each tree alive while its address is passed to the merge.
    const std::optional<ValueTree> shipped = c.shipped ? std::optional(J(c.shipped)) : std::nullopt;
    const std::optional<ValueTree> user = c.user ? std::optional(J(c.user)) : std::nullopt;
    bool changed = false;
    const ValueTree merged =
        MergeValueTrees(shipped ? &*shipped : nullptr, user ? &*user : nullptr, changed);
    EXPECT_EQ(merged, J(c.merged))
        << (c.shipped ? c.shipped : "-") << " + " << (c.user ? c.user : "-");
    EXPECT_EQ(changed, c.changed) << (c.shipped ? c.shipped : "-") << " + "
                                  << (c.user ? c.user : "-");
  }
}

TEST(ParseJsonDocumentTest, StrictAndDepthLimited) {
  EXPECT_EQ(ParseJsonDocument("[1, 2]"), J("[1,2]"));
  EXPECT_FALSE(ParseJsonDocument("[1, 2,]"));
  // The length 4 keeps the trailing NUL, which a plain literal would drop.
  EXPECT_FALSE(ParseJsonDocument(std::string("[1]\0", 4)));
  EXPECT_FALSE(ParseJsonDocument(""));
  // One nesting level more than kValueTreeMaxDepth is refused, while exactly kValueTreeMaxDepth
  // levels below still parse.
  const std::string deep =
      std::string(kValueTreeMaxDepth + 1, '[') + std::string(kValueTreeMaxDepth + 1, ']');
  EXPECT_FALSE(ParseJsonDocument(deep));
  const std::string limit =
      std::string(kValueTreeMaxDepth, '[') + std::string(kValueTreeMaxDepth, ']');
  EXPECT_TRUE(ParseJsonDocument(limit));
}

}  // namespace
}  // namespace quorvane
