/*
 * Checks the receiver table against its rules, with a recording handler registered for every row.
 * Each row must run for arguments of exactly its kinds and be dropped for one more argument, one
 * fewer, an object, or any single argument swapped for a near miss of another kind. Further tests
 * pin down exact-case name matching, the '*' reading of MouseWheel, and the hook that runs before
 * the argument test. The last test shows that rows without a built-in handler drop messages until
 * Register() gives them one.
 */
#include "host/message_dispatcher.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "host/app_handler.h"
#include "platform/fake/fake_browser_view.h"
#include "platform/fake/fake_message_boxes.h"
#include "platform/fake/fake_run_loop.h"

namespace quorvane {
namespace {

// A value of each kind, and one of another kind that a careless test could
// mistake for it.
ValueTree ValueOfKind(char kind) {
  // Any other letter, that is '*', gets an int, which '*' passes on as itself.
  switch (kind) {
    case 'b':
      return true;
    case 'i':
      return 7;
    case 'd':
      return 2.5;
    case 's':
      return "text";
    case 'l':
      return ValueTree::array({1, "x"});
    default:
      return 5;
  }
}

// Near misses per kind: for 'i' a float 100.0, a bool, a digit string and the two whole numbers
// just outside 32 bits; for 'd' the integer 100. '*' takes anything, so it has none.
std::vector<ValueTree> WrongValuesFor(char kind) {
  switch (kind) {
    case 'b':
      return {1, "true", ValueTree::array()};
    case 'i':
      return {100.0, true, "7", 2147483648LL, -2147483649LL};
    case 'd':
      return {100, false, "2.5"};
    case 's':
      return {1, ValueTree::array({"text"}), nullptr};
    case 'l':
      return {"[]", 1, ValueTree::object()};
    default:
      return {};
  }
}

ValueTree ExactArguments(std::string_view kinds) {
  ValueTree list = ValueTree::array();
  for (char kind : kinds) list.push_back(ValueOfKind(kind));
  return list;
}

class DispatcherTableTest : public ::testing::Test {
 protected:
  DispatcherTableTest() : handler_(HostEnvironment{}, boxes_, loop_) {
    handler_.OnAfterCreated(main_, nullptr);
    for (const MessageRow& row : MessageRows()) {
      std::string name(row.name);
      // Registering every row makes each one run and record its name and passed arguments, so the
      // table tests do not depend on the real handlers.
      EXPECT_TRUE(dispatcher_.Register(row.name, [this, name](const PageMessage& message) {
        calls_.push_back({name, message.arguments});
        return true;
      }));
    }
  }

  // Dispatches and tells whether the row's handler ran.
  bool Ran(std::string_view name, const ValueTree& arguments) {
    size_t before = calls_.size();
    bool result = dispatcher_.Dispatch(handler_, main_, name, arguments);
    // The recorder always returns true, so Dispatch's result must equal whether exactly one call
    // was recorded.
    bool ran = calls_.size() == before + 1;
    EXPECT_EQ(result, ran) << name;
    return ran;
  }

  struct Call {
    std::string name;
    ValueTree arguments;
  };

  FakeMessageBoxes boxes_;
  FakeRunLoop loop_;
  AppHandler handler_;
  FakeBrowserView main_{1, "file:///opt/velmora/velmora-main.html"};
  MessageDispatcher dispatcher_;
  std::vector<Call> calls_;
};

TEST_F(DispatcherTableTest, EachRowRunsOnlyForItsExactKinds) {
  std::set<std::string_view> names;
  for (const MessageRow& row : MessageRows()) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_TRUE(names.insert(row.name).second) << "a name twice";
    ValueTree exact = ExactArguments(row.kinds);
    EXPECT_TRUE(Ran(row.name, exact));

    ValueTree more = exact;
    // The extra argument repeats the last kind, so only the count is wrong.
    more.push_back(ValueOfKind(row.kinds.empty() ? 'b' : row.kinds.back()));
    ValueTree other_list = ValueTree::array({"a", 1, 2.5, true});
    if (row.kinds.empty()) {
      // Rows without arguments take whatever comes.
      EXPECT_TRUE(Ran(row.name, more));
      EXPECT_TRUE(Ran(row.name, other_list));
      EXPECT_TRUE(Ran(row.name, ValueTree::object()));
      continue;
    }
    EXPECT_FALSE(Ran(row.name, more));
    ValueTree less = exact;
    // For a one-argument row this leaves an empty list.
    less.erase(less.size() - 1);
    EXPECT_FALSE(Ran(row.name, less));
    EXPECT_FALSE(Ran(row.name, ValueTree::object()));
    for (size_t i = 0; i < row.kinds.size(); ++i) {
      for (const ValueTree& wrong : WrongValuesFor(row.kinds[i])) {
        ValueTree list = exact;
        list[i] = wrong;
        EXPECT_FALSE(Ran(row.name, list)) << "position " << i << ": " << wrong.dump();
      }
    }
  }
  // The table's row count; a duplicate name would already have failed the insert above.
  EXPECT_EQ(names.size(), 111u);
}

TEST_F(DispatcherTableTest, NamesMatchExactlyAndInCase) {
  // Passed as a C string, the literal with an embedded NUL ends there and arrives as "Connect".
  // InsertImage is a name without a row, so neither Dispatch nor Register accepts it.
  for (const char* name : {"connectonline", "CONNECTONLINE", "ConnectOnline ", " ConnectOnline",
                           "App_ConnectOnline", "InsertImage", "", "Connect\0Online"}) {
    EXPECT_FALSE(Ran(name, ValueTree::array({true}))) << name;
  }
  EXPECT_TRUE(Ran("ConnectOnline", ValueTree::array({true})));
  EXPECT_FALSE(dispatcher_.Register("InsertImage", [](const PageMessage&) { return true; }));
  EXPECT_FALSE(dispatcher_.Register("connectonline", [](const PageMessage&) { return true; }));
}

TEST_F(DispatcherTableTest, MouseWheelTakesOneArgumentOfAnyKindReadAsInt) {
  struct Case {
    ValueTree argument;
    int read;
  } cases[] = {{-120, -120}, {120.0, 0},       {2.5, 0},
               {"120", 0},   {true, 0},        {ValueTree::array({120}), 0},
               {nullptr, 0}, {4294967295LL, 0}};
  // 4294967295 lies outside 32 bits and reads as 0, as do floats, strings, bools, lists and null;
  // only -120 keeps its value.
  for (const Case& c : cases) {
    ASSERT_TRUE(Ran("MouseWheel", ValueTree::array({c.argument}))) << c.argument.dump();
    EXPECT_EQ(calls_.back().arguments, ValueTree::array({c.read})) << c.argument.dump();
  }
  EXPECT_FALSE(Ran("MouseWheel", ValueTree::array()));
  EXPECT_FALSE(Ran("MouseWheel", ValueTree::array({1, 2})));
}

TEST_F(DispatcherTableTest, SetWindowVisibleMarksShownOnceBeforeItsTest) {
  EXPECT_FALSE(handler_.shown_once());
  // [1] is an int, not a bool, so the handler does not run, yet the row's before_test hook has
  // already marked the window shown.
  EXPECT_FALSE(Ran("SetWindowVisible", ValueTree::array({1})));
  EXPECT_TRUE(handler_.shown_once());
}

TEST(MessageDispatcherTest, RowsCarriedOutElsewhereDropTheirMessageUntilRegistered) {
  FakeMessageBoxes boxes;
  FakeRunLoop loop;
  AppHandler handler(HostEnvironment{}, boxes, loop);
  FakeBrowserView main(1);
  handler.OnAfterCreated(main, nullptr);
  // A fresh dispatcher with nothing registered: these rows have no built-in handler, so the first
  // dispatch is dropped and only the one after Register runs the handler, once.
  MessageDispatcher dispatcher;
  // One row of each later part of the program.
  const std::pair<const char*, ValueTree> elsewhere[] = {
      {"SetPopupInfo", ValueTree::array({0, "p", true, false})},
      {"MessageBox", ValueTree::array({"t", "c", 0, "tag"})},
      {"CaptureScreen", ValueTree::array({"capture-monitor", true, false, false})},
      {"GetDropFiles", ValueTree::array({1, 2, "x"})},
      {"OpenURL", ValueTree::array({"https://example.org/"})},
  };
  for (const auto& [name, arguments] : elsewhere) {
    EXPECT_FALSE(dispatcher.Dispatch(handler, main, name, arguments)) << name;
    int runs = 0;
    ASSERT_TRUE(dispatcher.Register(name, [&runs](const PageMessage&) { return ++runs, true; }));
    EXPECT_TRUE(dispatcher.Dispatch(handler, main, name, arguments)) << name;
    EXPECT_EQ(runs, 1) << name;
  }
}

}  // namespace
}  // namespace quorvane
