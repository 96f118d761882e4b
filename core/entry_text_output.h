// Plain-text listings of diary entries: the rows of a statement the page
// supplies, each written through a row template the page supplies, into a
// UTF-8 file with a byte-order mark.
//
// Template syntax:
//   $column        the value of the result column of that name (empty for
//                  NULL); a column named "property" (any letter case) is not
//                  replaced but feeds the property section.
//   $[property]BODY$[property end]
//                  one property section; BODY holds no "[" and is repeated
//                  once per property of the row's "property" column (a JSON
//                  object), with $name and $value replaced.
//   \$             protects what follows from replacement; the backslash stays.
// Column names are replaced in column order, so a shorter name that begins a
// later one also replaces inside the later placeholder.
#ifndef VELMORA_CORE_ENTRY_TEXT_OUTPUT_H_
#define VELMORA_CORE_ENTRY_TEXT_OUTPUT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/value_tree.h"
#include "core/task_manager_abstract.h"

namespace quorvane {

class RowTemplate {
 public:
  // `property_names`: the properties whose lines come first, in this order;
  // the row's other properties follow in the order of their keys.
  RowTemplate(std::string_view text, std::vector<std::string> property_names);

  // The text of one row: `values[i]` is null for SQL NULL, a column whose
  // `names[i]` is null is skipped.
  std::string Expand(int column_count, const char* const* values, const char* const* names) const;

  bool has_section() const { return body_.has_value(); }

 private:
  std::string SectionText(const std::string& property_text) const;

  // The template with "\$" protected and the section collapsed to its markers.
  std::string prepared_;
  std::optional<std::string> body_;
  std::vector<std::string> property_names_;
  // Decoded once per template.
  std::string collapsed_section_;
  std::string protected_dollar_;
  std::string escaped_dollar_;
  std::string name_placeholder_;
  std::string value_placeholder_;
  std::string property_column_;
};

// The "name" texts of the page's name list (an array of {"name", "alias"}
// objects), first occurrence first, each name once. Anything that is not an
// array gives none; elements that are not objects are skipped.
std::vector<std::string> PropertyNamesFromList(const ValueTree& name_list);

// Runs `statement` (UTF-8, may hold several statements) on the open diary at
// `path` in one transaction under the database mutex and writes every row
// through `row_template` into `output_path`, creating missing parent folders.
// True when the whole statement ran and every row was written. The file
// replaces an existing one only then; on failure an existing file stays as it
// was and no new one is left behind.
bool SQLOutputToTextFile(TaskManagerAbstract& core, const std::u16string& path,
                         const std::string& statement, const std::u16string& output_path,
                         const std::string& row_template, const ValueTree& name_list);

}  // namespace quorvane

#endif  // VELMORA_CORE_ENTRY_TEXT_OUTPUT_H_
