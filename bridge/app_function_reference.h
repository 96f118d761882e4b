// The page author's reference of the App_ functions (docs/app-functions.md).
//
// Its tables are made from the bridge's own: every registered name with its
// argument kinds, its answer to a bad call and where it runs. What only a
// person can say (argument names and one line on what the function does) is
// kept as data in docs/app-function-descriptions.txt, what each argument
// means and what a task gives back in docs/app-function-details.txt (see
// app_function_details.h), both checked against the tables, so the
// reference cannot drift from what the page is given.
#ifndef VELMORA_BRIDGE_APP_FUNCTION_REFERENCE_H_
#define VELMORA_BRIDGE_APP_FUNCTION_REFERENCE_H_

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

struct AppFunctionDescription {
  // One list of names per argument form, in the order of the row's forms.
  std::vector<std::vector<std::string>> argument_names;
  std::string text;
};

using AppFunctionDescriptions = std::map<std::string, AppFunctionDescription, std::less<>>;

// Reads lines "App_Name(argument, ... | argument, ...) What it does.";
// blank lines and lines starting with "#" are skipped. A line of another
// shape, or a name described twice, is added to `problems`.
AppFunctionDescriptions ParseAppFunctionDescriptions(std::string_view text,
                                                     std::vector<std::string>& problems);

// What does not fit between the tables and the descriptions: a registered
// name without a description, a description of a name nobody registers,
// argument names that do not match the row's forms. Empty when all fit.
std::vector<std::string> CheckAppFunctionDescriptions(const AppFunctionDescriptions& descriptions);

struct AppFunctionDetails;

// The generated part of the reference: one section per family of functions,
// one table row per registered name; then the task types, the report
// placeholders and the details of the functions that have them.
std::string AppFunctionReferencePart(const AppFunctionDescriptions& descriptions,
                                     const AppFunctionDetails& details);

// The lines that enclose the generated part in the reference.
inline constexpr std::string_view kGeneratedPartBegin =
    "<!-- Generated from the bridge's tables by velmora-app-reference: do not edit by hand. -->\n";
inline constexpr std::string_view kGeneratedPartEnd = "<!-- End of the generated part. -->\n";

// The generated part of a reference document (between the two lines), or
// nothing when the document lacks them.
std::optional<std::string> GeneratedPartOf(std::string_view document);

// The document with its generated part replaced, or nothing when it lacks
// the enclosing lines.
std::optional<std::string> WithGeneratedPart(std::string_view document, std::string_view generated);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_APP_FUNCTION_REFERENCE_H_
