#include "core/entry_text_output.h"

#include <sqlite3.h>

#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <utility>

#include "common/atomic_file_writer.h"
#include "common/case_fold.h"
#include "common/file_system.h"
#include "common/stored_literal.h"
#include "common/string_util.h"
#include "common/text_conversion.h"
#include "core/sql_transaction.h"
#include "core/sql_values.h"

namespace quorvane {
namespace {

constexpr StoredLiteral kSectionStart("$[property]");
constexpr StoredLiteral kSectionEnd("$[property end]");
// The end marker up to its blank, which any run of white space may replace
// when the section is removed from the row text.
constexpr StoredLiteral kSectionEndLead("$[property");
constexpr StoredLiteral kSectionEndTail("end]");
constexpr StoredLiteral kProtectedDollar("\\$");
constexpr StoredLiteral kEscapedDollar("\\$_");
constexpr StoredLiteral kNamePlaceholder("$name");
constexpr StoredLiteral kValuePlaceholder("$value");
constexpr StoredLiteral kPropertyColumn("property");
constexpr StoredLiteral kNameKey("name");

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Rows are gathered and written in pieces of about this size.
constexpr std::size_t kWriteChunk = 64 * 1024;

// The white space of the C locale.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

struct SectionMatch {
  std::size_t begin;
  std::size_t end;
  std::string_view body;
};

// How the end marker of a section is recognised.
struct SectionMarkers {
  std::string start;
  std::string end;       // exact end marker
  std::string end_lead;  // "$[property", then white space, then end_tail
  std::string end_tail;

  SectionMarkers()
      : start(DecodeLiteral(kSectionStart)),
        end(DecodeLiteral(kSectionEnd)),
        end_lead(DecodeLiteral(kSectionEndLead)),
        end_tail(DecodeLiteral(kSectionEndTail)) {}

  // Length of the end marker at `at`, or 0 when none is there.
  std::size_t EndMarkerAt(std::string_view text, std::size_t at, bool any_space) const {
    if (!any_space) return text.substr(at).starts_with(end) ? end.size() : 0;
    if (!text.substr(at).starts_with(end_lead)) return 0;
    std::size_t i = at + end_lead.size();
    const std::size_t spaces_begin = i;
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i == spaces_begin || !text.substr(i).starts_with(end_tail)) return 0;
    return i + end_tail.size() - at;
  }

  // The first start marker, a body without "[", and an end marker, found
  // from `from` on. The body cannot hold "[", so it must end just before the
  // first "[" after the start marker, where the end marker's "$[" begins.
  std::optional<SectionMatch> Find(std::string_view text, std::size_t from,
                                   bool any_space) const {
    for (std::size_t at = text.find(start, from); at != std::string_view::npos;
         at = text.find(start, at + 1)) {
      const std::size_t body_begin = at + start.size();
      const std::size_t bracket = text.find('[', body_begin);
      if (bracket == std::string_view::npos) return std::nullopt;
      if (bracket == body_begin || text[bracket - 1] != '$') continue;
      const std::size_t end_at = bracket - 1;
      const std::size_t length = EndMarkerAt(text, end_at, any_space);
      if (length == 0) continue;
      return SectionMatch{at, end_at + length, text.substr(body_begin, end_at - body_begin)};
    }
    return std::nullopt;
  }

  // Every section of `text` (end markers with any white space) collapsed to
  // start + end marker.
  std::string Collapse(std::string_view text) const {
    std::string out;
    std::size_t from = 0;
    while (std::optional<SectionMatch> match = Find(text, from, /*any_space=*/true)) {
      out.append(text.substr(from, match->begin - from));
      out += start;
      out += end;
      from = match->end;
    }
    out.append(text.substr(from));
    return out;
  }
};

struct TooDeep {};

// The text of a property value: booleans as 1 or 0, whole numbers that fit
// 32 bits in decimal, other numbers with six decimals, strings as they are,
// anything else empty.
std::string PropertyValueText(const nlohmann::ordered_json& value) {
  if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
  if (value.is_string()) return value.get<std::string>();
  if (const std::optional<std::int32_t> integer = Int32Value(value)) {
    return std::to_string(*integer);
  }
  if (value.is_number()) return WideToUtf8(FormatDoubleW(value.get<double>()));
  return {};
}

std::optional<nlohmann::ordered_json> ParsePropertyObject(const std::string& text) {
  try {
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(
        text, [](int depth, nlohmann::ordered_json::parse_event_t, nlohmann::ordered_json&) {
          if (depth > kValueTreeMaxDepth) throw TooDeep();
          return true;
        });
    if (parsed.is_object()) return parsed;
  } catch (...) {
  }
  return std::nullopt;
}

}  // namespace

RowTemplate::RowTemplate(std::string_view text, std::vector<std::string> property_names)
    : property_names_(std::move(property_names)),
      protected_dollar_(DecodeLiteral(kProtectedDollar)),
      escaped_dollar_(DecodeLiteral(kEscapedDollar)),
      name_placeholder_(DecodeLiteral(kNamePlaceholder)),
      value_placeholder_(DecodeLiteral(kValuePlaceholder)),
      property_column_(DecodeLiteral(kPropertyColumn)) {
  const SectionMarkers markers;
  collapsed_section_ = markers.start + markers.end;
  // The body is looked for in the template as written; the markers are
  // removed from the protected copy.
  if (std::optional<SectionMatch> section = markers.Find(text, 0, /*any_space=*/false)) {
    body_ = std::string(section->body);
  }
  std::string copy(text);
  ReplaceAll(copy, protected_dollar_, escaped_dollar_);
  prepared_ = markers.Collapse(copy);
}

std::string RowTemplate::SectionText(const std::string& property_text) const {
  std::optional<nlohmann::ordered_json> object;
  if (!property_text.empty()) object = ParsePropertyObject(property_text);
  if (!object) return *body_;

  struct Line {
    std::string key;
    std::string text;
    bool pending = true;
  };
  std::vector<Line> lines;
  lines.reserve(object->size());
  for (const auto& [key, value] : object->items()) {
    std::string line = *body_;
    ReplaceAll(line, name_placeholder_, key);
    ReplaceAll(line, value_placeholder_, PropertyValueText(value));
    lines.push_back({key, std::move(line)});
  }
  std::string section;
  for (const std::string& name : property_names_) {
    for (Line& line : lines) {
      if (line.key != name) continue;
      section += line.text;
      line.pending = false;
      break;
    }
  }
  for (const Line& line : lines) {
    if (line.pending) section += line.text;
  }
  return section;
}

std::string RowTemplate::Expand(int column_count, const char* const* values,
                                const char* const* names) const {
  std::string row = prepared_;
  if (values == nullptr || names == nullptr) return row;
  std::string property_text;
  for (int i = 0; i < column_count; ++i) {
    if (names[i] == nullptr) continue;
    if (EqualsIgnoreCase(names[i], property_column_)) {
      if (values[i] != nullptr) property_text = values[i];
      continue;
    }
    ReplaceAll(row, "$" + std::string(names[i]), values[i] == nullptr ? "" : values[i]);
  }
  if (body_) ReplaceAll(row, collapsed_section_, SectionText(property_text));
  ReplaceAll(row, escaped_dollar_, protected_dollar_);
  return row;
}

std::vector<std::string> PropertyNamesFromList(const ValueTree& name_list) {
  std::vector<std::string> names;
  if (!name_list.is_array()) return names;
  const std::string name_key = DecodeLiteral(kNameKey);
  for (const ValueTree& element : name_list) {
    if (!element.is_object()) continue;
    const auto name = element.find(name_key);
    std::string text = (name != element.end() && name->is_string()) ? name->get<std::string>()
                                                                       : std::string();
    bool seen = false;
    for (const std::string& known : names) seen = seen || known == text;
    if (!seen) names.push_back(std::move(text));
  }
  return names;
}

namespace {

struct ListingWriter {
  const RowTemplate* row_template;
  AtomicFileWriter* output;
  std::string pending;
  bool failed = false;

  bool Flush() {
    if (!pending.empty() && !output->Write(pending.data(), pending.size())) failed = true;
    pending.clear();
    return !failed;
  }
};

// sqlite3_exec's row callback: 1 stops the statement (a write failed).
int WriteTemplateRow(void* context, int column_count, char** values, char** names) {
  auto* writer = static_cast<ListingWriter*>(context);
  if (values == nullptr || names == nullptr) return 0;
  try {
    writer->pending += writer->row_template->Expand(column_count, values, names);
  } catch (const std::exception&) {
    writer->failed = true;
    return 1;
  }
  if (writer->pending.size() >= kWriteChunk && !writer->Flush()) return 1;
  return 0;
}

}  // namespace

bool SQLOutputToTextFile(TaskManagerAbstract& core, const std::u16string& path,
                         const std::string& statement, const std::u16string& output_path,
                         const std::string& row_template, const ValueTree& name_list) {
  if (core.GetDatabase(path) == nullptr) return false;
  const std::string file = WideToUtf8(output_path);
  if (!CreateDirectoriesLongPath(file, /*parent_only=*/true, nullptr)) return false;
  AtomicFileWriter output;
  if (!output.Open(file)) return false;
  if (!output.Write(kByteOrderMark.data(), kByteOrderMark.size())) return false;

  const RowTemplate prepared(row_template, PropertyNamesFromList(name_list));
  ListingWriter writer{&prepared, &output, {}, false};
  {
    SqlTransaction transaction(core, path);
    if (!transaction.is_open() || !transaction.Begin()) return false;
    const int code =
        sqlite3_exec(transaction.db(), statement.c_str(), WriteTemplateRow, &writer, nullptr);
    // What the statement changed before a failure is kept, as for the page's
    // other statements.
    const bool committed = transaction.Commit();
    if (code != SQLITE_OK || !committed) return false;
  }
  return writer.Flush() && output.Commit();
}

}  // namespace quorvane
