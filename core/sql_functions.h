// The scalar SQL functions the page's statements and the analysis tasks call:
//   REGEXP(pattern, text)    1 when the POSIX extended pattern matches
//                            anywhere in the text, else 0 (also for a pattern
//                            that does not compile);
//   REGEXPi(pattern, text)   the same with ASCII letter case ignored;
//   FUZZY(needle, text)      1 when the needle's bytes occur in the text's
//                            FuzzyNormalize form (the needle is taken as it
//                            is: callers pass it normalised), else 0;
//   CHARACTER_LENGTH(text)   the number of code points, U+200D and U+FE0F
//                            not counted.
// Any argument that is not TEXT gives NULL. The regular expressions see UTF-8
// byte by byte (TRE under the C locale): a dot matches one byte.
#ifndef VELMORA_CORE_SQL_FUNCTIONS_H_
#define VELMORA_CORE_SQL_FUNCTIONS_H_

#include <cstdint>
#include <string_view>

struct sqlite3;

namespace quorvane {

// Registers the four functions on `db`. Done once when a connection opens:
// registering again while another thread's statement runs on the connection
// would fail with SQLITE_BUSY. Returns the first failing SQLite code, or
// SQLITE_OK.
int RegisterSqlFunctions(sqlite3* db);

// The functions' cores, for callers outside SQL.
bool RegexpMatches(const char* pattern, const char* text, bool ignore_case);
bool FuzzyContains(std::string_view needle, std::string_view text);
std::int64_t CharacterLength(std::string_view utf8);

}  // namespace quorvane

#endif  // VELMORA_CORE_SQL_FUNCTIONS_H_
