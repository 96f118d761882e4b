/*
 * Builds the generated part of the page author's reference from the bridge's tables and two
 * hand-written data files, and checks those files against the tables. ParseAppFunctionDescriptions
 * turns description lines into a map keyed by function name, which CheckAppFunctionDescriptions
 * compares with AppRegistrationList in both directions. AppFunctionReferencePart walks Sections()
 * in a fixed order and writes one markdown table per section from each row's signature, hook,
 * route and bad_call. It then appends the task types, the report placeholders and the per-function
 * details, in that order. GeneratedPartOf and WithGeneratedPart find the text between the two
 * marker lines, so the shipped document can be compared with a fresh build or have that text
 * replaced.
 */
#include "bridge/app_function_reference.h"

#include <span>
#include <utility>

#include "bridge/app_function_details.h"
#include "bridge/app_function_table.h"
#include "bridge/reference_text.h"
#include "core/task_type.h"

namespace quorvane {
namespace {

// A titled view over one table's rows; the span does not own the rows it points at.
struct Section {
  std::string_view title;
  std::span<const AppFunctionEntry> rows;
};

// The order a page author reads them in: the result of a task before the
// tasks, the diary before the files, the window before its popups.
std::vector<Section> Sections() {
  // This order fixes both the order of the markdown sections and, through DetailedFunctions, the
  // order of the details and of the "Started by" cells, so moving a line changes the generated
  // file and the comparison test fails until the reference is regenerated.
  return {
      {"The program folder and task results", AppDispatcherEntries()},
      {"Diary databases", DatabaseRows()},
      {"Starting tasks", TaskLauncherRows()},
      {"Task control", TaskControlRows()},
      {"Files and folders", FileRows()},
      {"The window and the host", WindowMessageRows()},
      {"Popups", PopupMessageRows()},
      {"Dialogs, shell, tray, capture, menus, drag and drop", DialogMessageRows()},
      {"Entry HTML and calendar", EntryHtmlRows()},
      {"Words and regular expressions", TextAnalysisRows()},
      {"System information", SystemInfoRows()},
      {"Keyboard, mouse and clipboard", InputRows()},
      {"Registered without an effect", AppEntriesWithoutHandler()},
  };
}

// Turns one signature character into the word shown in the Arguments cell; 'o' and 'O' both read
// "object", and an unknown character yields "?" so it appears in the reference instead of stopping
// generation.
std::string_view KindName(char kind) {
  switch (kind) {
    case 's':
      return "string";
    case 'i':
      return "int";
    case 'u':
      return "uint";
    case 'd':
      return "number";
    case 'b':
      return "bool";
    case 'a':
      return "array";
    case 'o':
    case 'O':
      return "object";
    case 'D':
      return "array of {file, cipher, userName}";
    case 'L':
      return "array of strings";
    case '*':
      return "any";
    case 'B':
      return "any (read as bool)";
    default:
      return "?";
  }
}

// A row with any hook takes whatever the page passes, so its signature kinds are used neither for
// its cell nor by the argument check.
bool TakesAnything(const AppFunctionEntry& row) { return row.hook != RowHook::kNone; }

// "a, b | c" into {{a, b}, {c}}; "" into no forms.
std::optional<std::vector<std::vector<std::string>>> ParseArguments(std::string_view text) {
  std::vector<std::vector<std::string>> forms;
  // A blank text between the brackets gives zero forms, which is how "App_PopTask()" comes to have
  // no argument names.
  if (TrimBlanks(text).empty()) return forms;
  for (std::string_view form : SplitTrimmed(text, '|')) {
    std::vector<std::string>& names = forms.emplace_back();
    for (std::string_view name : SplitTrimmed(form, ',')) {
      // One name that is not plain rejects the whole argument list, and the caller then reports
      // the line.
      if (!IsPlainName(name)) return std::nullopt;
      names.emplace_back(name);
    }
  }
  return forms;
}

// Prefixes each "|" with a backslash so markdown does not read it as a column break; the test
// expects "Opens | closes." to come out as "Opens \| closes.".
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

std::string ArgumentsCell(const AppFunctionEntry& row, const AppFunctionDescription& description) {
  // For a hook row only the first form's names are listed, each as "any"; with no names at all the
  // cell says the arguments are ignored.
  if (TakesAnything(row)) {
    if (description.argument_names.empty()) return "anything, ignored";
    std::string cell;
    for (const std::string& name : description.argument_names.front()) {
      if (!cell.empty()) cell += ", ";
      cell += name + ": any";
    }
    return cell;
  }
  const std::vector<std::string_view> forms = SignatureForms(row.signature);
  if (forms.empty()) return "none";
  const std::vector<std::vector<std::string>>& names = description.argument_names;
  std::string cell;
  // One part per signature form, joined by "; or "; App_DeleteFile with names {{path}, {path,
  // permanently}} gives "path: string; or path: string, permanently: bool".
  for (std::size_t f = 0; f < forms.size(); ++f) {
    if (f > 0) cell += "; or ";
    for (std::size_t i = 0; i < forms[f].size(); ++i) {
      if (i > 0) cell += ", ";
      // Names that do not fit the form (reported by the check) are left out.
      if (f < names.size() && names[f].size() == forms[f].size()) cell += names[f][i] + ": ";
      cell += KindName(forms[f][i]);
    }
  }
  return cell;
}

std::string_view BadCallValue(BadCall bad_call) {
  switch (bad_call) {
    case BadCall::kUndefined:
      return "undefined";
    case BadCall::kFalse:
      return "false";
    case BadCall::kNull:
      return "null";
    case BadCall::kZero:
      return "0";
    case BadCall::kEmptyString:
      return "\"\"";
  }
  // Reached only for a value outside the enumerators handled above.
  return "?";
}

// A row is built when it is forwarded to the UI process or has a handler.
bool HasWork(const AppFunctionEntry& row) {
  return row.route == Route::kForwarded || row.handler != nullptr;
}

std::string BadCallCell(const AppFunctionEntry& row) {
  // The order of the checks decides the cell. App_Msg is forwarded but takes anything, so it gets
  // "never" from the hook check before the forwarded check is reached.
  if (row.route == Route::kNone) return "undefined, always";
  // A row that is registered but not built answers its bad_call value to every call, good or bad.
  if (!HasWork(row)) return std::string(BadCallValue(row.bad_call)) + ", always (not built)";
  if (TakesAnything(row) || row.signature.empty()) return "never";
  if (row.route == Route::kForwarded) return "undefined, nothing sent";
  return std::string(BadCallValue(row.bad_call));
}

std::string_view RunsCell(const AppFunctionEntry& row) {
  switch (row.route) {
    // Local and dispatcher rows both answer within the call itself.
    case Route::kLocal:
    case Route::kDispatcher:
      return "at once";
    case Route::kTaskLauncher:
      return "as a task";
    case Route::kForwarded:
      return "in the UI process";
    case Route::kNone:
      return "not at all";
  }
  return "?";
}

// The functions in the tables' order, with their details.
std::vector<std::pair<std::string_view, const AppFunctionDetail*>> DetailedFunctions(
    const AppFunctionDetails& details) {
  // The pointers lead into details.functions and are valid only while it lives; a name in the
  // details that is in no section is dropped here.
  std::vector<std::pair<std::string_view, const AppFunctionDetail*>> functions;
  for (const Section& section : Sections()) {
    for (const AppFunctionEntry& row : section.rows) {
      auto found = details.functions.find(row.name);
      if (found != details.functions.end()) functions.emplace_back(row.name, &found->second);
    }
  }
  return functions;
}

// An empty list gives an empty string, so a task type nobody starts shows an empty "Started by"
// cell.
std::string CodeList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) {
    if (!list.empty()) list += ", ";
    list += "`" + name + "`";
  }
  return list;
}

// What the result's "error" and "type" carry for the kind, as the core's
// table of task types says.
std::string ErrorAndTypeText(const TaskTypeInfo& info) {
  // A type with result_has_type false and type 9 yields "...; `type` is 0, not 9", telling the
  // page it cannot rely on `type` for that result.
  std::string text = info.result_has_status
                         ? "`error` is the task's status (0, or an error code)"
                         : "`error` is always 0, whatever happened";
  if (!info.result_has_type) text += "; `type` is 0, not " + std::to_string(info.type);
  return text;
}

std::string TaskTypesSection(const AppFunctionDetails& details) {
  std::string out =
      "\n## Task types\n\n"
      "Every object `App_PopTask` hands out has `type`, `filepath`, `loadAs`, `tag` and "
      "`error`; the rest depends on the task type. `App_GetPopTaskType` answers the type of "
      "the next result.\n\n"
      "| Type | Started by | Further members | `error` and `type` |\n|---|---|---|---|\n";
  const auto functions = DetailedFunctions(details);
  // One row for each entry of AllTaskTypes, in the order that list gives.
  for (const TaskTypeInfo& info : AllTaskTypes()) {
    std::vector<std::string> starters;
    for (const auto& [name, detail] : functions) {
      // Comparing an empty optional with an int is false, so functions without a "task" line are
      // never counted as starters.
      if (detail->task_type == info.type) starters.push_back(std::string(name));
    }
    const std::vector<std::string> members = TaskResultMembersOf(info.type);
    // A type whose result adds nothing beyond the common members shows "none".
    out += "| " + std::to_string(info.type) + " | " + CodeList(starters) + " | " +
           (members.empty() ? std::string("none") : CodeList(members)) + " | " +
           ErrorAndTypeText(info) + " |\n";
  }
  return out;
}

std::string PlaceholdersSection(const AppFunctionDetails& details) {
  // With no placeholders, nothing is written at all, heading included.
  if (details.placeholders.empty()) return {};
  std::string out =
      "\n## Report placeholders\n\n"
      "The reports of an import, an export and the removal of an import (`text` of the "
      "result, `App_GetImportOutputText`, `App_GetExportOutputText`, "
      "`App_GetDeleteImportOutputText`) are written in no language: where a word belongs "
      "they hold a placeholder `${Name}`, which the page replaces with its own words before "
      "it shows the report, for example `text.replace(/\\$\\{(\\w+)\\}/g, (m, name) => "
      "words[name] || name)`. The placeholders the tasks write:\n\n";
  for (const NamedText& placeholder : details.placeholders) {
    out += "- `${" + placeholder.name + "}`: " + placeholder.text + "\n";
  }
  return out;
}

std::string DetailsSection(const AppFunctionDescriptions& descriptions,
                           const AppFunctionDetails& details) {
  const auto functions = DetailedFunctions(details);
  if (functions.empty()) return {};
  std::string out = "\n## Functions in detail\n";
  for (const auto& [name, detail] : functions) {
    out += "\n### " + std::string(name) + "\n";
    // Looking up by string_view works because the map's comparator is std::less<>.
    auto description = descriptions.find(name);
    const std::vector<std::string> arguments =
        description == descriptions.end() ? std::vector<std::string>()
                                          : ArgumentNamesOf(description->second);
    // Arguments follow the description's order, not the details map's alphabetical order.
    if (!arguments.empty()) out += "\nArguments:\n\n";
    for (const std::string& argument : arguments) {
      auto found = detail->arguments.find(argument);
      // An argument without a detail is skipped here (the check reports it), and a detail naming
      // no argument is never written.
      if (found == detail->arguments.end()) continue;
      const ArgumentDetail& text = found->second;
      out += "- `" + argument + "`: " + text.meaning + "\n";
      if (!text.format.empty()) {
        out += "  - Format: " + text.format + "\n";
        out += "  - Example: `" + text.example + "`\n";
      }
    }
    if (detail->task_type) {
      // For a number that names no task type FindTaskType gives nullptr, and only the number is
      // written.
      const TaskTypeInfo* info = FindTaskType(*detail->task_type);
      out += "\nEnds with task type " + std::to_string(*detail->task_type);
      if (info != nullptr) out += "; " + ErrorAndTypeText(*info);
      out += ".\n";
    }
    if (!detail->results.empty()) {
      // With a task type the members belong to the object App_PopTask later hands out; without one
      // they describe the call's direct answer.
      out += detail->task_type ? "\nIts result object (from `App_PopTask`):\n\n"
                               : "\nIts answer:\n\n";
      for (const NamedText& result : detail->results) {
        out += "- `" + result.name + "`: " + result.text + "\n";
      }
    }
    if (!detail->notes.empty()) out += "\nNotes:\n\n";
    for (const std::string& note : detail->notes) out += "- " + note + "\n";
  }
  return out;
}

}  // namespace

AppFunctionDescriptions ParseAppFunctionDescriptions(std::string_view text,
                                                     std::vector<std::string>& problems) {
  AppFunctionDescriptions descriptions;
  int line_number = 0;
  for (std::string_view line : SplitTrimmed(text, '\n')) {
    ++line_number;
    if (line.empty() || line.front() == '#') continue;
    const std::size_t open = line.find('(');
    const std::size_t close = line.find(')');
    const std::string_view name = line.substr(0, open);
    const std::string_view description =
        close == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(close + 1));
    std::optional<std::vector<std::vector<std::string>>> arguments;
    // Both brackets must be there with "(" first, or `arguments` stays empty and the line is
    // reported; "App_GetExePath(path Missing the bracket." fails here.
    if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
      arguments = ParseArguments(line.substr(open + 1, close - open - 1));
    }
    if (!IsPlainName(name) || !arguments || description.empty()) {
      problems.push_back("line " + std::to_string(line_number) +
                         ": not \"App_Name(argument, ...) What it does.\"");
      continue;
    }
    // The first description of a name is kept and any later one is reported and dropped; App_Close
    // keeps "Closes.".
    auto [entry, added] = descriptions.try_emplace(std::string(name));
    if (!added) {
      problems.push_back(std::string(name) + ": described twice");
      continue;
    }
    entry->second.argument_names = std::move(*arguments);
    entry->second.text = description;
  }
  return descriptions;
}

std::vector<std::string> CheckAppFunctionDescriptions(const AppFunctionDescriptions& descriptions) {
  std::vector<std::string> problems;
  for (const AppFunctionEntry* row : AppRegistrationList()) {
    auto found = descriptions.find(row->name);
    if (found == descriptions.end()) {
      problems.push_back(std::string(row->name) + ": no description");
      continue;
    }
    // Hook rows need a description but no fit of names to kinds, which is why App_SetCategoryData
    // with two names passes.
    if (TakesAnything(*row)) continue;
    const std::vector<std::string_view> forms = SignatureForms(row->signature);
    const std::vector<std::vector<std::string>>& names = found->second.argument_names;
    // Names fit only with as many forms as the signature and, in each form, as many names as
    // kinds; three names against "ssbi" fail.
    bool fits = forms.size() == names.size();
    for (std::size_t f = 0; fits && f < forms.size(); ++f)
      fits = forms[f].size() == names[f].size();
    if (!fits) {
      problems.push_back(std::string(row->name) + ": the argument names do not fit \"" +
                         std::string(row->signature) + "\"");
    }
  }
  // The reverse direction: a described name that FindAppFunction does not know.
  for (const auto& [name, description] : descriptions) {
    if (FindAppFunction(name) == nullptr) problems.push_back(name + ": not a registered name");
  }
  return problems;
}

std::string AppFunctionReferencePart(const AppFunctionDescriptions& descriptions,
                                     const AppFunctionDetails& details) {
  std::string out;
  for (const Section& section : Sections()) {
    out += "\n## ";
    out += section.title;
    out += "\n\n| Function | Arguments | Bad call | Runs | What it does |\n";
    out += "|---|---|---|---|---|\n";
    for (const AppFunctionEntry& row : section.rows) {
      auto found = descriptions.find(row.name);
      // An undescribed row gets an empty description, so its cell shows kinds only and its last
      // column is empty.
      const AppFunctionDescription description =
          found != descriptions.end() ? found->second : AppFunctionDescription{};
      out += "| `";
      out += row.name;
      out += "` | " + Escaped(ArgumentsCell(row, description));
      out += " | " + Escaped(BadCallCell(row));
      out += " | ";
      out += RunsCell(row);
      out += " | " + Escaped(description.text) + " |\n";
    }
  }
  // These sections come after all tables; the task types section is always written, the other two
  // only when they have content.
  out += TaskTypesSection(details);
  out += PlaceholdersSection(details);
  out += DetailsSection(descriptions, details);
  out += "\n";
  return out;
}

std::optional<std::string> GeneratedPartOf(std::string_view document) {
  const std::size_t begin = document.find(kGeneratedPartBegin);
  const std::size_t end = document.find(kGeneratedPartEnd);
  // Only the first occurrence of each marker counts, and the end must not come before the begin.
  if (begin == std::string_view::npos || end == std::string_view::npos || end < begin) {
    return std::nullopt;
  }
  // The part starts after the whole begin line and stops just before the end line; for the test
  // document it is "old tables\n".
  const std::size_t start = begin + kGeneratedPartBegin.size();
  return std::string(document.substr(start, end - start));
}

std::optional<std::string> WithGeneratedPart(std::string_view document,
                                             std::string_view generated) {
  const std::size_t begin = document.find(kGeneratedPartBegin);
  const std::size_t end = document.find(kGeneratedPartEnd);
  if (begin == std::string_view::npos || end == std::string_view::npos || end < begin) {
    return std::nullopt;
  }
  // Keeps everything up to and including the begin line; substr(end) keeps the end line and all
  // after it.
  std::string out(document.substr(0, begin + kGeneratedPartBegin.size()));
  out += generated;
  out += document.substr(end);
  return out;
}

}  // namespace quorvane
