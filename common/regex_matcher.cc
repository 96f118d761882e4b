/*
 * Wraps TRE's POSIX matcher. RegexMatcher compiles once, then answers Search, which gives the
 * first match from an offset with its groups, or Matches, a yes or no. Both consult a
 * RegexPrefilter before running TRE. CompileOncePerThread keeps up to 64 matchers per thread,
 * keyed by flags and pattern, and evicts the least recently used. RegexFindAll compiles a pattern
 * of its own and walks the text, collecting matches. Every TRE call runs inside a CLocaleScope,
 * and match offsets come back relative to where each search began.
 */
#include "common/regex_matcher.h"

#include <tre/tre.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>

#include "common/c_locale_scope.h"

namespace quorvane {

// The public flag constants reach TRE unchanged, so they must equal TRE's own values.
static_assert(kRegexExtended == REG_EXTENDED);
static_assert(kRegexIgnoreCase == REG_ICASE);
static_assert(kRegexNotBeginningOfLine == REG_NOTBOL);
static_assert(kRegexNotEndOfLine == REG_NOTEOL);

namespace {

constexpr std::size_t kErrorBufferSize = 256;

// A compiled TRE pattern, freed with the object.
class TrePattern {
 public:
  TrePattern() = default;
  // ok_ limits freeing to a pattern that compiled.
  ~TrePattern() {
    if (ok_) {
      CLocaleScope c_locale;
      tre_regfree(&regex_);
    }
  }
  TrePattern(const TrePattern&) = delete;
  TrePattern& operator=(const TrePattern&) = delete;

  // TRE's error code, 0 on success.
  int Compile(const std::string& pattern, int flags) {
    CLocaleScope c_locale;
    const int error = tre_regcomp(&regex_, pattern.c_str(), flags);
    ok_ = error == 0;
    return error;
  }

  // The buffer is zeroed and fixed in size; a longer message is cut to fit.
  std::string ErrorText(int error) const {
    CLocaleScope c_locale;
    char buffer[kErrorBufferSize] = {};
    tre_regerror(error, &regex_, buffer, sizeof(buffer));
    return buffer;
  }

  std::size_t group_count() const { return regex_.re_nsub; }

  // Runs on the NUL-terminated text at subject; slots must hold
  // group_count() + 1 entries.
  bool Execute(const char* subject, std::vector<regmatch_t>& slots, int eflags) const {
    CLocaleScope c_locale;
    return tre_regexec(&regex_, subject, slots.size(), slots.data(), eflags) == 0;
  }

  // Runs on the NUL-terminated text without match slots.
  bool Test(const char* subject, int eflags) const {
    CLocaleScope c_locale;
    return tre_regexec(&regex_, subject, 0, nullptr, eflags) == 0;
  }

 private:
  regex_t regex_{};
  bool ok_ = false;
};

// Bytes [first, last) of text, empty when the span is reversed, negative or
// runs past the text.
std::string Span(const std::string& text, std::int64_t first, std::int64_t last) {
  // Once first and last are known to be non-negative, the unsigned cast is exact; unset slots of
  // -1 give an empty string.
  if (first < 0 || last < first || static_cast<std::uint64_t>(last) > text.size()) {
    return std::string();
  }
  return text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first));
}

// Fills match from slots of a search that began at byte base of text.
void FillMatch(const std::string& text, std::size_t base, const std::vector<regmatch_t>& slots,
               RegexMatch* match) {
  // Offsets count from text.c_str() + base; for example, base 4 and rm_so 2 give a start of 6.
  const auto b = static_cast<std::int64_t>(base);
  match->start = static_cast<std::uint64_t>(b + slots[0].rm_so);
  match->end = static_cast<std::uint64_t>(b + slots[0].rm_eo);
  match->text = Span(text, b + slots[0].rm_so, b + slots[0].rm_eo);
  match->groups.clear();
  for (std::size_t i = 1; i < slots.size(); ++i) {
    const regmatch_t& slot = slots[i];
    // A group that took no part reports -1 and becomes an empty string, so groups keeps one entry
    // per group in order.
    if (slot.rm_so < 0 || slot.rm_eo < 0) {
      match->groups.emplace_back();
    } else {
      match->groups.push_back(Span(text, b + slot.rm_so, b + slot.rm_eo));
    }
  }
}

std::vector<regmatch_t> EmptySlots(const TrePattern& pattern) {
  return std::vector<regmatch_t>(pattern.group_count() + 1, regmatch_t{-1, -1});
}

// The slots of a search, in a buffer the thread keeps: a search is often
// short, and its own allocation would cost as much.
std::vector<regmatch_t>& ThreadSlots(const TrePattern& pattern) {
  // The returned reference is reused by the next call on this thread, so callers must finish
  // reading it first; Search calls FillMatch before returning.
  thread_local std::vector<regmatch_t> slots;
  slots.assign(pattern.group_count() + 1, regmatch_t{-1, -1});
  return slots;
}

}  // namespace

struct RegexMatcher::Compiled {
  TrePattern pattern;
  // TRE's search runs over the whole text whatever the pattern: a text
  // lacking a literal that every match needs is answered without it.
  RegexPrefilter prefilter;
};

RegexMatcher::RegexMatcher() = default;
RegexMatcher::~RegexMatcher() = default;

bool RegexMatcher::Compile(const std::string& pattern, int flags) {
  return Compile(pattern, flags,
                 (flags & kRegexExtended) != 0
                     ? RegexPrefilter(pattern, (flags & kRegexIgnoreCase) != 0)
                     : RegexPrefilter());
}

bool RegexMatcher::Compile(const std::string& pattern, int flags, RegexPrefilter prefilter) {
  // Reset first, so a failed compile leaves the matcher uncompiled instead of keeping the old
  // pattern.
  compiled_.reset();
  auto fresh = std::make_unique<Compiled>();
  if (fresh->pattern.Compile(pattern, flags) != 0) return false;
  fresh->prefilter = std::move(prefilter);
  compiled_ = std::move(fresh);
  return compiled();
}

bool RegexMatcher::Search(const std::string& text, std::int32_t offset,
                          RegexMatch* match) const {
  // An offset equal to the size is allowed, which searches the empty tail, so an empty-matching
  // pattern can still match at the end.
  if (!compiled_ || offset < 0 || static_cast<std::size_t>(offset) > text.size()) return false;
  const auto base = static_cast<std::size_t>(offset);
  // The prefilter sees exactly the text TRE will search, starting from the offset.
  if (!compiled_->prefilter.MayMatch(std::string_view(text).substr(base))) return false;
  std::vector<regmatch_t>& slots = ThreadSlots(compiled_->pattern);
  if (!compiled_->pattern.Execute(text.c_str() + base, slots, 0)) return false;
  FillMatch(text, base, slots, match);
  return true;
}

bool RegexMatcher::Matches(const char* text, int match_flags) const {
  return compiled_ && text != nullptr && compiled_->prefilter.MayMatch(text) &&
         compiled_->pattern.Test(text, match_flags);
}

std::shared_ptr<const RegexMatcher> CompileOncePerThread(const std::string& pattern, int flags) {
  constexpr std::size_t kKept = 64;
  struct Kept {
    std::shared_ptr<const RegexMatcher> matcher;
    std::uint64_t last_use;
  };
  // By flags, then pattern.
  thread_local std::map<int, std::map<std::string, Kept, std::less<>>> kept;
  thread_local std::size_t count = 0;
  thread_local std::uint64_t uses = 0;
  auto& with_flags = kept[flags];
  if (const auto found = with_flags.find(std::string_view(pattern)); found != with_flags.end()) {
    found->second.last_use = ++uses;
    return found->second.matcher;
  }
  auto matcher = std::make_shared<RegexMatcher>();
  // A failed compile is not kept, so it is retried on every call.
  if (!matcher->Compile(pattern, flags)) return nullptr;
  if (count >= kKept) {
    std::map<std::string, Kept, std::less<>>* oldest_map = nullptr;
    std::map<std::string, Kept, std::less<>>::iterator oldest;
    for (auto& [unused, patterns] : kept) {
      for (auto it = patterns.begin(); it != patterns.end(); ++it) {
        if (oldest_map == nullptr || it->second.last_use < oldest->second.last_use) {
          oldest_map = &patterns;
          oldest = it;
        }
      }
    }
    // oldest_map is set here, since count >= kKept means at least one entry was scanned.
    oldest_map->erase(oldest);
    --count;
  }
  with_flags.emplace(pattern, Kept{matcher, ++uses});
  ++count;
  return matcher;
}

std::vector<RegexMatch> RegexFindAll(const std::string& pattern, const std::string& text,
                                     std::function<bool()> cancel, int flags,
                                     bool advance_by_one) {
  TrePattern compiled;
  if (const int error = compiled.Compile(pattern, flags); error != 0) {
    throw std::runtime_error("regcomp failed: " + compiled.ErrorText(error));
  }
  std::vector<RegexMatch> result;
  std::vector<regmatch_t> slots = EmptySlots(compiled);
  std::size_t position = 0;
  int eflags = 0;
  // The <= lets an empty match at the very end be found.
  while (position <= text.size()) {
    if (cancel()) break;
    if (!compiled.Execute(text.c_str() + position, slots, eflags)) break;
    if (slots[0].rm_so < 0 || slots[0].rm_eo < 0) break;
    RegexMatch match;
    FillMatch(text, position, slots, &match);
    const bool empty = slots[0].rm_so == slots[0].rm_eo;
    // advance_by_one allows overlapping matches: "aa" in "aaa" gives starts 0 and 1.
    position = static_cast<std::size_t>(advance_by_one ? match.start + 1 : match.end);
    result.push_back(std::move(match));
    // An empty match would be found again at the same place, so the search steps one byte past it,
    // or stops at the end.
    if (empty) {
      if (position >= text.size()) break;
      ++position;
    }
    // Later searches start mid-text, so "^" must not match at their first byte.
    eflags = REG_NOTBOL;
  }
  return result;
}

}  // namespace quorvane
