// A page context in a standalone script engine with every App_ function, a
// temporary folder, and a test row that waits for the context's tasks, so
// that tests drive real diaries from real JavaScript.
#ifndef VELMORA_BRIDGE_TESTING_DIARY_SCRIPT_FIXTURE_H_
#define VELMORA_BRIDGE_TESTING_DIARY_SCRIPT_FIXTURE_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "bridge/app_v8_handler.h"
#include "bridge/testing/script_install.h"
#include "common/base64.h"
#include "common/cipher_text.h"
#include "common/md5.h"
#include "common/scoped_temp_dir.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/article_task_kinds.h"
#include "core/attachment_task_kinds.h"
#include "platform/webkit/jsc/jsc_test_context.h"

namespace quorvane {
namespace testing {

// Waits until the context's tasks have all run; false after 30 seconds.
inline PageValue WaitForIdleRow(AppCall& call) {
  for (int i = 0; i < 30000 && call.core->IsProcessing(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return PageValue::Bool(!call.core->IsProcessing());
}

inline constexpr AppFunctionEntry kDiaryTestRows[] = {
    Local("App_TestWaitIdle", "", BadCall::kUndefined, &WaitForIdleRow),
};

// A JavaScript string literal holding `text`.
inline std::string JsString(std::string_view text) {
  return nlohmann::json(std::string(text)).dump();
}

inline std::string Md5Hex(std::string_view bytes) {
  Md5 md5;
  md5.Update(bytes.data(), bytes.size());
  md5.Final();
  return std::string(md5.hex_digest());
}

inline std::string Base64Of(std::string_view bytes) {
  std::string text;
  Base64Encode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, text);
  return text;
}

// The password as the page holds it: the cipher text of its characters.
inline std::string CipherTextOf(std::u16string_view password) {
  return WideToUtf8(WideBytesToBase64(password));
}

// The file's bytes; "<missing>" when it cannot be opened.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class DiaryScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handler_ = std::make_shared<AppV8Handler>(nullptr);
    TaskFactories& factories = handler_->core().task_factories();
    if (!factories.Has<WriteArticleRequest>()) RegisterArticleTaskKinds(factories);
    if (!factories.Has<SaveAttachRequest>()) RegisterAttachmentTaskKinds(factories);
    InstallAppV8Handler(context_.get(), handler_);
    InstallExtraRows(context_.get(), handler_, kDiaryTestRows);
    Run("var dir = " + JsString(folder_.path()) +
        ";"
        "var diary = dir + 'diary.db';"
        "var schema = ["
        " {statement: 'CREATE TABLE logs(date TEXT, modified TEXT, guid TEXT, user TEXT, import "
        "JSON, "
        "color TEXT, html TEXT, text TEXT, svg TEXT, image TEXT, image_count INTEGER, attach TEXT, "
        "attach_count INTEGER, property JSON);'},"
        " {statement: 'CREATE TABLE files(guid TEXT, type TEXT, size INTEGER, hash TEXT, "
        "referred INTEGER, blob BLOB);'},"
        " {statement: 'CREATE TABLE settings(version TEXT, settings_json TEXT);'},"
        " {statement: 'INSERT INTO settings(version, settings_json) VALUES(?, ?);', data: ['1', "
        "'{}']}"
        "];"
        "function popTask() {"
        "  App_TestWaitIdle();"
        "  for (var i = 0; i < 100000; i++) { var result = App_PopTask(); if (result) return "
        "result; }"
        "  return null;"
        "}");
  }

  void TearDown() override {
    handler_->core().StopAllTasks();
    Run("App_SQLClose(diary)");
  }

  std::string Run(std::string_view code) { return context_.Evaluate(code); }
  std::string Json(std::string_view code) { return context_.EvaluateJson(code); }
  AppCore& core() { return handler_->core(); }

  ScopedTempDir folder_;
  JscTestContext context_;
  std::shared_ptr<AppV8Handler> handler_;
};

}  // namespace testing
}  // namespace quorvane

#endif  // VELMORA_BRIDGE_TESTING_DIARY_SCRIPT_FIXTURE_H_
