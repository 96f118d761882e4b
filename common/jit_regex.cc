/*
 * Compiles a POSIX extended pattern, rewritten by PosixToPcre2, into PCRE2 JIT code and answers
 * yes, no or unknown. Compile drops earlier state first, so every failure leaves the object
 * uncompiled; on success Compiled owns the code and a match context that carries the step limit.
 * Matches shares one match data block per thread across all objects, cuts the text at its first
 * NUL and maps PCRE2 results other than match and no-match to kUnknown.
 */
#include "common/jit_regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <string.h>

#include <cstdint>
#include <optional>
#include <string>

#include "common/posix_to_pcre2.h"

namespace quorvane {
namespace {

// Bytes, not UTF-8; "." takes newlines; "$" only at the very end; "^" only
// at the start; no captures. PCRE2's built-in tables are the C locale's,
// so CASELESS folds ASCII letters only.
constexpr std::uint32_t kOptions = PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY | PCRE2_NEVER_UTF |
                                   PCRE2_NEVER_UCP | PCRE2_NEVER_BACKSLASH_C |
                                   PCRE2_NO_AUTO_CAPTURE;

// Far beyond what a diary pattern needs; past it the POSIX engine answers.
constexpr std::uint32_t kMatchLimit = 1'000'000;

// One match data per thread, big enough for the whole match only.
class ThreadMatchData {
 public:
  // One ovector pair is enough, since only whether a match exists is read. If allocation fails,
  // data_ stays null and Matches answers kUnknown.
  ThreadMatchData() : data_(pcre2_match_data_create(1, nullptr)) {}
  ~ThreadMatchData() { pcre2_match_data_free(data_); }
  ThreadMatchData(const ThreadMatchData&) = delete;
  ThreadMatchData& operator=(const ThreadMatchData&) = delete;
  pcre2_match_data* get() const { return data_; }

 private:
  pcre2_match_data* data_;
};

}  // namespace

struct JitRegex::Compiled {
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;
  // A failed Compile destroys a half-built Compiled, so either pointer may still be null here.
  ~Compiled() {
    pcre2_match_context_free(context);
    pcre2_code_free(code);
  }
};

JitRegex::JitRegex() = default;
JitRegex::~JitRegex() = default;

bool JitRegex::Compile(std::string_view pattern, bool ignore_case) {
  return Compile(ReadRegexSyntax(pattern, ignore_case));
}

bool JitRegex::Compile(const RegexSyntax& syntax) {
  // Reset first, so any false return below leaves compiled() false.
  compiled_.reset();
  const std::optional<std::string> translated = PosixToPcre2(syntax);
  if (!translated) return false;
  const bool ignore_case = syntax.ignore_case;
  auto compiled = std::make_unique<Compiled>();
  int error = 0;
  PCRE2_SIZE offset = 0;
  compiled->code =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated->data()), translated->size(),
                    kOptions | (ignore_case ? PCRE2_CASELESS : 0), &error, &offset, nullptr);
  if (compiled->code == nullptr) return false;
  // Matches calls only pcre2_jit_match, so a pattern without JIT code is refused.
  if (pcre2_jit_compile(compiled->code, PCRE2_JIT_COMPLETE) != 0) return false;
  compiled->context = pcre2_match_context_create(nullptr);
  if (compiled->context == nullptr) return false;
  // Past this limit pcre2_jit_match fails rather than saying no match; for example "(a|a)*b" on 40
  // a's gives kUnknown.
  pcre2_set_match_limit(compiled->context, kMatchLimit);
  compiled_ = std::move(compiled);
  return true;
}

JitRegex::Answer JitRegex::Matches(std::string_view text) const {
  // A default string_view has null data.
  if (!compiled_ || text.data() == nullptr) return Answer::kUnknown;
  // thread_local lets concurrent const calls avoid sharing the match data; each thread creates its
  // own on its first call.
  thread_local ThreadMatchData match_data;
  if (match_data.get() == nullptr) return Answer::kUnknown;
  // For example "a\0b" is searched with length 1, so "a$" matches.
  const void* nul = memchr(text.data(), '\0', text.size());
  const std::size_t length =
      nul == nullptr ? text.size()
                     : static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
  const int result = pcre2_jit_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(text.data()),
                                     length, 0, 0, match_data.get(), compiled_->context);
  if (result >= 0) return Answer::kYes;
  if (result == PCRE2_ERROR_NOMATCH) return Answer::kNo;
  // Other negative codes, such as a reached match limit, become kUnknown so the caller asks a
  // POSIX engine instead.
  return Answer::kUnknown;
}

}  // namespace quorvane
