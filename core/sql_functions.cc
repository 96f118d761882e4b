#include "core/sql_functions.h"

#include <sqlite3.h>
#include <tre/tre.h>

#include <string>
#include <vector>

#include "common/c_locale_scope.h"
#include "common/japanese_normalize.h"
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

void RegexpFunction(sqlite3_context* context, int argc, sqlite3_value** argv, bool ignore_case) {
  if (!AllText(argc, argv)) return;
  const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  if (pattern == nullptr || text == nullptr) return;
  sqlite3_result_int(context, RegexpMatches(pattern, text, ignore_case) ? 1 : 0);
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
  CLocaleScope c_locale;  // byte-by-byte matching whatever the process locale
  regex_t compiled;
  const int flags = REG_EXTENDED | (ignore_case ? REG_ICASE : 0);
  if (tre_regcomp(&compiled, pattern, flags) != REG_OK) return false;
  const bool matched = tre_regexec(&compiled, text, 0, nullptr, 0) == REG_OK;
  tre_regfree(&compiled);
  return matched;
}

bool FuzzyContains(std::string_view needle, std::string_view text) {
  if (needle.empty()) return true;
  if (text.empty()) return false;
  const std::string normalized = FuzzyNormalize(text.data(), text.size());
  if (needle.size() > normalized.size()) return false;
  return normalized.find(needle) != std::string::npos;
}

std::int64_t CharacterLength(std::string_view utf8) {
  std::int64_t count = 0;
  for (char32_t c : Utf8ToUtf32(utf8)) {
    if (c != kZeroWidthJoiner && c != kVariationSelector16) ++count;
  }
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
