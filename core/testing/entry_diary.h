// Test helpers for the entry tasks: a real diary (plain or encrypted) open in
// an AppCore that knows the entry task kinds, ways to run a task to its end,
// an outside look at the rows, and an MD5 oracle from OpenSSL.
#ifndef VELMORA_CORE_TESTING_ENTRY_DIARY_H_
#define VELMORA_CORE_TESTING_ENTRY_DIARY_H_

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/cipher_text.h"
#include "common/scoped_temp_dir.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/article_task_kinds.h"
#include "core/database_connection.h"
#include "core/sql_query.h"
#include "core/testing/forwarding_core.h"
#include "core/testing/temp_diary.h"

namespace quorvane {
namespace testing {

enum class DiaryKind { kPlain, kEncrypted };

inline std::string DiaryKindName(const ::testing::TestParamInfo<DiaryKind>& info) {
  return info.param == DiaryKind::kPlain ? "Plain" : "Encrypted";
}

// MD5 hex digest by OpenSSL.
inline std::string OpenSslMd5(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

// Reproducible bytes that compress badly.
inline std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// A diary created the way a page creates one, open in `core`, whose task
// factories include the entry kinds. The encrypted kind is skipped where
// this build cannot open encrypted diaries.
class EntryDiaryTest : public ::testing::TestWithParam<DiaryKind> {
 protected:
  void SetUp() override {
    RegisterArticleTaskKinds(core_.task_factories());
    path_ = Utf8ToWide(folder_ / "diary.db");
    const std::u16string cipher =
        GetParam() == DiaryKind::kEncrypted ? WideBytesToBase64(u"pass word") : u"";
    std::vector<SqlStatementObject> schema = DiarySchemaStatements();
    for (const std::string& extra : ExtraSchema()) schema.push_back({extra, {}});
    if (!SQLCreate(core_, path_, cipher, schema, true, 1000)) {
      if (GetParam() == DiaryKind::kEncrypted) GTEST_SKIP() << "no encrypted diaries here";
      FAIL() << "the diary could not be created";
    }
  }
  void TearDown() override {
    core_.StopAllTasks();
    SQLClose(core_, path_);
  }

  // Statements run after the page's schema.
  virtual std::vector<std::string> ExtraSchema() { return {}; }

  // Column 0 of every row of `sql` as SQLite's quote() writes it (texts in
  // single quotes, NULL, numbers as they are).
  std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> values;
    const auto rows = SQLSelect(core_, path_, sql);
    if (!rows) return {"<failed>"};
    for (const SqlRow& row : *rows) values.push_back(Quote(row.columns()[0].value));
    return values;
  }

  static std::string Quote(const SqlValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return "'" + *text + "'";
    if (const auto* integer = std::get_if<std::int64_t>(&value)) return std::to_string(*integer);
    if (const auto* real = std::get_if<double>(&value)) return std::to_string(*real);
    return "NULL";
  }

  // "guid|type|size|hash|referred" of every stored file, by guid.
  std::vector<std::string> FileRows() {
    return Column(
        "SELECT guid || '|' || type || '|' || size || '|' || hash || '|' || referred FROM files "
        "ORDER BY guid");
  }

  // The stored content of a file; "<none>" when no row holds it.
  std::string Blob(const std::string& guid) {
    const auto rows = SQLSelect(core_, path_,
                                "SELECT hex(blob) AS x FROM files WHERE guid = '" + guid + "'");
    if (!rows || rows->empty()) return "<none>";
    const std::string hex = std::get<std::string>(*(*rows)[0].Find("x"));
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
  }

  std::int32_t Count(const std::string& sql) { return SQLGetCount(core_, path_, sql); }

  // Waits (without a time limit of its own: ctest's timeout ends a hang)
  // until no task is queued or running.
  void WaitIdle() {
    while (core_.IsProcessing()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  // Runs a launched task to its end and pops its result.
  TaskResult PopAfterIdle() {
    WaitIdle();
    TaskResult result;
    EXPECT_TRUE(core_.PopTaskResult(result));
    return result;
  }

  ScopedTempDir folder_;
  AppCore core_;
  std::u16string path_;
};

}  // namespace testing
}  // namespace quorvane

#endif  // VELMORA_CORE_TESTING_ENTRY_DIARY_H_
