// The user profile (task type 15): the page's statistics view of one open
// diary: when, how much and what the user wrote, as one tree of 43 keys.
// The whole pass runs under the database mutex in one read transaction, the
// analyser's dictionary load and the tagging of every entry included.
#ifndef VELMORA_ANALYSIS_USER_PROFILE_TASK_H_
#define VELMORA_ANALYSIS_USER_PROFILE_TASK_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/value_tree.h"
#include "core/task.h"
#include "core/task_requests.h"

namespace MeCab {
class Tagger;
}

namespace quorvane {

struct ProfileScope;

// The local date and time as "%Y-%m-%d %H:%M:%S": the end of the last gap
// between writing days.
using LocalNowSource = std::function<std::string()>;
std::string SystemLocalNow();

// Statuses of the pass.
inline constexpr std::int32_t kProfileNotOpen = 2;
inline constexpr std::int32_t kProfileFailed = 110;

class UserProfileTask : public Task {
 public:
  explicit UserProfileTask(UserProfileRequest request, LocalNowSource now = SystemLocalNow);
  ~UserProfileTask() override;

  void Run(TaskManagerAbstract* core) override;

  // The status and the tree, null when the pass made none.
  bool FillResult(TaskResult& result) override;

  const ValueTree* profile() const { return profile_.get(); }

 private:
  ValueTree BuildProfile(const ProfileScope& scope, MeCab::Tagger* tagger) const;

  const UserProfileRequest request_;
  const LocalNowSource now_;
  std::shared_ptr<const ValueTree> profile_;
};

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_USER_PROFILE_TASK_H_
