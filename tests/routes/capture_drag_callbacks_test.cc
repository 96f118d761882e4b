// The capture and drag-and-drop answers, run in a real script context: texts
// with quotes, backslashes and line breaks arrive unchanged.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/capture_drag_page_calls.h"
#include "platform/webkit/jsc/jsc_test_context.h"

namespace quorvane {
namespace {

// Awkward texts shared by both tests: both quote kinds, single and doubled backslashes, line feed,
// carriage return and tab, a text that would end a quoted script argument early if spliced in
// unescaped, non-ASCII with U+2028, and the empty string.
const std::vector<std::string> kAwkwardTexts = {
    "plain.txt",
    "quote \" and ' both.txt",
    "back\\slash\\\\two",
    "line\nbreak\r\ttab",
    "\"); alert(1); (\"",
    "日本語 \u2028 separator",
    "",
};

class CaptureDragCallbacksTest : public ::testing::Test {
 protected:
  // Every page function pushes its arguments onto `calls`. The capture function stores only
  // `image.data`, so the picture must arrive as an object with a `data` field.
  void SetUp() override {
    context_.Evaluate(
        "var calls = [];"
        "function onAppGetDropFiles(files, a, b, tag) { calls.push([files, a, b, tag]); }"
        "function onAppCaptureScreen(mode, w, h, image, last) {"
        "  calls.push([mode, w, h, image.data, last]); }"
        "function onAppPreventCapture(mode) { calls.push([mode]); }");
  }

  // What the page functions received, as JSON.
  nlohmann::json Run(const std::string& script) {
    // Clearing first means each Run returns only the calls made by its own script.
    context_.Evaluate("calls = [];");
    // A script that is only a call to a recording function completes with undefined, so any other
    // result is reported together with the script.
    EXPECT_EQ(context_.Evaluate(script), "undefined") << script;
    return nlohmann::json::parse(context_.EvaluateJson("calls"));
  }

  JscTestContext context_;
};

TEST_F(CaptureDragCallbacksTest, DroppedPathsAndTagArriveUnchanged) {
  for (const std::string& tag : kAwkwardTexts) {
    SCOPED_TRACE(tag);
    // The whole awkward list serves as the dropped paths, and the negative coordinate checks that
    // the sign survives.
    const DropFilesAnswer answer{kAwkwardTexts, 10, -20, tag};
    EXPECT_EQ(Run(DropFilesScript(answer)),
              nlohmann::json::array({nlohmann::json::array({kAwkwardTexts, 10, -20, tag})}));
  }
  // An empty path list must arrive as an empty array.
  EXPECT_EQ(Run(DropFilesScript(DropFilesAnswer{{}, 0, 0, "t"})),
            nlohmann::json::parse(R"([[[], 0, 0, "t"]])"));
}

TEST_F(CaptureDragCallbacksTest, CaptureModesArriveUnchanged) {
  for (const std::string& mode : kAwkwardTexts) {
    SCOPED_TRACE(mode);
    // JSON.stringify writes an undefined array element as null, so a missing fifth argument and an
    // explicit null both match nullptr here.
    EXPECT_EQ(
        Run(CaptureResultScript(mode, 3840, 2160, "AAAA/+8=")),
        nlohmann::json::array({nlohmann::json::array({mode, 3840, 2160, "AAAA/+8=", nullptr})}));
    EXPECT_EQ(Run(PreventCaptureScript(mode)),
              nlohmann::json::array({nlohmann::json::array({mode})}));
  }
}

}  // namespace
}  // namespace quorvane
