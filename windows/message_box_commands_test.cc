/*
 * Tests MessageBoxCommands against a RecordingMessageBoxHost, a ScriptedBoxes double and
 * FakeDialogs. ScriptedBoxes returns a preset result and can run a callback while "open". That
 * callback lets a test read the host flags mid-box or open a nested box. The checks cover which
 * flags each command sets and restores, the order of flag changes, answer text as function name
 * plus JSON arguments, the cases that answer nothing, and how the password lock ends for each
 * dialog outcome.
 */
#include "windows/message_box_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/cipher_text.h"
#include "platform/fake/fake_dialogs.h"
#include "platform/fake/fake_window.h"
#include "windows/message_box_host_for_test.h"

namespace quorvane {
namespace {

// Boxes that answer with a preset result and can run code while "open".
class ScriptedBoxes : public MessageBoxes {
 public:
  int Show(Window* owner, const std::string& text, const std::string&, unsigned type) override {
    owners.push_back(owner);
    types.push_back(type);
    // Moving the callback out before calling it lets it assign a new while_open, as the nesting
    // test does, without destroying the function that is running. It also makes each callback fire
    // once.
    if (while_open) {
      auto run = std::move(while_open);
      run(text);
    }
    return result;
  }
  void EndAll() override { ++end_all_count; }

  // The default of 1 is why the nesting test expects both answers to carry 1.
  int result = 1;
  std::vector<Window*> owners;
  std::vector<unsigned> types;
  std::function<void(const std::string& text)> while_open;
  int end_all_count = 0;
};

class MessageBoxCommandsTest : public ::testing::Test {
 protected:
  RecordingMessageBoxHost host;
  ModalCounts counts{host};
  ScriptedBoxes boxes;
  FakeDialogs dialogs;
  MessageBoxCommands commands{counts, boxes, dialogs};
  FakeWindow sender_window;
};

TEST_F(MessageBoxCommandsTest, MsgShowsAnOkBoxWithTheWatchdogDisarmedAndAnswersNothing) {
  bool armed_while_open = true;
  boxes.while_open = [&](const std::string&) { armed_while_open = host.watchdog_armed; };
  commands.Msg(&sender_window, "text", "caption");
  EXPECT_FALSE(armed_while_open);
  EXPECT_EQ(boxes.owners, std::vector<Window*>{&sender_window});
  EXPECT_EQ(boxes.types, std::vector<unsigned>{0u});
  // Only watchdog entries appear, because Msg does not mark a modal box.
  EXPECT_EQ(host.changes, (std::vector<std::string>{"watchdog disarmed", "watchdog armed"}));
  EXPECT_TRUE(host.answers.empty());
}

TEST_F(MessageBoxCommandsTest, MessageBoxAnswersTheButtonAndTheTagAsTheyCame) {
  struct Case {
    int type;
    int result;
    std::string tag;
    std::string answer;
  };
  // Quotes, a backslash and a newline in the tag come back JSON-escaped. The type 0x123 reaches
  // the box unchanged as unsigned. A result of 0 is still answered.
  const Case cases[] = {
      {4, 6, "t", R"(onAppMessageBox[6,"t"])"},
      {4, 7, "say \"no\"", R"(onAppMessageBox[7,"say \"no\""])"},
      {6, 11, "a\\b\nc", R"(onAppMessageBox[11,"a\\b\nc"])"},
      {0x123, 0, "", R"(onAppMessageBox[0,""])"},  // the box could not be shown
  };
  for (const Case& c : cases) {
    host.answers.clear();
    boxes.result = c.result;
    commands.MessageBox(&sender_window, "text", "caption", c.type, c.tag, host.Sender());
    EXPECT_EQ(boxes.types.back(), static_cast<unsigned>(c.type));
    EXPECT_EQ(host.answers, std::vector<std::string>{c.answer});
  }
  // After all cases the counts are back at zero, so both flags are restored.
  EXPECT_FALSE(host.modal_box_open);
  EXPECT_TRUE(host.watchdog_armed);
}

// The inner box's scope finds the counts already above zero, so it calls the host neither on open
// nor on close. That is why the changes list holds only the outer box's four entries.
TEST_F(MessageBoxCommandsTest, NestedBoxesHoldTheFlagsUntilTheOuterOneCloses) {
  std::vector<std::string> seen;
  boxes.while_open = [&](const std::string&) {
    boxes.while_open = [&](const std::string&) {
      seen.push_back("inner open: modal " + std::to_string(host.modal_box_open) + " armed " +
                     std::to_string(host.watchdog_armed));
    };
    commands.MessageBox(&sender_window, "inner", "c", 0, "inner", host.Sender());
    seen.push_back("inner closed: modal " + std::to_string(host.modal_box_open) + " armed " +
                   std::to_string(host.watchdog_armed));
  };
  commands.MessageBox(&sender_window, "outer", "c", 0, "outer", host.Sender());
  EXPECT_EQ(seen, (std::vector<std::string>{"inner open: modal 1 armed 0",
                                            "inner closed: modal 1 armed 0"}));
  EXPECT_EQ(host.changes, (std::vector<std::string>{"modal open", "watchdog disarmed",
                                                    "watchdog armed", "modal closed"}));
  // The inner answer comes first because the inner MessageBox returns before the outer box's Show
  // does.
  EXPECT_EQ(host.answers, (std::vector<std::string>{R"(onAppMessageBox[1,"inner"])",
                                                    R"(onAppMessageBox[1,"outer"])"}));
}

TEST_F(MessageBoxCommandsTest, ABoxEndedByTheProgramAnswersNothing) {
  // The ended result still restores the flags, since the scope closes before the early return.
  boxes.result = kMessageBoxEnded;
  commands.MessageBox(&sender_window, "text", "caption", 4, "tag", host.Sender());
  EXPECT_TRUE(host.answers.empty());
  EXPECT_FALSE(host.modal_box_open);
  EXPECT_TRUE(host.watchdog_armed);
  commands.EndAll();
  EXPECT_EQ(boxes.end_all_count, 1);
  EXPECT_EQ(dialogs.end_all_count, 1);
}

TEST_F(MessageBoxCommandsTest, PasswordDialogResultsAndTheLock) {
  struct Case {
    std::u16string expected;
    FakeDialogs::Press press;
    std::u16string typed;
    std::string answer;
    bool locked_after;
  };
  const std::u16string right = EncodeBase64W(u"diary-pass");
  // Results are 3 for the right password, 1 for a wrong one, 2 for cancel and 4 for the third
  // button. Only result 3 clears the lock.
  const Case cases[] = {
      {right, FakeDialogs::Press::kOk, u"diary-pass", "onAppPasswordConfirm[3]", false},
      {right, FakeDialogs::Press::kOk, u"diary-pasS", "onAppPasswordConfirm[1]", true},
      {right, FakeDialogs::Press::kOk, u"", "onAppPasswordConfirm[1]", true},
      {right, FakeDialogs::Press::kCancel, u"diary-pass", "onAppPasswordConfirm[2]", true},
      {right, FakeDialogs::Press::kThird, u"diary-pass", "onAppPasswordConfirm[4]", true},
      // An empty or undecodable expected text is matched by an empty password only.
      {u"", FakeDialogs::Press::kOk, u"", "onAppPasswordConfirm[3]", false},
      {u"*", FakeDialogs::Press::kOk, u"", "onAppPasswordConfirm[3]", false},
      {u"*", FakeDialogs::Press::kOk, u"x", "onAppPasswordConfirm[1]", true},
  };
  for (const Case& c : cases) {
    host.answers.clear();
    // The lock is reset for each case so that locked_after reflects only this call.
    host.password_lock = false;
    dialogs.press = c.press;
    dialogs.typed = c.typed;
    bool locked_while_open = false, modal_while_open = false;
    dialogs.while_open = [&] {
      locked_while_open = host.password_lock;
      modal_while_open = host.modal_box_open;
    };
    commands.ShowPasswordDialog(c.expected, {"title", "OK", "Cancel", "Other"}, host.Sender());
    EXPECT_TRUE(locked_while_open);
    EXPECT_TRUE(modal_while_open);
    EXPECT_EQ(host.answers, std::vector<std::string>{c.answer});
    EXPECT_EQ(host.password_lock, c.locked_after) << c.answer;
    EXPECT_FALSE(host.modal_box_open);
  }
  // The dialog leaves the watchdog alone.
  for (const std::string& change : host.changes) EXPECT_EQ(change.find("watchdog"), std::string::npos);
  // The dialog texts reach the dialog unchanged, including the third button's label.
  EXPECT_EQ(dialogs.password_texts.back().title, "title");
  EXPECT_EQ(dialogs.password_texts.back().third, "Other");
}

TEST_F(MessageBoxCommandsTest, PasswordDialogOwnerIsTheMainWindowUnlessATrayIconExists) {
  // The first call has no tray icon, so the owner is the main window. The second call has one, so
  // the owner is null.
  commands.ShowPasswordDialog(u"", {}, host.Sender());
  host.tray_icon_exists = true;
  commands.ShowPasswordDialog(u"", {}, host.Sender());
  EXPECT_EQ(dialogs.password_owners, (std::vector<Window*>{&host.main_window, nullptr}));
}

TEST_F(MessageBoxCommandsTest, PasswordDialogWithoutMainWindowOrEndedAnswersNothing) {
  // Without a main window the dialog is never run and the lock stays unset.
  host.has_main = false;
  commands.ShowPasswordDialog(u"", {}, host.Sender());
  EXPECT_TRUE(dialogs.password_owners.empty());
  EXPECT_FALSE(host.password_lock);

  host.has_main = true;
  // An ended dialog answers nothing, yet the lock set before it opened stays set. The modal flag
  // is cleared.
  dialogs.press = FakeDialogs::Press::kEnded;
  commands.ShowPasswordDialog(u"", {}, host.Sender());
  EXPECT_TRUE(host.answers.empty());
  EXPECT_TRUE(host.password_lock);
  EXPECT_FALSE(host.modal_box_open);
}

}  // namespace
}  // namespace quorvane
