// Test helpers for the export: a real diary (plain or encrypted) open in an
// AppCore that knows the export kind, entries and stored files written
// through the core, an export run to its end, and outside views of what it
// wrote (the file tree, md5sum, python3's JSON reader).
#ifndef VELMORA_EXPORT_TESTING_EXPORT_DIARY_H_
#define VELMORA_EXPORT_TESTING_EXPORT_DIARY_H_

#include <gtest/gtest.h>
#include <stdio.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/scoped_temp_dir.h"
#include "common/shell_command_for_test.h"
#include "common/text_conversion.h"
#include "core/app_core.h"
#include "core/database_connection.h"
#include "core/sql_write.h"
#include "core/task_result.h"
#include "core/testing/stored_files_diary.h"
#include "export/export_task_kinds.h"

namespace quorvane {
namespace testing {

enum class ExportDiaryKind { kPlain, kEncrypted };

inline std::string ExportDiaryKindName(const ::testing::TestParamInfo<ExportDiaryKind>& info) {
  return info.param == ExportDiaryKind::kPlain ? "Plain" : "Encrypted";
}

// One logs row; a missing value is NULL.
struct EntryColumns {
  std::optional<std::string> date{};
  std::optional<std::string> modified{};
  std::optional<std::string> color{};
  std::optional<std::string> html{};
  std::optional<std::string> text{};
  std::optional<std::string> svg{};
  std::optional<std::string> image{};
  std::optional<std::string> attach{};
  std::optional<std::string> property{};
};

struct ExportOutcome {
  std::int32_t status = -1;
  std::string text;  // every output line, joined
};

struct ExportArguments {
  std::string format = "json";
  bool one_file = true;
  std::string from{};
  std::string to{};
  std::vector<std::string> include{};
  std::vector<std::string> exclude{};
  std::optional<std::u16string> database{};  // the test's diary when absent
};

// What a command prints on its standard output.
inline std::string CommandOutput(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "<popen failed>";
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, got);
  pclose(pipe);
  return output;
}

// The MD5 digest md5sum prints for the file.
inline std::string Md5sumOf(const std::string& file) {
  return CommandOutput("md5sum " + ShellQuote(file) + " 2>/dev/null").substr(0, 32);
}

// Every file and folder below `root`, as paths relative to it ("a/", "a/b"),
// sorted.
inline std::vector<std::string> Tree(const std::string& root) {
  std::vector<std::string> names;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    // Lexical only: a temporary file of a running export may vanish under
    // the walk, and asking the file system about it would throw.
    std::string name = it->path().lexically_relative(root).string();
    std::error_code kind_error;
    if (it->is_directory(kind_error)) name += "/";
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ExportDiaryTest : public ::testing::TestWithParam<ExportDiaryKind> {
 protected:
  void SetUp() override {
    RegisterExportTaskKinds(core_.task_factories());
    diary_.emplace(core_, folder_, GetParam() == ExportDiaryKind::kEncrypted ? u"pass word" : u"");
    ASSERT_TRUE(diary_->created());
  }
  void TearDown() override {
    core_.StopAllTasks();
    SQLClose(core_, diary_->path());
  }

  void AddEntry(const EntryColumns& entry) {
    auto value = [](const std::optional<std::string>& text) -> SqlBindValue {
      if (text) return *text;
      return nullptr;
    };
    ASSERT_TRUE(SQLExeStatement(
        core_, diary_->path(),
        {{"INSERT INTO logs(date, modified, color, html, text, svg, image, attach, property) "
          "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?);",
          {value(entry.date), value(entry.modified), value(entry.color), value(entry.html),
           value(entry.text), value(entry.svg), value(entry.image), value(entry.attach),
           value(entry.property)}}},
        true));
  }

  void StoreFile(const std::string& guid, const std::string& type, const std::string& bytes) {
    ASSERT_TRUE(diary_->StoreFile(guid, type, bytes));
  }

  // A fresh folder below the test's folder for one export.
  std::string NewOutputFolder() {
    const std::string folder = folder_ / ("out" + std::to_string(++outputs_));
    std::filesystem::create_directories(folder);
    return folder;
  }

  bool Launch(const std::string& output, const ExportArguments& arguments) {
    std::vector<std::u16string> include, exclude;
    for (const std::string& word : arguments.include) include.push_back(Utf8ToWide(word));
    for (const std::string& word : arguments.exclude) exclude.push_back(Utf8ToWide(word));
    return core_.BeginExport({
        .path = arguments.database.value_or(diary_->path()),
        .folder = Utf8ToWide(output),
        .format = Utf8ToWide(arguments.format),
        .earliest = Utf8ToWide(arguments.from),
        .latest = Utf8ToWide(arguments.to),
        .required_words = include,
        .excluded_words = exclude,
        .one_file = arguments.one_file,
        .priority = false,
    });
  }

  void WaitIdle() {
    while (core_.IsProcessing()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  ExportOutcome Pop() {
    WaitIdle();
    TaskResult result;
    ExportOutcome outcome;
    if (!core_.PopTaskResult(result)) return outcome;
    EXPECT_EQ(result.type, 23);
    outcome.status = result.error;
    outcome.text = WideToUtf8(result.text);
    return outcome;
  }

  ExportOutcome Export(const std::string& output, const ExportArguments& arguments) {
    if (!Launch(output, arguments)) return {};
    return Pop();
  }

  // The one entry of `folder` whose name starts with "velmora " (the run's
  // file or base folder), without the folder; "" when there is none.
  static std::string RunName(const std::string& folder, const std::string& suffix = "") {
    for (const std::string& name : Tree(folder)) {
      if (name.rfind("velmora ", 0) == 0 && name.find('/') >= name.size() - 1 &&
          name.size() >= suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return name;
      }
    }
    return "";
  }

  ScopedTempDir folder_;
  AppCore core_;
  std::optional<StoredFilesDiary> diary_;
  int outputs_ = 0;
};

}  // namespace testing
}  // namespace quorvane

#endif  // VELMORA_EXPORT_TESTING_EXPORT_DIARY_H_
