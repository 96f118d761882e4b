#include "common/regexp_condition.h"

namespace quorvane {

RegexpCondition::RegexpCondition(const std::string& pattern, bool ignore_case)
    : pattern_(pattern), ignore_case_(ignore_case) {
  if (!engine_.Compile(pattern, kRegexExtended | (ignore_case ? kRegexIgnoreCase : 0))) return;
  prefilter_ = RegexPrefilter(pattern, ignore_case);
}

void RegexpCondition::GiveUpJit() const { jit_ready_.store(false, std::memory_order_relaxed); }

bool RegexpCondition::Matches(std::string_view text) const {
  if (!engine_.compiled() || text.data() == nullptr) return false;
  // Ignoring case, the JIT matcher's own scan costs less than the
  // prefilter's folding of the text.
  if (ignore_case_ && jit_ready_.load(std::memory_order_acquire)) {
    const JitRegex::Answer answer = jit_.Matches(text);
    if (answer != JitRegex::Answer::kUnknown) return answer == JitRegex::Answer::kYes;
    GiveUpJit();
  }
  // The prefilter looks at every byte, NULs included, so it never rejects
  // what the engines, stopping at the first NUL, would match.
  if (!prefilter_.MayMatch(text)) return false;
  if (prefilter_.plain_syntax() && engine_runs_.fetch_add(1, std::memory_order_relaxed) > 0) {
    std::call_once(jit_compiled_, [this] {
      if (jit_.Compile(pattern_, ignore_case_)) jit_ready_.store(true, std::memory_order_release);
    });
    if (jit_ready_.load(std::memory_order_acquire)) {
      const JitRegex::Answer answer = jit_.Matches(text);
      if (answer != JitRegex::Answer::kUnknown) return answer == JitRegex::Answer::kYes;
      GiveUpJit();
    }
    std::call_once(plain_compiled_, [this] { plain_.Compile(pattern_, ignore_case_); });
    if (plain_.compiled()) return plain_.Matches(text.data());
  }
  return engine_.Matches(text.data());
}

}  // namespace quorvane
