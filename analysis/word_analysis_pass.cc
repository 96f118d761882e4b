/*
 * Runs one word-analysis pass over a diary. It first checks that the diary is open and the task
 * not cancelled, then finds the tagger arguments under the dictionary folder. Under one
 * transaction it makes the tagger, prepares the given statement and steps its rows, handing each
 * chosen text column to the analysis callback. The final status combines the prepare or step
 * result with whether the commit succeeded.
 */
#include "analysis/word_analysis_pass.h"

#include <sqlite3.h>

#include <vector>

#include "analysis/mecab_tagger.h"
#include "common/stored_literal.h"
#include "core/sql_statement.h"
#include "core/sql_transaction.h"
#include "core/task.h"
#include "core/task_manager_abstract.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kSelectTextFromLogs("SELECT text FROM logs");
constexpr StoredLiteral kTextColumn("text");

// The columns that hold texts; the names are fixed once prepared.
std::vector<int> TextColumnIndexes(sqlite3_stmt* statement, TextColumns columns) {
  // With kFirstColumn, a statement with no columns yields no text columns, and so no texts.
  const int count = sqlite3_column_count(statement);
  if (columns == TextColumns::kFirstColumn) {
    return count > 0 ? std::vector<int>{0} : std::vector<int>{};
  }
  const std::string text = DecodeLiteral(kTextColumn);
  std::vector<int> indexes;
  for (int column = 0; column < count; ++column) {
    const char* name = sqlite3_column_name(statement, column);
    // The comparison is exact and case-sensitive, so a column aliased "TEXT" is not chosen.
    // Columns without a name are skipped.
    if (name != nullptr && text == name) indexes.push_back(column);
  }
  return indexes;
}

}  // namespace

std::string SelectTextsWhere(std::string_view condition) {
  std::string statement = DecodeLiteral(kSelectTextFromLogs);
  // The condition is appended unchanged, so it must begin with its own blank.
  statement += condition;
  statement += ';';
  return statement;
}

std::optional<std::int32_t> RunWordAnalysisPass(TaskManagerAbstract& core, Task& task,
                                                const DataSource& source,
                                                std::string_view mecab_folder,
                                                const std::string& statement, TextColumns columns,
                                                const AnalyseText& analyse) {
  // This early check returns before the argument lookup; the transaction checks again under the
  // mutex.
  if (core.GetDatabase(source.file) == nullptr) return kWordPassNotOpen;
  if (core.IsCancelRequested(&task)) return std::nullopt;
  const std::optional<std::vector<std::string>> arguments = MecabTaggerArguments(mecab_folder);
  // Missing analyser files end the pass with no status at all.
  if (!arguments) return std::nullopt;
  if (core.IsCancelRequested(&task)) return std::nullopt;

  // Looked up again under the database mutex: the page's thread may have
  // closed the diary since.
  SqlTransaction transaction(core, source.file);
  if (!transaction.is_open()) return kWordPassNotOpen;
  // Declared after the transaction, so deleted before the mutex is released.
  const MecabTagger tagger = CreateMecabTaggerWith(*arguments);

  if (!transaction.Begin()) return kWordPassFailed;
  int code = SQLITE_OK;
  {
    SqlStatement select(transaction.db(), statement);
    // A prepare error stays in code, so the pass returns kWordPassFailed without stepping.
    code = select.compile_result();
    // A cancellation seen here skips the rows while code keeps the compile result, so the pass
    // ends with 0 and no texts.
    if (select.ok() && !core.IsCancelRequested(&task)) {
      const std::vector<int> text_columns = TextColumnIndexes(select.get(), columns);
      std::string text;
      while ((code = select.StepRetryingBusy()) == SQLITE_ROW) {
        for (int column : text_columns) {
          const unsigned char* value = sqlite3_column_text(select.get(), column);
          if (value == nullptr) continue;
          // assign stops at the first NUL byte. Reusing one string keeps its buffer across rows.
          text.assign(reinterpret_cast<const char*>(value));
          analyse(tagger.get(), text);
        }
        // Breaking leaves code at SQLITE_ROW, which is not SQLITE_OK, so the pass reports
        // kWordPassFailed.
        if (core.IsCancelRequested(&task)) break;
      }
      if (code == SQLITE_DONE) code = SQLITE_OK;
    }
  }
  // A failed commit has rolled back: it fails the pass like a failed step.
  const bool committed = transaction.Commit();
  return code == SQLITE_OK && committed ? 0 : kWordPassFailed;
}

}  // namespace quorvane
