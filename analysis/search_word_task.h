// The next or previous matching entry (type 24): across several diaries,
// the nearest entry after (or before) the current one that satisfies the
// page's condition, entries being ordered by date, then user name, then
// guid. Each diary answers with its nearest candidate (LIMIT 1) and the
// nearest candidate wins.
#ifndef VELMORA_ANALYSIS_SEARCH_WORD_TASK_H_
#define VELMORA_ANALYSIS_SEARCH_WORD_TASK_H_

#include <string>
#include <vector>

#include "core/task.h"
#include "core/task_requests.h"

namespace quorvane {

// One diary's nearest matching entry, as read from its row (UTF-8).
struct SearchWordCandidate {
  std::string date;
  std::string user;
  std::string guid;
  std::string text;
  std::string color;

  bool operator==(const SearchWordCandidate&) const = default;
};

// The statement for one diary whose user is `source_user`. The page's
// condition goes in as written; the current date, guid and user are named
// parameters (see BindSearchWordValues), so a "?" in the condition takes no
// value of ours and no quote in a value changes the statement.
std::string BuildSearchWordStatement(const SearchWordRequest& request,
                                     const std::u16string& source_user);

class SearchWordTask : public Task {
 public:
  explicit SearchWordTask(SearchWordRequest request);

  // Asks every source in order; status 2 for a source that is not open, 110
  // for one whose statement or transaction failed, else 0 (the last source's
  // outcome remains and reaches the page).
  void Run(TaskManagerAbstract* core) override;

  // date, guid, color, text, userName (empty when nothing was found),
  // future and popupGuid.
  bool FillResult(TaskResult& result) override;

  // The popup key.
  TaskKey Key() const override { return {.text = request_.key}; }

  // The candidates of the last run, in source order.
  const std::vector<SearchWordCandidate>& candidates() const { return candidates_; }

 private:
  void SearchOneSource(TaskManagerAbstract& core, const DataSource& source);

  const SearchWordRequest request_;
  std::vector<SearchWordCandidate> candidates_;
  // Written under the task mutex, read by FillResult under it.
  std::u16string date_;
  std::u16string guid_;
  std::u16string user_;
  std::u16string text_;
  std::u16string color_;
};

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_SEARCH_WORD_TASK_H_
