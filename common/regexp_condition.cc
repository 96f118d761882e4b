#include "common/regexp_condition.h"

#include "common/posix_pattern_text.h"

namespace quorvane {

RegexpCondition::RegexpCondition(const std::string& pattern, bool ignore_case)
    : ignore_case_(ignore_case), syntax_(ReadRegexSyntax(pattern, ignore_case)) {
  // The prefilter is asked before the engines, so TRE is given none.
  const int flags = kRegexExtended | (ignore_case ? kRegexIgnoreCase : 0);
  if (!engine_.Compile(pattern, flags, RegexPrefilter())) return;
  prefilter_ = RegexPrefilter(syntax_);
  if (syntax_.tre_misreads && !engine_.Compile(TreSafePattern(syntax_), flags, RegexPrefilter())) {
    engine_.Compile(pattern, flags, RegexPrefilter());
  }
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
  if (syntax_.plain) {
    std::call_once(jit_compiled_, [this] {
      if (jit_.Compile(syntax_)) jit_ready_.store(true, std::memory_order_release);
    });
    if (jit_ready_.load(std::memory_order_acquire)) {
      const JitRegex::Answer answer = jit_.Matches(text);
      if (answer != JitRegex::Answer::kUnknown) return answer == JitRegex::Answer::kYes;
      GiveUpJit();
    }
  }
  if (syntax_.plain || syntax_.anchors_inside) {
    std::call_once(plain_compiled_, [this] { plain_.Compile(CaseFreePattern(syntax_), false); });
    if (plain_.compiled()) return plain_.Matches(text.data());
  }
  return engine_.Matches(text.data());
}

}  // namespace quorvane
