/*
 * Parses a plain-text details file about the page's App_ functions into AppFunctionDetails, then
 * checks it against the function table, the argument descriptions, the task types and the
 * placeholders that tasks write. ParseAppFunctionDetails cuts the text into lines and hands each
 * to a Reader. The Reader treats a "[name]" line as the start of a function block or the
 * placeholders block, a line starting with a blank as the continuation of the text last written,
 * and any other line as a field of the current block. Problems are collected as messages instead
 * of stopping the parse or the checks. A task type's result members are learnt by building its
 * result object and reading the member names.
 */
#include "bridge/app_function_details.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "bridge/app_function_table.h"
#include "bridge/reference_text.h"
#include "bridge/task_result_object.h"
#include "core/task_type.h"

namespace quorvane {
namespace {

// A block of this name holds "Name: text" placeholder lines instead of a function's fields.
constexpr std::string_view kPlaceholdersBlock = "placeholders";

// Where a continuation line goes: the text last written.
class Reader {
 public:
  // Both references are written on every line, so the details and the problem list must outlive
  // the reader.
  Reader(AppFunctionDetails& details, std::vector<std::string>& problems)
      : details_(details), problems_(problems) {}

  // The order of tests matters: a leading blank marks a continuation even inside the placeholders
  // block, and a heading needs '[' first and ']' last, which works because the parser has already
  // stripped trailing blanks and '\r'.
  void Line(int number, std::string_view line) {
    if (line.empty() || line.front() == '#') return;
    if (line.front() == ' ') return Continue(number, TrimBlanks(line));
    if (line.front() == '[' && line.back() == ']') return Block(line.substr(1, line.size() - 2));
    if (in_placeholders_) return Placeholder(number, line);
    if (function_ == nullptr) return Problem(number, "a line outside any block");
    FunctionLine(number, line);
  }

 private:
  void Problem(int number, const std::string& what) {
    problems_.push_back("line " + std::to_string(number) + ": " + what);
  }

  // Joins with one blank, so "Starts a task" followed by "  and waits" becomes "Starts a task and
  // waits"; last_ is null after a heading or a task line, so a continuation there is a problem.
  void Continue(int number, std::string_view text) {
    if (last_ == nullptr) return Problem(number, "a continuation with nothing to continue");
    *last_ += ' ';
    *last_ += text;
  }

  // A repeated block name is reported, but try_emplace then returns the existing entry, so the
  // second block's lines add to the first one's details.
  void Block(std::string_view name) {
    last_ = nullptr;
    function_ = nullptr;
    in_placeholders_ = name == kPlaceholdersBlock;
    if (in_placeholders_) return;
    auto [entry, added] = details_.functions.try_emplace(std::string(name));
    if (!added) problems_.push_back(std::string(name) + ": two blocks");
    function_name_ = name;
    function_ = &entry->second;
  }

  // "Name: text" with a plain name; nothing when the line is not of that shape.
  static std::optional<NamedText> NameAndText(std::string_view line) {
    // Splits at the first colon only, so "path: a folder: or file" gives the name "path" and the
    // text "a folder: or file"; both sides are trimmed.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view name = TrimBlanks(line.substr(0, colon));
    const std::string_view text = TrimBlanks(line.substr(colon + 1));
    if (!IsPlainName(name) || text.empty()) return std::nullopt;
    return NamedText{std::string(name), std::string(text)};
  }

  void Placeholder(int number, std::string_view line) {
    std::optional<NamedText> named = NameAndText(line);
    if (!named) return Problem(number, "not \"Name: what it stands for\"");
    details_.placeholders.push_back(std::move(*named));
    // last_ is set again after every push_back, so it never keeps pointing at an element that a
    // vector reallocation has moved.
    last_ = &details_.placeholders.back().text;
  }

  void FunctionLine(int number, std::string_view line) {
    // The key is whatever comes before the first blank: "note:" keeps its colon, and every other
    // key is followed by "NAME: text", as in "argument path: the folder".
    const std::size_t blank = line.find(' ');
    const std::string_view key = line.substr(0, blank);
    const std::string_view rest =
        blank == std::string_view::npos ? std::string_view() : TrimBlanks(line.substr(blank + 1));
    if (key == "task") return Task(number, rest);
    if (key == "note:") {
      if (rest.empty()) return Problem(number, "an empty note");
      function_->notes.emplace_back(rest);
      last_ = &function_->notes.back();
      return;
    }
    std::optional<NamedText> named = NameAndText(rest);
    if (!named) return Problem(number, "not \"" + std::string(key) + " NAME: text\"");
    if (key == "result") {
      for (const NamedText& result : function_->results) {
        // A duplicate result name is reported, but both entries are kept.
        if (result.name == named->name) {
          problems_.push_back(function_name_ + ": result " + named->name + " twice");
        }
      }
      function_->results.push_back(std::move(*named));
      last_ = &function_->results.back().text;
      return;
    }
    // A pointer to member picks which of the argument's three strings this key fills; indexing
    // arguments creates the argument on its first mention.
    std::string ArgumentDetail::*field = nullptr;
    if (key == "argument") field = &ArgumentDetail::meaning;
    if (key == "format") field = &ArgumentDetail::format;
    if (key == "example") field = &ArgumentDetail::example;
    if (field == nullptr) return Problem(number, "unknown line \"" + std::string(key) + "\"");
    std::string& target = function_->arguments[named->name].*field;
    if (!target.empty()) {
      problems_.push_back(function_name_ + ": " + std::string(key) + " " + named->name + " twice");
    }
    // A repeated line is reported above, and its text then replaces the earlier one.
    target = std::move(named->text);
    last_ = &target;
  }

  void Task(int number, std::string_view rest) {
    std::int32_t type = 0;
    // Accepts one to three digits only, so "task 42" gives 42 and the type stays below 1000; the
    // value built from other characters is dropped because digits ends up false.
    bool digits = !rest.empty() && rest.size() < 4;
    for (char c : rest) {
      digits = digits && c >= '0' && c <= '9';
      type = type * 10 + (c - '0');
    }
    if (!digits) return Problem(number, "not \"task NUMBER\"");
    // A second task line is reported and then overrides the first.
    if (function_->task_type) problems_.push_back(function_name_ + ": two task types");
    function_->task_type = type;
    last_ = nullptr;
  }

  AppFunctionDetails& details_;
  std::vector<std::string>& problems_;
  AppFunctionDetail* function_ = nullptr;
  std::string function_name_;
  bool in_placeholders_ = false;
  std::string* last_ = nullptr;
};

std::vector<std::string> MemberNames(const PageValue& object) {
  std::vector<std::string> names;
  for (const auto& [name, value] : object.GetObject()) names.push_back(name);
  return names;
}

bool Contains(const std::vector<std::string>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Appends only names not already present, keeping the order in which they were first seen.
void AddMissing(std::vector<std::string>& list, const std::vector<std::string>& more) {
  for (const std::string& name : more) {
    if (!Contains(list, name)) list.push_back(name);
  }
}

// The rows that start a task, and any other of the page's own "App_Begin"
// names (those sent to the UI process start a window move or a drag).
bool IsLauncher(const AppFunctionEntry& row) {
  return row.route == Route::kTaskLauncher ||
         (row.name.starts_with("App_Begin") && row.route != Route::kForwarded);
}

// Checks both ways: every real argument name needs a meaning, and every described argument must be
// a real name. With no description, the list of names is empty, so each described argument is
// reported as none of its arguments.
void CheckArguments(const std::string& name, const AppFunctionDetail& detail,
                    const std::vector<std::string>& argument_names,
                    std::vector<std::string>& problems) {
  for (const std::string& argument : argument_names) {
    auto found = detail.arguments.find(argument);
    if (found == detail.arguments.end() || found->second.meaning.empty()) {
      problems.push_back(name + ": argument " + argument + " has no meaning");
    }
  }
  for (const auto& [argument, text] : detail.arguments) {
    if (!Contains(argument_names, argument)) {
      problems.push_back(name + ": " + argument + " is none of its arguments");
    }
    // A format and an example must come together: either both are present or neither is.
    if (text.format.empty() != text.example.empty()) {
      problems.push_back(name + ": argument " + argument + " needs both a format and an example");
    }
  }
}

// Expects detail.task_type to be set. Every member that belongs to this type must be described; a
// described result may also be one of the common members, which need no description.
void CheckResults(const std::string& name, const AppFunctionDetail& detail,
                  std::vector<std::string>& problems) {
  const std::string type = std::to_string(*detail.task_type);
  const std::vector<std::string> own = TaskResultMembersOf(*detail.task_type);
  const std::vector<std::string> common = CommonTaskResultMembers();
  for (const std::string& member : own) {
    const bool described = std::any_of(detail.results.begin(), detail.results.end(),
                                       [&](const NamedText& result) { return result.name == member; });
    if (!described) {
      problems.push_back(name + ": result member " + member + " of task type " + type +
                         " is not described");
    }
  }
  for (const NamedText& result : detail.results) {
    if (!Contains(own, result.name) && !Contains(common, result.name)) {
      problems.push_back(name + ": the result of task type " + type + " has no member " +
                         result.name);
    }
  }
}

}  // namespace

AppFunctionDetails ParseAppFunctionDetails(std::string_view text,
                                           std::vector<std::string>& problems) {
  AppFunctionDetails details;
  Reader reader(details, problems);
  int number = 0;
  for (std::size_t begin = 0; begin <= text.size();) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(begin, end - begin);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.remove_suffix(1);
    // A line of only blanks reaches the reader as empty, so it is skipped and not taken as a
    // continuation.
    reader.Line(++number, TrimBlanks(line).empty() ? std::string_view() : line);
    begin = end + 1;
  }
  return details;
}

std::vector<std::string> CheckAppFunctionDetails(const AppFunctionDetails& details,
                                                 const AppFunctionDescriptions& descriptions) {
  std::vector<std::string> problems;
  // First pass: every launcher row in the registration list needs a details block.
  for (const AppFunctionEntry* row : AppRegistrationList()) {
    if (IsLauncher(*row) && !details.functions.contains(row->name)) {
      problems.push_back(std::string(row->name) + ": a task launcher without details");
    }
  }
  std::set<std::int32_t> launched;
  for (const auto& [name, detail] : details.functions) {
    const AppFunctionEntry* row = FindAppFunction(name);
    if (row == nullptr) {
      problems.push_back(name + ": not a registered name");
      continue;
    }
    auto description = descriptions.find(name);
    // The argument names are the union over all forms of the function's description.
    CheckArguments(name, detail,
                   description == descriptions.end() ? std::vector<std::string>()
                                                     : ArgumentNamesOf(description->second),
                   problems);
    // A block with no task type is accepted unless its row is a launcher.
    if (!detail.task_type) {
      if (IsLauncher(*row)) problems.push_back(name + ": no task type");
      continue;
    }
    // An unknown type is reported and left out of both the result check and the set of launched
    // types.
    if (FindTaskType(*detail.task_type) == nullptr) {
      problems.push_back(name + ": " + std::to_string(*detail.task_type) + " is no task type");
      continue;
    }
    launched.insert(*detail.task_type);
    CheckResults(name, detail, problems);
  }
  // Every known task type must be named by at least one function's block.
  for (const TaskTypeInfo& info : AllTaskTypes()) {
    if (!launched.contains(info.type)) {
      problems.push_back("task type " + std::to_string(info.type) + ": no function ends with it");
    }
  }
  return problems;
}

// Names in in_code are the placeholders that the tasks write; each must be described exactly once,
// and each described name must be among them.
std::vector<std::string> CheckPlaceholders(const AppFunctionDetails& details,
                                           const std::set<std::string>& in_code) {
  std::vector<std::string> problems;
  std::set<std::string> described;
  for (const NamedText& placeholder : details.placeholders) {
    if (!described.insert(placeholder.name).second) {
      problems.push_back("${" + placeholder.name + "}: described twice");
    }
    if (!in_code.contains(placeholder.name)) {
      problems.push_back("${" + placeholder.name + "}: written by no task");
    }
  }
  for (const std::string& name : in_code) {
    if (!described.contains(name)) problems.push_back("${" + name + "}: not described");
  }
  return problems;
}

// The members of the object built from a default TaskResult are taken as the members common to
// every type.
std::vector<std::string> CommonTaskResultMembers() {
  return MemberNames(TaskResultObject(TaskResult{}));
}

std::vector<std::string> TaskResultMembersOf(std::int32_t type) {
  const std::vector<std::string> common = CommonTaskResultMembers();
  std::vector<std::string> members;
  // Some kinds give one member or another as the task ran: ask for both.
  for (bool has_json : {true, false}) {
    TaskResult result;
    result.type = type;
    result.hasJson = has_json;
    result.json = std::make_shared<const ValueTree>(ValueTree::array());
    std::vector<std::string> names = MemberNames(TaskResultObject(result));
    // "json" is counted as a member whenever the result has an entry list to hand over.
    if (HasEntryListToHandOver(result)) names.push_back("json");
    for (const std::string& name : names) {
      if (!Contains(common, name) && !Contains(members, name)) members.push_back(name);
    }
  }
  return members;
}

// With forms (path) and (path, mode), this gives path, mode: the union of the names in first-seen
// order.
std::vector<std::string> ArgumentNamesOf(const AppFunctionDescription& description) {
  std::vector<std::string> names;
  for (const std::vector<std::string>& form : description.argument_names) AddMissing(names, form);
  return names;
}

}  // namespace quorvane
