// Every forwarded page call, built by the bridge's forwarder, carried by the
// message codec and received by the UI process's table, reaches its row with
// the kinds the row tests.
#include <glib.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "bridge/app_function_table.h"
#include "bridge/forwarder.h"
#include "host/app_handler.h"
#include "host/message_dispatcher.h"
#include "platform/fake/fake_browser_view.h"
#include "platform/fake/fake_message_boxes.h"
#include "platform/fake/fake_run_loop.h"
#include "platform/webkit/codec/message_codec.h"

namespace quorvane {
namespace {

// A page value of each argument kind; numbers of the double kind are whole,
// as a page passes them more often than not.
PageValue PageValueOfKind(char kind) {
  // Maps a signature kind letter to a sample value. 'u' uses 4000000000, above the 32-bit signed
  // range, so an unsigned row gets a value only an unsigned reading keeps. Letters not listed give
  // null.
  switch (kind) {
    case 's':
      return PageValue::StringUtf8("text");
    case 'i':
      return PageValue::Int(-7);
    case 'u':
      return PageValue::Number(4000000000.0);
    case 'd':
      return PageValue::Number(100);
    case 'b':
    case 'B':
      return PageValue::Bool(true);
    case 'a':
    case 'o':
      return PageValue::NewArray({PageValue::NewObject({{"command", PageValue::Int(1)}})});
    default:
      return PageValue::Null();
  }
}

// Round-trips the arguments as the message would travel. The encoded variant is sunk so this
// function owns a reference and can drop it afterwards. A failed decode fails the test, and
// whatever `decoded` then holds is returned.
ValueTree ThroughCodec(const ValueTree& arguments) {
  GVariant* variant = g_variant_ref_sink(EncodeMessageValue(arguments));
  ValueTree decoded;
  EXPECT_TRUE(DecodeMessageValue(variant, &decoded));
  g_variant_unref(variant);
  return decoded;
}

// The message names of the table rows routed as forwarded. Duplicates collapse in the set.
std::set<std::string> ForwardedNames() {
  std::set<std::string> names;
  for (const AppFunctionEntry& row : AppFunctionTable()) {
    if (row.route == Route::kForwarded) names.insert(std::string(row.message));
  }
  return names;
}

TEST(ForwardedMessagesTest, EveryForwardedCallArrivesWithItsRowsKinds) {
  FakeMessageBoxes boxes;
  FakeRunLoop loop;
  // The handler is given a main view so that a dispatch has a browser to act for.
  AppHandler handler(HostEnvironment{}, boxes, loop);
  FakeBrowserView main(1);
  handler.OnAfterCreated(main, nullptr);
  MessageDispatcher dispatcher;
  std::string arrived;
  for (const MessageRow& row : MessageRows()) {
    std::string name(row.name);
    // Each received row gets a handler that records its own name and reports the message handled,
    // so `arrived` shows which row a dispatch reached.
    dispatcher.Register(row.name, [&arrived, name](const PageMessage&) {
      arrived = name;
      return true;
    });
  }

  for (const AppFunctionEntry& row : AppFunctionTable()) {
    if (row.route != Route::kForwarded) continue;
    SCOPED_TRACE(std::string(row.name));
    AppCall call;
    // Only the first signature form of each row is exercised.
    std::vector<std::string_view> forms = SignatureForms(row.signature);
    // Rows hooked for message-box text are sent a text and a caption instead of their signature's
    // kinds.
    if (row.hook == RowHook::kMessageBoxText) {
      call.arguments = {PageValue::StringUtf8("text"), PageValue::StringUtf8("caption")};
    } else if (!forms.empty()) {
      for (char kind : forms[0]) call.arguments.push_back(PageValueOfKind(kind));
    }
    ForwardedMessage message = BuildForwardedMessage(row, call);
    ValueTree received = ThroughCodec(message.arguments);
    // Cleared so that the name left by an earlier row cannot pass for this one.
    arrived.clear();
    bool handled = dispatcher.Dispatch(handler, main, message.name, received);
    // InsertImage has no received row (see the next test), so its dispatch must report unhandled
    // and reach no handler.
    if (message.name == "InsertImage") {
      EXPECT_FALSE(handled);
      EXPECT_TRUE(arrived.empty());
      continue;
    }
    EXPECT_TRUE(handled) << received.dump();
    EXPECT_EQ(arrived, message.name);
  }
}

// Set differences in both directions between forwarded message names and received row names; each
// side must have exactly one name of its own.
TEST(ForwardedMessagesTest, TheTwoNameListsDifferByInsertImageAndMouseWheelOnly) {
  std::set<std::string> forwarded = ForwardedNames();
  std::set<std::string> received;
  for (const MessageRow& row : MessageRows()) received.insert(std::string(row.name));
  std::set<std::string> only_forwarded, only_received;
  for (const std::string& name : forwarded) {
    if (!received.count(name)) only_forwarded.insert(name);
  }
  for (const std::string& name : received) {
    if (!forwarded.count(name)) only_received.insert(name);
  }
  EXPECT_EQ(only_forwarded, std::set<std::string>{"InsertImage"});
  EXPECT_EQ(only_received, std::set<std::string>{"MouseWheel"});
}

}  // namespace
}  // namespace quorvane
