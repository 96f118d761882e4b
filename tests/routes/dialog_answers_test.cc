// The answers of the boxes, choosers and menus followed into a real script
// context: every text the page passed or the user chose arrives unchanged,
// whatever quotes, backslashes or line breaks it holds.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "host/page_call.h"
#include "platform/fake/fake_dialogs.h"
#include "platform/webkit/jsc/jsc_test_context.h"
#include "windows/file_picker_commands.h"
#include "windows/menu_commands.h"
#include "windows/message_box_commands.h"
#include "windows/message_box_host_for_test.h"

namespace quorvane {
namespace {

// Every onApp... callback records its arguments in `calls`.
constexpr std::string_view kPage = R"(
  var calls = [];
  for (const name of ["onAppMessageBox", "onAppFileSelect", "onAppFolderSelect",
                      "onAppBeforeShortcutMenu", "onAppShortcutMenu", "onAppExitMenu"]) {
    globalThis[name] = function() { calls.push([name].concat(Array.from(arguments))); };
  }
)";

// Awkward texts for tags, paths and menu commands. Beyond quotes, backslashes and line breaks,
// they include a closing script tag, a text that would end a quoted argument early, U+2028 and the
// empty string.
const char* const kAwkwardTexts[] = {
    "plain", "say \"hi\"", "it's", "back\\slash", "line\nbreak\r\n", "</script>",
    "\"); alert(1); (\"", "日記\u2028", "",
};

// Serves as both the host that ModalCounts reports to and the sender returned by Page(). Every
// answer either way is turned into a script by PageCall::ScriptOf and run in the one context, so
// all callbacks land in the same `calls` list in order.
class PageRecorder : public RecordingMessageBoxHost {
 public:
  PageRecorder() { context.Evaluate(kPage); }
  void AnswerMainPage(const PageAnswer& answer) override { Run(answer); }
  AnswerToSender Page() {
    return [this](const PageAnswer& answer) { Run(answer); };
  }
  void Run(const PageAnswer& answer) {
    const std::string result = context.Evaluate(PageCall::ScriptOf(answer.function, answer.arguments));
    // Any result text containing "exception" fails the test and is shown.
    EXPECT_EQ(result.find("exception"), std::string::npos) << result;
  }
  ValueTree Calls() { return ValueTree::parse(context.EvaluateJson("calls")); }

  JscTestContext context;
};

// Every box reports button 6, so each expected message-box record carries 6 before its tag.
class ScriptedBoxes : public MessageBoxes {
 public:
  int Show(Window*, const std::string&, const std::string&, unsigned) override { return 6; }
};

// Always picks entry 0, the single entry each loop sets.
class ScriptedMenus : public PopupMenus {
 public:
  std::optional<int> RunAtPointer(const std::vector<MenuEntry>&, Window*) override { return 0; }
};

TEST(DialogAnswersTest, MessageBoxTagsArriveUnchanged) {
  PageRecorder page;
  // The counts send their answers through the recorder's AnswerMainPage.
  ModalCounts counts(page);
  ScriptedBoxes boxes;
  FakeDialogs dialogs;
  MessageBoxCommands commands(counts, boxes, dialogs);
  ValueTree expected = ValueTree::array();
  for (const char* tag : kAwkwardTexts) {
    // Every call must produce exactly one record: the box's answer 6 followed by the unchanged
    // tag.
    commands.MessageBox(nullptr, "text", "caption", 4, tag, page.Page());
    expected.push_back(ValueTree::array({"onAppMessageBox", 6, tag}));
  }
  EXPECT_EQ(page.Calls(), expected);
}

TEST(DialogAnswersTest, ChosenPathsAndTagsArriveUnchanged) {
  PageRecorder page;
  ModalCounts counts(page);
  FakeDialogs dialogs;
  FilePickerCommands pickers(counts, dialogs);
  ValueTree expected = ValueTree::array();
  for (const char* text : kAwkwardTexts) {
    const std::string path = std::string("/home/u/") + text;
    // With the multi-select flag and two chosen paths, the chosen paths must arrive as one array,
    // in order.
    dialogs.chosen = std::vector<std::string>{path, path + ".2"};
    pickers.FileSelect({false, "", "", "", "", kOfnAllowMultiSelect, text}, page.Page());
    expected.push_back(ValueTree::array(
        {"onAppFileSelect", false, ValueTree::array({path, path + ".2"}), text}));
    // A folder choice of a single path must arrive as a plain string, not an array.
    dialogs.chosen = std::vector<std::string>{path};
    pickers.FolderSelect("title", text, page.Page());
    expected.push_back(ValueTree::array({"onAppFolderSelect", path, text}));
  }
  EXPECT_EQ(page.Calls(), expected);
}

TEST(DialogAnswersTest, MenuCommandsAndTagsArriveUnchanged) {
  PageRecorder page;
  ScriptedMenus menus;
  MenuCommands commands(page, menus);
  ValueTree expected = ValueTree::array();
  for (const char* text : kAwkwardTexts) {
    // The command and the tag of the one entry are the same awkward text, so both positions are
    // checked.
    commands.SetShortcutMenu(ValueTree::array({{{"label", "A"}, {"command", text}, {"tag", text}}}));
    commands.ShowShortcutMenu(nullptr, 5, 7, page.Page());
    // Each show must give three calls in order: before, the chosen command with the coordinates 5
    // and 7 and the tag, then exit.
    expected.push_back(ValueTree::array({"onAppBeforeShortcutMenu"}));
    expected.push_back(ValueTree::array({"onAppShortcutMenu", text, 5, 7, text}));
    expected.push_back(ValueTree::array({"onAppExitMenu"}));
  }
  EXPECT_EQ(page.Calls(), expected);
}

}  // namespace
}  // namespace quorvane
