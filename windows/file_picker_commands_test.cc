/*
 * Checks the filter parsing, glob translation and default-extension helpers directly, matching the
 * globs with fnmatch as a chooser would. It then drives FilePickerCommands through FakeDialogs to
 * see the requests built, the watchdog state while the chooser is open, and the answers sent to
 * the page.
 */
#include "windows/file_picker_commands.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include "platform/fake/fake_dialogs.h"
#include "windows/message_box_host_for_test.h"

namespace quorvane {
namespace {

TEST(FileFilterTest, PairsSplitAtBarsAndPatternsAtSemicolons) {
  const std::vector<FileFilter> filters =
      ParseFileFilter("Text files|*.txt;*.TEXT|All files|*.*");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].name, "Text files");
  EXPECT_EQ(filters[0].patterns,
            (std::vector<std::string>{"*.[tT][xX][tT]", "*.[tT][eE][xX][tT]"}));
  EXPECT_EQ(filters[1].name, "All files");
  EXPECT_EQ(filters[1].patterns, std::vector<std::string>{"*"});
}

TEST(FileFilterTest, EmptyOrUnpairedFiltersShowEveryFile) {
  // "|" splits into two empty parts, so it is paired but yields no patterns and therefore no
  // filter.
  for (const char* filter : {"", "Text files", "Text files|*.txt|All files", "|"}) {
    EXPECT_TRUE(ParseFileFilter(filter).empty()) << filter;
  }
}

TEST(FileFilterTest, PatternsMatchLikeWindowsWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // Escaped brackets match themselves, so "[x].txt" does not match "x.txt". "*.txt" must reach the
  // end of the name, so "diary.txt.bak" fails, while "*.*" also matches a name without a dot.
  const Case cases[] = {
      {"*.txt", "diary.TXT", true},  {"*.txt", "diary.Txt", true},
      {"*.txt", "diary.txt.bak", false}, {"*.*", "README", true},
      {"*.*", "a.b", true},          {"DIARY?.db", "diary1.DB", true},
      {"[x].txt", "[x].txt", true},  {"[x].txt", "x.txt", false},
      {"a\\b", "a\\b", true},        {"日記*.txt", "日記2020.TXT", true},
  };
  for (const Case& c : cases) {
    const std::string glob = CaseInsensitiveGlob(c.pattern);
    // Flag 0 keeps backslash as an escape, so the backslash CaseInsensitiveGlob writes before "[",
    // "]" or "\" makes that character literal.
    EXPECT_EQ(fnmatch(glob.c_str(), c.name, 0) == 0, c.matches) << c.pattern << " " << c.name;
  }
}

TEST(FileFilterTest, DefaultExtensionOnlyForNamesWithoutOne) {
  struct Case {
    const char* path;
    const char* extension;
    const char* result;
  };
  // The dot in "/d.x" lies in a folder and the one in ".hidden" starts the name, so both paths
  // still get the extension. A leading dot of the extension is stripped.
  const Case cases[] = {
      {"/d/diary", "txt", "/d/diary.txt"},   {"/d/diary.csv", "txt", "/d/diary.csv"},
      {"/d.x/diary", ".txt", "/d.x/diary.txt"}, {"/d/.hidden", "txt", "/d/.hidden.txt"},
      {"/d/diary", "", "/d/diary"},
  };
  for (const Case& c : cases) EXPECT_EQ(AddDefaultExtension(c.path, c.extension), c.result);
}

class FilePickerCommandsTest : public ::testing::Test {
 protected:
  RecordingMessageBoxHost host;
  ModalCounts counts{host};
  FakeDialogs dialogs;
  FilePickerCommands pickers{counts, dialogs};
};

TEST_F(FilePickerCommandsTest, OpenWithMultiSelectionAnswersEveryPathUnchanged) {
  dialogs.chosen = std::vector<std::string>{"/d/x.txt", "/d/it's \"y\".txt"};
  bool armed_while_open = true;
  // Records the watchdog state from inside the chooser run.
  dialogs.while_open = [&] { armed_while_open = host.watchdog_armed; };
  // 0x80000 is a flag bit the code does not read, so it must leave the request unchanged.
  pickers.FileSelect({false, "Text|*.txt", "txt", "x.txt", "/d", kOfnAllowMultiSelect | 0x80000, "tag"},
                     host.Sender());
  ASSERT_EQ(dialogs.requests.size(), 1u);
  const FileChooserRequest& request = dialogs.requests[0];
  EXPECT_EQ(request.kind, FileChooserKind::kOpen);
  EXPECT_TRUE(request.multiple);
  EXPECT_EQ(request.initial_folder, "/d");
  EXPECT_EQ(request.initial_name, "x.txt");
  EXPECT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(dialogs.chooser_owners, std::vector<Window*>{&host.main_window});
  EXPECT_FALSE(request.complete_save_path);
  // The watchdog was disarmed while the chooser was open and is armed again afterwards.
  EXPECT_FALSE(armed_while_open);
  EXPECT_TRUE(host.watchdog_armed);
  // The answer is JSON, so the quotes in the second path arrive escaped.
  EXPECT_EQ(host.answers, std::vector<std::string>{
                              R"(onAppFileSelect[false,["/d/x.txt","/d/it's \"y\".txt"],"tag"])"});
}

TEST_F(FilePickerCommandsTest, SaveAddsTheDefaultExtensionAndAsksBeforeOverwriting) {
  dialogs.chosen = std::vector<std::string>{"/d/notes"};
  // Multi-select is set, but a save never allows several paths. The empty filter gives no filters.
  pickers.FileSelect({true, "", "txt", "", "", kOfnOverwritePrompt | kOfnAllowMultiSelect, "t"},
                     host.Sender());
  const FileChooserRequest& request = dialogs.requests.at(0);
  EXPECT_EQ(request.kind, FileChooserKind::kSave);
  EXPECT_TRUE(request.confirm_overwrite);
  EXPECT_FALSE(request.multiple);
  EXPECT_TRUE(request.filters.empty());
  EXPECT_EQ(host.answers, std::vector<std::string>{R"(onAppFileSelect[true,["/d/notes.txt"],"t"])"});
  // The chooser confirms overwriting the completed path, not the typed one.
  ASSERT_TRUE(request.complete_save_path);
  EXPECT_EQ(request.complete_save_path("/d/notes"), "/d/notes.txt");

  // Without kOfnOverwritePrompt, no confirmation is asked.
  pickers.FileSelect({true, "", "txt", "", "", 0, "t"}, host.Sender());
  EXPECT_FALSE(dialogs.requests.at(1).confirm_overwrite);
}

TEST_F(FilePickerCommandsTest, CancelOrNoMainWindowAnswersNothing) {
  dialogs.chosen = std::nullopt;
  pickers.FileSelect({false, "", "", "", "", 0, "t"}, host.Sender());
  pickers.FolderSelect("title", "t", host.Sender());
  // Cancelling still ran both choosers, but nothing was answered and the watchdog is armed again.
  EXPECT_EQ(dialogs.requests.size(), 2u);
  EXPECT_TRUE(host.answers.empty());
  EXPECT_TRUE(host.watchdog_armed);

  host.has_main = false;
  dialogs.chosen = std::vector<std::string>{"/d"};
  pickers.FileSelect({false, "", "", "", "", 0, "t"}, host.Sender());
  pickers.FolderSelect("title", "t", host.Sender());
  // Without a main window no chooser runs, so the request count stays at two.
  EXPECT_EQ(dialogs.requests.size(), 2u);
  EXPECT_TRUE(host.answers.empty());
}

TEST_F(FilePickerCommandsTest, FolderSelectAnswersTheFolderAndTag) {
  dialogs.chosen = std::vector<std::string>{"/home/u/日記 2024"};
  pickers.FolderSelect("Choose", "a'b", host.Sender());
  EXPECT_EQ(dialogs.requests.at(0).kind, FileChooserKind::kFolder);
  EXPECT_EQ(dialogs.requests.at(0).title, "Choose");
  // The folder with a space and non-ASCII text, and the tag with an apostrophe, arrive unchanged.
  EXPECT_EQ(host.answers, std::vector<std::string>{R"(onAppFolderSelect["/home/u/日記 2024","a'b"])"});
}

}  // namespace
}  // namespace quorvane
