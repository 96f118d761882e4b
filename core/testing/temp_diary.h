// Test helpers for real diary files: the page's statements that create a
// diary, and the sqlite3 command as an outside view of a file.
#ifndef VELMORA_CORE_TESTING_TEMP_DIARY_H_
#define VELMORA_CORE_TESTING_TEMP_DIARY_H_

#include <stdio.h>

#include <string>
#include <vector>

#include "common/shell_command_for_test.h"
#include "core/sql_write.h"

namespace quorvane {
namespace testing {

// The three tables of a diary, as a page creates them, and its settings row.
inline std::vector<SqlStatementObject> DiarySchemaStatements() {
  return {
      {"CREATE TABLE logs(date TEXT, modified TEXT, guid TEXT, user TEXT, import JSON, "
       "color TEXT, html TEXT, text TEXT, svg TEXT, image TEXT, image_count INTEGER, "
       "attach TEXT, attach_count INTEGER, property JSON);",
       {}},
      {"CREATE TABLE files(guid TEXT, type TEXT, size INTEGER, hash TEXT, referred INTEGER, "
       "blob BLOB);",
       {}},
      {"CREATE TABLE settings(version TEXT, settings_json TEXT);", {}},
      {"INSERT INTO settings(version, settings_json) VALUES(?, ?);",
       {std::string("1"), std::string("{}")}},
  };
}

// The first line the sqlite3 command prints for `sql` on `file` (without
// its line break); empty when it prints nothing.
inline std::string SqliteShell(const std::string& file, const std::string& sql) {
  const std::string command = "sqlite3 " + ShellQuote(file) + " " + ShellQuote(sql) + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "<popen failed>";
  std::string output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  pclose(pipe);
  const auto end = output.find('\n');
  return end == std::string::npos ? output : output.substr(0, end);
}

}  // namespace testing
}  // namespace quorvane

#endif  // VELMORA_CORE_TESTING_TEMP_DIARY_H_
