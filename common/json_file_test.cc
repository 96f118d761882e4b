/*
 * Round-trips values through SaveJsonFile and LoadJsonFile in a scoped temporary folder, then
 * checks the failure cases. Unreadable or malformed files leave the output null, and nesting past
 * kValueTreeMaxDepth is refused on both load and save. A member of a zip archive loads through a
 * path of the form archive?member.
 */
#include "common/json_file.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "common/scoped_temp_dir.h"
#include "common/shell_command_for_test.h"

namespace quorvane {
namespace {

TEST(JsonFileTest, SaveThenLoad) {
  ScopedTempDir dir;
  const std::string path = dir / "settings.json";
  const ValueTree value = {{"title", "<b>日記</b>"}, {"list", {1, 2.5, true, nullptr}},
                           {"nested", {{"k", "\\u003C stays"}}}};
  ASSERT_EQ(SaveJsonFile(path, value, true), kErrorSuccess);
  const std::string bytes = ScopedTempDir::ReadFile(path);
  EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF{\n", 0), 0u);
  EXPECT_NE(bytes.find("\"<b>日記</b>\""), std::string::npos);
  EXPECT_NE(bytes.find("\\\\u003C stays"), std::string::npos);
  ValueTree loaded;
  ASSERT_TRUE(LoadJsonFile(path, &loaded));
  EXPECT_EQ(loaded, value);
}

TEST(JsonFileTest, UnreadableOrInvalidGivesNull) {
  ScopedTempDir dir;
  ValueTree loaded = 5;
  EXPECT_FALSE(LoadJsonFile(dir / "missing.json", &loaded));
  EXPECT_TRUE(loaded.is_null());
  loaded = 5;
  EXPECT_FALSE(LoadJsonFile(dir.WriteFile("bad.json", "{\"a\": 1,}"), &loaded));
  EXPECT_TRUE(loaded.is_null());
  EXPECT_FALSE(LoadJsonFile(dir.WriteFile("comment.json", "// no\n{}"), &loaded));
  EXPECT_TRUE(LoadJsonFile(dir.WriteFile("crlf.json", "{\r\n\"a\": \"x\"\r\n}\r\n"), &loaded));
  EXPECT_EQ(loaded["a"], "x");
}

TEST(JsonFileTest, NestingIsBounded) {
  ScopedTempDir dir;
  ValueTree loaded;
  const int deep = kValueTreeMaxDepth + 10;
  const std::string text = std::string(deep, '[') + std::string(deep, ']');
  EXPECT_FALSE(LoadJsonFile(dir.WriteFile("deep.json", text), &loaded));
  // The brackets inside the quoted string are not nesting, so ten levels load even though the text
  // holds fourteen '['.
  const std::string fine = std::string(10, '[') + "\"[[[[\"" + std::string(10, ']');
  EXPECT_TRUE(LoadJsonFile(dir.WriteFile("fine.json", fine), &loaded));
  // A million levels must neither overflow the stack nor be written.
  EXPECT_FALSE(LoadJsonFile(dir.WriteFile("huge.json", std::string(1000000, '[')), &loaded));

  ValueTree tree = ValueTree::array();
  ValueTree* leaf = &tree;
  // Builds deep+1 levels of nested arrays in memory, past the limit, so the save's tree walk is
  // what refuses it rather than the text scan.
  for (int i = 0; i < deep; ++i) {
    leaf->push_back(ValueTree::array());
    leaf = &leaf->back();
  }
  EXPECT_EQ(SaveJsonFile(dir / "deep-out.json", tree, false), kErrorBadFormat);
}

TEST(JsonFileTest, LoadsFromAnArchiveMember) {
  ScopedTempDir dir;
  dir.WriteFile("data.json", "{\"from\": \"archive\"}");
  ASSERT_EQ(RunShell("cd " + ShellQuote(dir.path()) + " && zip -q -X pack.zip data.json"), 0);
  ValueTree loaded;
  // The member is named here in different letter case from the zipped file, and it still loads.
  ASSERT_TRUE(LoadJsonFile(dir / "pack.zip?DATA.json", &loaded));
  EXPECT_EQ(loaded["from"], "archive");
}

}  // namespace
}  // namespace quorvane
