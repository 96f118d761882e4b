// What the reference says of a function beyond its table row
// (docs/app-function-details.txt): what each argument means, the format of
// the formatted ones with an example, the task type a launcher ends with,
// the members of its result, and notes; and what the ${...} placeholders of
// the task reports stand for.
//
// The file is a list of blocks. "[App_Name]" opens a function's block,
// "[placeholders]" the block of placeholders. In a function's block:
//   task 23
//   argument NAME: what it means
//   format NAME: how the text is written
//   example NAME: one such text
//   result MEMBER: what the member of the result object holds
//   note: anything else
// In the placeholders' block, "Name: what it stands for". A line starting
// with blanks continues the line before it; lines starting with "#" and
// blank lines are skipped.
//
// The checks hold the data against the code: every task launcher has a
// block with its task type, every argument of a described function its
// meaning, every task type a launcher, and the result members are those
// App_PopTask really gives for that task type.
#ifndef VELMORA_BRIDGE_APP_FUNCTION_DETAILS_H_
#define VELMORA_BRIDGE_APP_FUNCTION_DETAILS_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/app_function_reference.h"

namespace quorvane {

struct ArgumentDetail {
  std::string meaning;
  std::string format;   // empty for an argument that is no formatted text
  std::string example;  // given exactly when `format` is
};

struct NamedText {
  std::string name;
  std::string text;
};

struct AppFunctionDetail {
  std::optional<std::int32_t> task_type;
  std::map<std::string, ArgumentDetail, std::less<>> arguments;
  std::vector<NamedText> results;  // in the file's order
  std::vector<std::string> notes;
};

struct AppFunctionDetails {
  std::map<std::string, AppFunctionDetail, std::less<>> functions;
  std::vector<NamedText> placeholders;  // names without "${" and "}"
};

// Lines of another shape, and a block or line given twice, are added to
// `problems`.
AppFunctionDetails ParseAppFunctionDetails(std::string_view text,
                                           std::vector<std::string>& problems);

// What does not fit between the details, the descriptions and the code:
// a task launcher without its block or task type, a number that names no
// task type, a task type no launcher ends with, an argument without its
// meaning or not among the function's argument names, a format without an
// example, a result member the task's result lacks or one it has that is
// not described. Empty when all fit.
std::vector<std::string> CheckAppFunctionDetails(const AppFunctionDetails& details,
                                                 const AppFunctionDescriptions& descriptions);

// The placeholders the code writes (`in_code`, names without "${" and "}")
// that are not described, and the described ones it never writes.
std::vector<std::string> CheckPlaceholders(const AppFunctionDetails& details,
                                           const std::set<std::string>& in_code);

// The members every result object of App_PopTask has.
std::vector<std::string> CommonTaskResultMembers();

// The members a result of `type` has beyond the common ones (for a day's
// entries, the list handed over as "json" included), in the object's order.
std::vector<std::string> TaskResultMembersOf(std::int32_t type);

// Every argument name of the description's forms, each once, in order.
std::vector<std::string> ArgumentNamesOf(const AppFunctionDescription& description);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_APP_FUNCTION_DETAILS_H_
