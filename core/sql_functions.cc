#include "core/sql_functions.h"

#include <sqlite3.h>

#include <string>
#include <vector>

#include "common/japanese_normalize.h"
#include "common/regexp_condition.h"
#include "common/stored_literal.h"
#include "common/text_conversion.h"

namespace quorvane {

namespace {

constexpr StoredLiteral kRegexp("REGEXP");
constexpr StoredLiteral kRegexpIgnoreCase("REGEXPi");
constexpr StoredLiteral kCharacterLength("CHARACTER_LENGTH");
const char kFuzzy[] = "FUZZY";

constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kVariationSelector16 = 0xFE0F;

bool AllText(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i) {
    if (sqlite3_value_type(argv[i]) != SQLITE_TEXT) return false;
  }
  return true;
}

std::string_view TextArgument(sqlite3_value* value) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  if (text == nullptr) return {};
  return {text, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

void DeleteCondition(void* condition) { delete static_cast<RegexpCondition*>(condition); }

// The compiled pattern of this call. SQLite keeps it with the statement while
// the pattern argument is a constant, so a search compiles its pattern once
// per statement instead of once per row; a pattern that changes from row to
// row is compiled for each call (SQLite drops aux data of such arguments).
const RegexpCondition* PatternOf(sqlite3_context* context, const char* pattern, bool ignore_case) {
  if (auto* kept = static_cast<const RegexpCondition*>(sqlite3_get_auxdata(context, 0))) {
    return kept;
  }
  // On failure SQLite has already called DeleteCondition; the lookup then
  // gives null and the call ends with no result (an out-of-memory error).
  sqlite3_set_auxdata(context, 0, new RegexpCondition(pattern, ignore_case), DeleteCondition);
  return static_cast<const RegexpCondition*>(sqlite3_get_auxdata(context, 0));
}

void RegexpFunction(sqlite3_context* context, int argc, sqlite3_value** argv, bool ignore_case) {
  if (!AllText(argc, argv)) return;
  const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const std::string_view text = TextArgument(argv[1]);
  if (pattern == nullptr || text.data() == nullptr) return;
  const RegexpCondition* condition = PatternOf(context, pattern, ignore_case);
  if (condition == nullptr) return;
  // An uncompiled pattern matches nothing.
  sqlite3_result_int(context, condition->Matches(text) ? 1 : 0);
}

void Regexp(sqlite3_context* context, int argc, sqlite3_value** argv) {
  RegexpFunction(context, argc, argv, false);
}

void RegexpIgnoreCase(sqlite3_context* context, int argc, sqlite3_value** argv) {
  RegexpFunction(context, argc, argv, true);
}

void Fuzzy(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (!AllText(argc, argv)) return;
  sqlite3_result_int(context, FuzzyContains(TextArgument(argv[0]), TextArgument(argv[1])) ? 1 : 0);
}

void CharacterLengthFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (!AllText(argc, argv)) return;
  sqlite3_result_int64(context, CharacterLength(TextArgument(argv[0])));
}

struct FunctionEntry {
  std::string name;
  int argument_count;
  void (*function)(sqlite3_context*, int, sqlite3_value**);
};

std::vector<FunctionEntry> Functions() {
  return {
      {DecodeLiteral(kRegexp), 2, Regexp},
      {DecodeLiteral(kRegexpIgnoreCase), 2, RegexpIgnoreCase},
      {kFuzzy, 2, Fuzzy},
      {DecodeLiteral(kCharacterLength), 1, CharacterLengthFunction},
  };
}

}  // namespace

bool RegexpMatches(const char* pattern, const char* text, bool ignore_case) {
  if (pattern == nullptr || text == nullptr) return false;
  return RegexpCondition(pattern, ignore_case).Matches(text);
}

bool FuzzyContains(std::string_view needle, std::string_view text) {
  if (needle.empty()) return true;
  if (text.empty()) return false;
  const std::string normalized = FuzzyNormalize(text.data(), text.size());
  if (needle.size() > normalized.size()) return false;
  return normalized.find(needle) != std::string::npos;
}

std::int64_t CharacterLength(std::string_view utf8) {
  // Counted as read: a copy of a whole entry per row was most of the time.
  std::int64_t count = 0;
  ForEachUtf32(utf8, [&](char32_t c) {
    if (c != kZeroWidthJoiner && c != kVariationSelector16) ++count;
  });
  return count;
}

int RegisterSqlFunctions(sqlite3* db) {
  for (const FunctionEntry& entry : Functions()) {
    const int code =
        sqlite3_create_function(db, entry.name.c_str(), entry.argument_count, SQLITE_UTF8, nullptr,
                                entry.function, nullptr, nullptr);
    if (code != SQLITE_OK) return code;
  }
  return SQLITE_OK;
}

}  // namespace quorvane
