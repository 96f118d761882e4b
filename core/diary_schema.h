// The diary database: three tables the page creates with its own statements
// (logs, files, settings) and the import's two mirror tables. Every native
// statement takes its table and column names from here, so a diary is usable
// as long as its tables carry these columns.
//
// logs     one row per entry: date ("%Y-%m-%d %H:%M:%S"; DATE(date) is the
//          day key "YYYY-MM-DD"), modified, guid, user, import (JSON),
//          color, html (embedded files are div elements whose
//          "data-embed-file-guid" names a files row), text, svg (NULL when
//          none), image and attach (JSON arrays of file references
//          {"filename", "guid"}), image_count, attach_count, property (JSON
//          array of {"name", "value", "numbers", "expression"}, only "name"
//          required).
// files    one row per distinct content: guid, type, size, hash (MD5, 32
//          lowercase hex digits), referred, blob. Writers reuse a row with an
//          equal hash and size. referred counts every reference from every
//          entry (an image, an attachment, an embedded file; twice when one
//          entry refers twice). A write lowers the counts of what it drops,
//          raises those of what it adds, deletes rows at zero or less, then
//          inserts new contents with ZEROBLOB(size) and fills the blob, all
//          in one transaction.
// settings one row: version (its presence proves a right password) and
//          settings_json (the page's settings, written whole).
#ifndef VELMORA_CORE_DIARY_SCHEMA_H_
#define VELMORA_CORE_DIARY_SCHEMA_H_

#include <cstdint>
#include <string_view>

namespace quorvane {
namespace diary {

inline constexpr std::string_view kLogsTable = "logs";
inline constexpr std::string_view kFilesTable = "files";
inline constexpr std::string_view kSettingsTable = "settings";
inline constexpr std::string_view kImportLogsTable = "import_logs";
inline constexpr std::string_view kImportFilesTable = "import_files";

// Columns of logs, in the order the program's column lists name them.
inline constexpr std::string_view kLogsColumns[] = {
    "date", "modified", "guid",  "user",        "import", "color",        "html",
    "text", "svg",      "image", "image_count", "attach", "attach_count", "property"};

// Columns of files.
inline constexpr std::string_view kFilesColumns[] = {"guid", "type",     "size",
                                                     "hash", "referred", "blob"};

// Columns of settings.
inline constexpr std::string_view kSettingsColumns[] = {"version", "settings_json"};

// The tables a page may name where a native statement needs a table that has
// a guid column: the diary's own two and the import's mirrors of them.
bool IsTableWithGuid(std::string_view table);

// Keys of a file-reference object in the image and attach columns.
inline constexpr std::string_view kFileRefFilename = "filename";
inline constexpr std::string_view kFileRefGuid = "guid";

// Keys of a property object in the property column.
inline constexpr std::string_view kPropertyName = "name";
inline constexpr std::string_view kPropertyValue = "value";
inline constexpr std::string_view kPropertyNumbers = "numbers";
inline constexpr std::string_view kPropertyExpression = "expression";

// The attribute of an embedded file's div in the html column.
inline constexpr std::string_view kEmbedFileGuidAttribute = "data-embed-file-guid";

}  // namespace diary

// A stored file's size as it crosses to and from the page: two signed 32-bit
// halves with size = high_size * 2^32 + low_size, the low half taken WITH its
// sign (so 3000000000 is low -1294967296, high 1).
struct FileSizeHalves {
  std::int32_t low_size;
  std::int32_t high_size;
};

constexpr FileSizeHalves SplitFileSize(std::int64_t size) {
  const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(size & 0xFFFFFFFF));
  const std::int64_t high = (size - low) / (std::int64_t{1} << 32);
  return {low, static_cast<std::int32_t>(high)};
}

constexpr std::int64_t JoinFileSize(std::int32_t low_size, std::int32_t high_size) {
  return std::int64_t{high_size} * (std::int64_t{1} << 32) + low_size;
}

}  // namespace quorvane

#endif  // VELMORA_CORE_DIARY_SCHEMA_H_
