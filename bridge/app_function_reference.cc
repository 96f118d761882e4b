#include "bridge/app_function_reference.h"

#include <span>
#include <utility>

#include "bridge/app_function_table.h"

namespace quorvane {
namespace {

struct Section {
  std::string_view title;
  std::span<const AppFunctionEntry> rows;
};

// The order a page author reads them in: the result of a task before the
// tasks, the diary before the files, the window before its popups.
std::vector<Section> Sections() {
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

bool TakesAnything(const AppFunctionEntry& row) { return row.hook != RowHook::kNone; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t at = text.find(separator);
    parts.push_back(Trim(text.substr(0, at)));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

bool IsNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsName(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsNameCharacter(c)) return false;
  }
  return true;
}

// "a, b | c" into {{a, b}, {c}}; "" into no forms.
std::optional<std::vector<std::vector<std::string>>> ParseArguments(std::string_view text) {
  std::vector<std::vector<std::string>> forms;
  if (Trim(text).empty()) return forms;
  for (std::string_view form : Split(text, '|')) {
    std::vector<std::string>& names = forms.emplace_back();
    for (std::string_view name : Split(form, ',')) {
      if (!IsName(name)) return std::nullopt;
      names.emplace_back(name);
    }
  }
  return forms;
}

std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

std::string ArgumentsCell(const AppFunctionEntry& row, const AppFunctionDescription& description) {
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
  return "?";
}

bool HasWork(const AppFunctionEntry& row) {
  return row.route == Route::kForwarded || row.handler != nullptr;
}

std::string BadCallCell(const AppFunctionEntry& row) {
  if (row.route == Route::kNone) return "undefined, always";
  if (!HasWork(row)) return std::string(BadCallValue(row.bad_call)) + ", always (not built)";
  if (TakesAnything(row) || row.signature.empty()) return "never";
  if (row.route == Route::kForwarded) return "undefined, nothing sent";
  return std::string(BadCallValue(row.bad_call));
}

std::string_view RunsCell(const AppFunctionEntry& row) {
  switch (row.route) {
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

}  // namespace

AppFunctionDescriptions ParseAppFunctionDescriptions(std::string_view text,
                                                     std::vector<std::string>& problems) {
  AppFunctionDescriptions descriptions;
  int line_number = 0;
  for (std::string_view line : Split(text, '\n')) {
    ++line_number;
    if (line.empty() || line.front() == '#') continue;
    const std::size_t open = line.find('(');
    const std::size_t close = line.find(')');
    const std::string_view name = line.substr(0, open);
    const std::string_view description =
        close == std::string_view::npos ? std::string_view() : Trim(line.substr(close + 1));
    std::optional<std::vector<std::vector<std::string>>> arguments;
    if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
      arguments = ParseArguments(line.substr(open + 1, close - open - 1));
    }
    if (!IsName(name) || !arguments || description.empty()) {
      problems.push_back("line " + std::to_string(line_number) +
                         ": not \"App_Name(argument, ...) What it does.\"");
      continue;
    }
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
    if (TakesAnything(*row)) continue;
    const std::vector<std::string_view> forms = SignatureForms(row->signature);
    const std::vector<std::vector<std::string>>& names = found->second.argument_names;
    bool fits = forms.size() == names.size();
    for (std::size_t f = 0; fits && f < forms.size(); ++f)
      fits = forms[f].size() == names[f].size();
    if (!fits) {
      problems.push_back(std::string(row->name) + ": the argument names do not fit \"" +
                         std::string(row->signature) + "\"");
    }
  }
  for (const auto& [name, description] : descriptions) {
    if (FindAppFunction(name) == nullptr) problems.push_back(name + ": not a registered name");
  }
  return problems;
}

std::string AppFunctionReferenceTables(const AppFunctionDescriptions& descriptions) {
  std::string out;
  for (const Section& section : Sections()) {
    out += "\n## ";
    out += section.title;
    out += "\n\n| Function | Arguments | Bad call | Runs | What it does |\n";
    out += "|---|---|---|---|---|\n";
    for (const AppFunctionEntry& row : section.rows) {
      auto found = descriptions.find(row.name);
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
  out += "\n";
  return out;
}

std::optional<std::string> GeneratedPartOf(std::string_view document) {
  const std::size_t begin = document.find(kGeneratedPartBegin);
  const std::size_t end = document.find(kGeneratedPartEnd);
  if (begin == std::string_view::npos || end == std::string_view::npos || end < begin) {
    return std::nullopt;
  }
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
  std::string out(document.substr(0, begin + kGeneratedPartBegin.size()));
  out += generated;
  out += document.substr(end);
  return out;
}

}  // namespace quorvane
