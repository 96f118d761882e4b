// The entries of one day, loaded for the page (task type 5). The rows are
// copied as plain texts while the database mutex is held; the entry objects
// are built after it is released, so other work can use the connection
// meanwhile.
#ifndef VELMORA_CORE_LOAD_LOG_TASK_H_
#define VELMORA_CORE_LOAD_LOG_TASK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/value_tree.h"
#include "core/database_task.h"
#include "core/task_requests.h"

namespace quorvane {

// One row of logs as read: each text empty when its column is missing or
// NULL.
struct LogRow {
  std::string guid;
  std::string date;
  std::string modified;
  std::string import;
  std::string html;
  std::string text;
  std::string color;
  std::string svg;
  std::string image;
  std::string attach;
  std::string property;
};

// The page's object for one entry: "date", "modified", "guid", "color" as
// texts; "import" as the JSON it holds (when it parses); "text" the HTML and
// "_plainText" the plain text (each when not empty); "category" an empty
// list; "svg" when not empty; "property", "images" and "attach" when their
// columns hold JSON arrays: property objects with a text "name", and
// {"file", "guid"} for file references whose "filename" and "guid" are texts.
ValueTree EntryObjectFromLogRow(const LogRow& row);

class LoadLogTask : public DatabaseTask {
 public:
  explicit LoadLogTask(LoadLogRequest request);

  // Status 0 with the list of entries; 2 when the database is not open or
  // the day has no entry; 110 when reading failed. A cancelled load keeps
  // nothing.
  void Run(TaskManagerAbstract* core) override;

  // The write, save and deletion fields, the day, and the list of entries
  // (or, while there is none, the third request text).
  bool FillResult(TaskResult& result) override;

  // Database path and day.
  TaskKey Key() const override;

 private:
  // The rows of the day; SQLITE_OK, SQLITE_NOTFOUND when the database is
  // not open, or the failing code. `cancelled` is set when a cancellation
  // stopped the reading.
  int ReadRows(TaskManagerAbstract* core, std::vector<LogRow>* rows, bool* cancelled);

  std::int32_t year_;
  std::int32_t month_;
  std::int32_t day_;
  bool list_ready_ = false;
};

}  // namespace quorvane

#endif  // VELMORA_CORE_LOAD_LOG_TASK_H_
