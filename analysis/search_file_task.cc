#include "analysis/search_file_task.h"

#include <sqlite3.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "common/file_system.h"
#include "common/md5.h"
#include "common/stored_literal.h"
#include "common/string_util.h"
#include "common/text_conversion.h"
#include "common/win_error.h"
#include "core/sql_statement.h"
#include "core/sql_transaction.h"
#include "core/task_manager_abstract.h"

namespace quorvane {

namespace {

constexpr StoredLiteral kSelectStoredGuids("SELECT guid FROM files WHERE hash=? AND size=?;");

// The entry statement: guid_list holds one (guid, pattern) row per chosen
// file; an entry qualifies when it refers to every guid of the list. A
// column that is not valid JSON, or a list element that is not an object,
// refers to nothing (json_each and json_extract would fail the whole
// statement on it and hide every hit of the diary).
constexpr StoredLiteral kWithGuidList("WITH guid_list(guid, pattern) AS (VALUES ");
constexpr StoredLiteral kFirstGuidRow("(?, ?)");
constexpr StoredLiteral kNextGuidRow(", (?, ?)");
constexpr StoredLiteral kEntryStatementRest(
    "), "
    "all_guids(guid_column, matched_guid) AS MATERIALIZED ("
    "SELECT logs.guid, CASE WHEN j.type = 'object' THEN json_extract(j.value, '$.guid') END "
    "FROM logs, json_each(CASE WHEN json_valid(logs.image) THEN logs.image END) AS j "
    "UNION ALL "
    "SELECT logs.guid, CASE WHEN j.type = 'object' THEN json_extract(j.value, '$.guid') END "
    "FROM logs, json_each(CASE WHEN json_valid(logs.attach) THEN logs.attach END) AS j "
    "UNION ALL "
    "SELECT logs.guid, g.guid FROM logs JOIN guid_list g ON REGEXPi(g.pattern, logs.html)"
    ") "
    "SELECT guid, date, user FROM logs l WHERE ("
    "SELECT COUNT(DISTINCT g.guid) FROM guid_list g "
    "JOIN all_guids ag ON ag.guid_column = l.guid AND ag.matched_guid = g.guid"
    ") = (SELECT COUNT(*) FROM guid_list);");

// Around the escaped guid. The backslash before "<" and ">" is read as TRE
// reads it (word boundaries), as stored entries have always been matched.
constexpr StoredLiteral kEmbedPatternHead(
    "\\<\\s*div\\s+[^<>]*\\s*data\\-embed\\-file\\-guid=\\\"?");
constexpr StoredLiteral kEmbedPatternTail("\\\"?[^<>]*\\>");

std::string EntryStatement(std::size_t guid_count) {
  std::string sql = DecodeLiteral(kWithGuidList);
  const std::string first_row = DecodeLiteral(kFirstGuidRow);
  const std::string next_row = DecodeLiteral(kNextGuidRow);
  for (std::size_t i = 0; i < guid_count; ++i) sql += i == 0 ? first_row : next_row;
  sql += DecodeLiteral(kEntryStatementRest);
  return sql;
}

}  // namespace

std::string EmbeddedFilePattern(const std::string& guid) {
  return DecodeLiteral(kEmbedPatternHead) + EscapeRegex(guid) + DecodeLiteral(kEmbedPatternTail);
}

SearchFileTask::SearchFileTask(SearchFileRequest request, MillisecondTick tick)
    : HitSearchTask(kTaskTypeSearchFile, std::move(request.sources), std::move(tick)),
      paths_(SplitW(request.paths, u";")) {}

void SearchFileTask::Run(TaskManagerAbstract* core) {
  StartRun();
  DigestChosenFiles(*core);
  for (const DataSource& source : sources()) SearchOneSource(*core, source);
  FinishRun();
}

void SearchFileTask::DigestChosenFiles(TaskManagerAbstract& core) {
  DatabaseLock lock(core);
  for (const std::u16string& wide_path : paths_) {
    if (core.IsCancelRequested(this)) return;
    const std::string path = WideToUtf8(wide_path);
    // A folder, a missing or unreadable file is left out of the search.
    FileHandle file = CreateFileLongPath(path, kGenericRead, CreationDisposition::kOpenExisting);
    std::uint64_t size = 0;
    if (!file.valid() || !file.GetSize(&size)) continue;
    file.Close();
    Md5 md5;
    const char* digest = md5.DigestFile(path);
    if (digest == nullptr) continue;
    FileKey key{size, digest};
    if (std::find(file_keys_.begin(), file_keys_.end(), key) == file_keys_.end()) {
      file_keys_.push_back(std::move(key));
    }
  }
}

int SearchFileTask::FindStoredGuids(TaskManagerAbstract& core, sqlite3* db,
                                    std::vector<std::string>* guids, bool* stopped) {
  int result = SQLITE_OK;
  for (const FileKey& key : file_keys_) {
    if (key.digest.empty()) continue;
    SqlStatement statement(db, DecodeLiteral(kSelectStoredGuids));
    if (!statement.BindText(1, key.digest) ||
        !statement.BindInt64(2, static_cast<std::int64_t>(key.size))) {
      result = statement.ok() ? SQLITE_RANGE : statement.compile_result();
      continue;
    }
    int code;
    while ((code = statement.StepRetryingBusy()) == SQLITE_ROW) {
      if (const std::optional<std::string_view> guid = ColumnText(statement.get(), 0)) {
        guids->emplace_back(*guid);
      }
      if (core.IsCancelRequested(this)) {
        *stopped = true;
        return result;
      }
    }
    if (code != SQLITE_DONE) result = code;
  }
  return result;
}

void SearchFileTask::SearchOneSource(TaskManagerAbstract& core, const DataSource& source) {
  SqlTransaction transaction(core, source.file);
  if (const WinError failure = transaction.BeginAs(kErrorOpenFailed); failure != kErrorSuccess) {
    set_status(failure);
    return;
  }
  if (core.IsCancelRequested(this)) return;
  bool stopped = false;
  bool failed = CollectEntryDays(core, transaction.db(), &stopped) != SQLITE_DONE && !stopped;
  std::vector<std::string> guids;
  if (!stopped) failed |= FindStoredGuids(core, transaction.db(), &guids, &stopped) != SQLITE_OK;
  // Every chosen file must be exactly one stored file of this diary.
  if (!stopped && !guids.empty() && guids.size() == file_keys_.size()) {
    SqlStatement statement(transaction.db(), EntryStatement(guids.size()));
    int parameter = 1;
    for (const std::string& guid : guids) {
      statement.BindText(parameter++, guid);
      statement.BindText(parameter++, EmbeddedFilePattern(guid));
    }
    failed |= CollectHits(core, statement) != SQLITE_DONE;
  }
  failed |= !transaction.Commit();
  set_status(failed ? kErrorOpenFailed : 0);
}

}  // namespace quorvane
