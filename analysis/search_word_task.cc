/*
 * Finds, across several SQLite diaries, the one entry nearest the current entry in a chosen
 * direction that satisfies a condition supplied by the caller. BuildSearchWordStatement picks one
 * of three SQL shapes according to which of date, guid and user the request carries.
 * BindSearchWordValues fills the named parameters that shape uses, and ReadCandidate turns the
 * single row that LIMIT 1 allows into a candidate. Run asks each source in order through
 * SearchOneSource, which appends to candidates_ and overwrites the status. IsNearer then picks the
 * winner, whose fields are copied under TaskLock for FillResult.
 */
#include "analysis/search_word_task.h"

#include <sqlite3.h>

#include <optional>
#include <string_view>
#include <utility>

#include "common/stored_literal.h"
#include "common/text_conversion.h"
#include "common/win_error.h"
#include "core/sql_statement.h"
#include "core/sql_transaction.h"
#include "core/task_manager_abstract.h"
#include "core/task_result.h"

namespace quorvane {

namespace {

// The request's condition is spliced in right after WHERE and is followed by " AND ", so it must
// be a non-empty SQL expression; every fragment that comes after it ends in a space so that LIMIT
// attaches cleanly.
constexpr StoredLiteral kSelect("SELECT date, user, guid, text, color FROM logs WHERE ");
constexpr StoredLiteral kAnd(" AND ");
constexpr StoredLiteral kLimit("LIMIT 1;");

// The values of the task, by name.
constexpr StoredLiteral kDateName(":current_date");
constexpr StoredLiteral kGuidName(":current_guid");
constexpr StoredLiteral kUserName(":current_user");

// Keyset search: where the source's user stands against the current user
// decides whether entries at the current date itself count.
constexpr StoredLiteral kForwardBelow("date > :current_date ");
constexpr StoredLiteral kForwardEqual(
    "(date > :current_date OR (date = :current_date AND guid > :current_guid)) ");
constexpr StoredLiteral kForwardAbove("date >= :current_date ");
constexpr StoredLiteral kBackwardBelow("date <= :current_date ");
constexpr StoredLiteral kBackwardEqual(
    "(date < :current_date OR (date = :current_date AND guid < :current_guid)) ");
constexpr StoredLiteral kBackwardAbove("date < :current_date ");
constexpr StoredLiteral kKeysetForwardOrder("ORDER BY date ASC, guid ASC ");
constexpr StoredLiteral kKeysetBackwardOrder("ORDER BY date DESC, guid DESC ");

// Search by date alone.
constexpr StoredLiteral kDateForward("date > :current_date ORDER BY date ASC ");
constexpr StoredLiteral kDateBackward("date < :current_date ORDER BY date DESC ");

// The current entry itself.
constexpr StoredLiteral kCurrentEntry("user = :current_user AND guid = :current_guid ");

constexpr StoredLiteral kDateColumn("date");
constexpr StoredLiteral kUserColumn("user");
constexpr StoredLiteral kGuidColumn("guid");
constexpr StoredLiteral kTextColumn("text");
constexpr StoredLiteral kColorColumn("color");

std::string KeyCondition(bool forward, int user_order) {
  if (forward) {
    if (user_order < 0) return DecodeLiteral(kForwardBelow);
    if (user_order == 0) return DecodeLiteral(kForwardEqual);
    return DecodeLiteral(kForwardAbove);
  }
  if (user_order < 0) return DecodeLiteral(kBackwardBelow);
  if (user_order == 0) return DecodeLiteral(kBackwardEqual);
  return DecodeLiteral(kBackwardAbove);
}

// Binds each of the task's values whose name the statement holds.
bool BindSearchWordValues(SqlStatement& statement, const SearchWordRequest& request) {
  const std::pair<std::string, std::string> values[] = {
      {DecodeLiteral(kDateName), request.date},
      {DecodeLiteral(kGuidName), request.guid},
      {DecodeLiteral(kUserName), WideToUtf8(request.user_name)},
  };
  for (const auto& [name, value] : values) {
    // sqlite3_bind_parameter_index gives 0 for a name the statement lacks, so each shape binds
    // only the names it uses (the keyset shape never names :current_user); a positional "?" in the
    // condition is never looked up and stays unbound.
    const int index = sqlite3_bind_parameter_index(statement.get(), name.c_str());
    if (index > 0 && !statement.BindText(index, value)) return false;
  }
  return true;
}

// One row's candidate: date and guid from the first non-null column of
// their name, user, text and color from the last non-null one. Nothing
// unless both a date and a guid were found.
std::optional<SearchWordCandidate> ReadCandidate(sqlite3_stmt* stmt) {
  const std::string date_name = DecodeLiteral(kDateColumn);
  const std::string user_name = DecodeLiteral(kUserColumn);
  const std::string guid_name = DecodeLiteral(kGuidColumn);
  const std::string text_name = DecodeLiteral(kTextColumn);
  const std::string color_name = DecodeLiteral(kColorColumn);
  SearchWordCandidate candidate;
  bool has_date = false;
  bool has_guid = false;
  const int count = sqlite3_column_count(stmt);
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    const std::optional<std::string_view> value = ColumnText(stmt, i);
    // A column whose text ColumnText does not give, such as a NULL date or guid, is skipped, so
    // such a row yields no candidate.
    if (name == nullptr || !value) continue;
    if (date_name == name) {
      if (!has_date) candidate.date = *value;
      has_date = true;
    } else if (guid_name == name) {
      if (!has_guid) candidate.guid = *value;
      has_guid = true;
    } else if (user_name == name) {
      candidate.user = *value;
    } else if (text_name == name) {
      candidate.text = *value;
    } else if (color_name == name) {
      candidate.color = *value;
    }
  }
  if (!has_date || !has_guid) return std::nullopt;
  return candidate;
}

// Whether `c` comes before `best` in the search's direction: by date, then
// user, then guid, each compared byte-wise.
bool IsNearer(const SearchWordCandidate& c, const SearchWordCandidate& best, bool forward) {
  // With forward false every comparison is reversed, so the latest date wins, then the greatest
  // user, then the greatest guid. Fully equal candidates return false, so the earlier one stays
  // best.
  auto before = [forward](const std::string& a, const std::string& b) {
    return forward ? a < b : a > b;
  };
  if (c.date != best.date) return before(c.date, best.date);
  if (c.user != best.user) return before(c.user, best.user);
  return before(c.guid, best.guid);
}

}  // namespace

std::string BuildSearchWordStatement(const SearchWordRequest& request,
                                     const std::u16string& source_user) {
  std::string sql = DecodeLiteral(kSelect);
  // Keyset search needs guid, user and date all non-empty. A date without a guid or a user
  // searches by date alone. No date means the current entry itself, and then request.condition is
  // not used. Example: guid "b5", user B, date D, forward, source A gives "... WHERE <condition>
  // AND date > :current_date ORDER BY date ASC, guid ASC LIMIT 1;".
  if (!request.guid.empty() && !request.user_name.empty() && !request.date.empty()) {
    const int user_order = source_user.compare(request.user_name);
    sql += request.condition;
    sql += DecodeLiteral(kAnd);
    sql += KeyCondition(request.forward, user_order);
    sql +=
        request.forward ? DecodeLiteral(kKeysetForwardOrder) : DecodeLiteral(kKeysetBackwardOrder);
  } else if (!request.date.empty()) {
    sql += request.condition;
    sql += DecodeLiteral(kAnd);
    sql += request.forward ? DecodeLiteral(kDateForward) : DecodeLiteral(kDateBackward);
  } else {
    sql += DecodeLiteral(kCurrentEntry);
  }
  sql += DecodeLiteral(kLimit);
  return sql;
}

SearchWordTask::SearchWordTask(SearchWordRequest request)
    : Task(kTaskTypeSearchWord), request_(std::move(request)) {}

void SearchWordTask::Run(TaskManagerAbstract* core) {
  candidates_.clear();
  for (const DataSource& source : request_.sources) {
    // On cancellation Run returns before choosing a winner, so the result fields keep their
    // earlier values.
    if (core->IsCancelRequested(this)) return;
    SearchOneSource(*core, source);
  }
  const SearchWordCandidate* best = nullptr;
  for (const SearchWordCandidate& candidate : candidates_) {
    // IsNearer is strict, so on a tie the candidate from the earlier source in request order wins.
    if (best == nullptr || IsNearer(candidate, *best, request_.forward)) best = &candidate;
  }
  TaskLock lock(*core);
  // With no candidate the fields stay as they were; for a fresh task they are empty, which marks
  // nothing found.
  if (best != nullptr) {
    date_ = Utf8ToWide(best->date);
    guid_ = Utf8ToWide(best->guid);
    user_ = Utf8ToWide(best->user);
    text_ = Utf8ToWide(best->text);
    color_ = Utf8ToWide(best->color);
  }
}

void SearchWordTask::SearchOneSource(TaskManagerAbstract& core, const DataSource& source) {
  SqlTransaction transaction(core, source.file);
  // A failed begin records its status and skips this source; later sources still run and can
  // overwrite that status.
  if (const WinError failure = transaction.BeginAs(kErrorOpenFailed); failure != kErrorSuccess) {
    set_status(failure);
    return;
  }
  if (core.IsCancelRequested(this)) return;
  int code;
  {
    SqlStatement statement(transaction.db(), BuildSearchWordStatement(request_, source.userName));
    code = statement.ok() ? SQLITE_OK : statement.compile_result();
    if (statement.ok() && !BindSearchWordValues(statement, request_)) code = SQLITE_RANGE;
    if (code == SQLITE_OK) {
      // Only SQLITE_DONE counts as success, so a cancel while stepping leaves code at SQLITE_ROW
      // and the source reports kErrorOpenFailed.
      while ((code = statement.StepRetryingBusy()) == SQLITE_ROW) {
        if (std::optional<SearchWordCandidate> candidate = ReadCandidate(statement.get())) {
          candidates_.push_back(std::move(*candidate));
        }
        if (core.IsCancelRequested(this)) break;
      }
    }
  }
  const bool committed = transaction.Commit();
  // Every source that gets this far overwrites the status, so after Run it reflects the last such
  // source.
  set_status(code == SQLITE_DONE && committed ? 0 : kErrorOpenFailed);
}

bool SearchWordTask::FillResult(TaskResult& result) {
  result.date = date_;
  result.guid = guid_;
  result.color = color_;
  result.text = text_;
  result.userName = user_;
  result.future = request_.forward;
  result.popupGuid = request_.key;
  return true;
}

}  // namespace quorvane
