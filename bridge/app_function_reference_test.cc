/*
 * Holds the shipped documents (descriptions, details and the markdown reference) against the
 * bridge's tables and the source tree, and drives the parsers, checks and table generation on
 * small inline inputs. SourceFile reads a file under testing::SourceFolder(); ShippedDescriptions
 * and ShippedDetails parse the shipped data and fail the test if the parser reports anything.
 * PlaceholdersInCode scans the report-writing folders for "${Name}" so CheckPlaceholders can
 * compare code with the details. The comparison test regenerates the reference part and compares
 * it line by line with the shipped one, and each failure message carries kRegenerate.
 */
#include "bridge/app_function_reference.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/app_function_details.h"
#include "bridge/app_function_table.h"
#include "core/task_type.h"
#include "tests/main/test_folders.h"

namespace quorvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Appended to failure messages about the shipped reference, so whoever sees one can rebuild the
// tool and rewrite docs/app-functions.md.
constexpr char kRegenerate[] =
    "regenerate it: cmake --build build --target velmora_app_reference && "
    "build/bridge/velmora-app-reference docs/app-function-descriptions.txt "
    "docs/app-function-details.txt docs/app-functions.md";

std::string SourceFile(const std::string& relative_path) {
  // A file that cannot be opened reads as empty text rather than failing, which is why the
  // reference test asserts the text is not empty first.
  std::ifstream in(testing::SourceFolder() + "/" + relative_path, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// A shipped data file, read by its parser, which must find nothing amiss.
template <typename Parsed>
Parsed ParseShipped(const std::string& relative_path,
                    Parsed (*parse)(std::string_view, std::vector<std::string>&)) {
  // EXPECT, not ASSERT, so the parsed result is still returned and the checks after it still run
  // even when the shipped file has problems.
  std::vector<std::string> problems;
  Parsed parsed = parse(SourceFile(relative_path), problems);
  EXPECT_THAT(problems, IsEmpty()) << relative_path;
  return parsed;
}

AppFunctionDescriptions ShippedDescriptions() {
  return ParseShipped("docs/app-function-descriptions.txt", &ParseAppFunctionDescriptions);
}

AppFunctionDetails ShippedDetails() {
  return ParseShipped("docs/app-function-details.txt", &ParseAppFunctionDetails);
}

// The names of the placeholders "${Name}" the tasks write into their reports.
std::set<std::string> PlaceholdersInCode() {
  namespace fs = std::filesystem;
  // Only letters between the braces are taken; a name with digits or underscores would not be
  // collected.
  const std::regex placeholder(R"(\$\{([A-Za-z]+)\})");
  std::set<std::string> names;
  // Only the folders whose code writes task reports are searched.
  for (const char* folder : {"core", "import", "export", "analysis"}) {
    for (const fs::directory_entry& entry :
         fs::recursive_directory_iterator(testing::SourceFolder() + "/" + folder)) {
      const std::string name = entry.path().filename().string();
      // Test sources are skipped so placeholders written only by tests do not count as written by
      // the tasks; only .cc and .h files are read.
      if (!entry.is_regular_file() || name.ends_with("_test.cc") || name.ends_with("_test.h") ||
          !(name.ends_with(".cc") || name.ends_with(".h"))) {
        continue;
      }
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream contents;
      contents << in.rdbuf();
      const std::string text = contents.str();
      for (std::sregex_iterator match(text.begin(), text.end(), placeholder), end; match != end;
           ++match) {
        // A set, so a placeholder written in many places counts once.
        names.insert((*match)[1].str());
      }
    }
  }
  return names;
}

// Every name a page finds on its global object, each with one line and
// argument names that fit the table's kinds; nothing described that is not
// registered.
TEST(AppFunctionReferenceTest, EveryRegisteredNameIsDescribedAndFitsItsRow) {
  const AppFunctionDescriptions descriptions = ShippedDescriptions();
  EXPECT_THAT(CheckAppFunctionDescriptions(descriptions), IsEmpty());
  // With the check empty, equal sizes also catch a name that appears twice in the registration
  // list, since the map can hold it only once.
  EXPECT_EQ(descriptions.size(), AppRegistrationList().size());
}

// Every task launcher with its task type, the meaning of every argument and
// the members its result really has; every task type with a launcher.
TEST(AppFunctionReferenceTest, EveryLauncherHasItsDetails) {
  EXPECT_THAT(CheckAppFunctionDetails(ShippedDetails(), ShippedDescriptions()), IsEmpty());
}

TEST(AppFunctionReferenceTest, EveryPlaceholderOfTheReportsIsDescribed) {
  const std::set<std::string> in_code = PlaceholdersInCode();
  // Makes sure the scan really reached the report code before comparing, so a wrong folder gives a
  // plain failure here.
  EXPECT_TRUE(in_code.contains("Succeed") && in_code.contains("Exporting"));
  EXPECT_THAT(CheckPlaceholders(ShippedDetails(), in_code), IsEmpty());
}

TEST(AppFunctionReferenceTest, EveryRegisteredNameHasARowInTheReference) {
  const std::string reference = SourceFile("docs/app-functions.md");
  ASSERT_FALSE(reference.empty());
  for (const AppFunctionEntry* entry : AppRegistrationList()) {
    // Looks for the exact first cell "| `Name` |" of a table row, not just the name somewhere in
    // the text.
    EXPECT_NE(reference.find("| `" + std::string(entry->name) + "` |"), std::string::npos)
        << entry->name << " is missing from docs/app-functions.md; " << kRegenerate;
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops each newline, and a text ending in "\n" gives no empty last line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(AppFunctionReferenceTest, TheReferenceTablesAreTheGeneratedOnes) {
  const std::optional<std::string> shipped = GeneratedPartOf(SourceFile("docs/app-functions.md"));
  ASSERT_TRUE(shipped) << "docs/app-functions.md lost the lines around its generated part";
  const std::vector<std::string> have = Lines(*shipped);
  const std::vector<std::string> want =
      Lines(AppFunctionReferencePart(ShippedDescriptions(), ShippedDetails()));
  // Runs to the longer length, writing "(none)" for a missing line; ASSERT stops at the first
  // difference so a shift in the tables gives one message, not hundreds.
  for (std::size_t i = 0; i < std::max(have.size(), want.size()); ++i) {
    const std::string shipped_line = i < have.size() ? have[i] : "(none)";
    const std::string generated_line = i < want.size() ? want[i] : "(none)";
    ASSERT_EQ(shipped_line, generated_line)
        << "generated line " << i + 1 << " differs; " << kRegenerate;
  }
}

// What the checks catch, on small descriptions of real rows.
TEST(AppFunctionReferenceTest, ParsingAndCheckingReportWhatDoesNotFit) {
  std::vector<std::string> problems;
  // The seventh line describes App_Close a second time and the eighth lacks ")", so those are the
  // only parse problems; App_NoSuchThing parses fine and is left to the check.
  const AppFunctionDescriptions descriptions = ParseAppFunctionDescriptions(
      "# a comment\n"
      "\n"
      "App_SQLOpen(path, cipher, create) Opens.\n"
      "App_DeleteFile(path | path, permanently) Deletes.\n"
      "App_NoSuchThing() Nothing.\n"
      "App_Close() Closes.\n"
      "App_Close() Again.\n"
      "App_GetExePath(path Missing the bracket.\n"
      "App_SetCategoryData(first, second) Takes anything.\n",
      problems);
  // Problems come in line order, the duplicate before the malformed line.
  EXPECT_THAT(problems, ElementsAre("App_Close: described twice",
                                    "line 8: not \"App_Name(argument, ...) What it does.\""));
  ASSERT_EQ(descriptions.count("App_DeleteFile"), 1u);
  // The "|" splits the names into two forms: one name, then two.
  EXPECT_EQ(descriptions.at("App_DeleteFile").argument_names,
            (std::vector<std::vector<std::string>>{{"path"}, {"path", "permanently"}}));
  EXPECT_EQ(descriptions.at("App_DeleteFile").text, "Deletes.");

  // App_SQLOpen gives three names against the four kinds of "ssbi", and App_PopTask is registered
  // but has no line here.
  const std::vector<std::string> mismatches = CheckAppFunctionDescriptions(descriptions);
  EXPECT_THAT(mismatches,
              ::testing::Contains("App_SQLOpen: the argument names do not fit \"ssbi\""));
  EXPECT_THAT(mismatches, ::testing::Contains("App_NoSuchThing: not a registered name"));
  EXPECT_THAT(mismatches, ::testing::Contains("App_PopTask: no description"));
  for (const std::string& mismatch : mismatches) {
    for (const char* fits : {"App_DeleteFile:", "App_Close:", "App_SetCategoryData:"}) {
      // rfind(prefix, 0) == 0 means the problem starts with that name; these three must raise
      // nothing: App_DeleteFile and App_Close fit their forms, and App_SetCategoryData takes
      // anything.
      EXPECT_NE(mismatch.rfind(fits, 0), 0u) << mismatch;
    }
  }
}

TEST(AppFunctionReferenceTest, RowsCarryTheTablesKindsAnswersAndRoutes) {
  std::vector<std::string> problems;
  // The details are empty, so only the tables matter here; the "|" in App_SQLOpen's text must come
  // out escaped.
  const std::string tables = AppFunctionReferencePart(
      ParseAppFunctionDescriptions("App_SQLOpen(path, cipher, create, busyTimeout) Opens | closes.\n"
                                   "App_DeleteFile(path | path, permanently) Deletes.\n"
                                   "App_BeginSearch(sources, sql, priority) Searches.\n"
                                   "App_SetWindowVisible(visible) Shows.\n"
                                   "App_PopTask() Pops.\n"
                                   "App_Msg(text, caption) Shows a box.\n"
                                   "App_CancelSearch() Nothing.\n"
                                   "App_SQLDeleteArticle(path, entries, tag, priority) Deletes.\n",
                                   problems),
      AppFunctionDetails{});
  // Each row tests one case of the cells: a direct call answering false, two forms, a task
  // launcher, a forwarded call answering undefined, a call without arguments, a forwarded row that
  // takes anything, and an unbuilt row that runs nowhere.
  for (const char* row : {
           "| `App_SQLOpen` | path: string, cipher: string, create: bool, busyTimeout: int | false "
           "| "
           "at once | Opens \\| closes. |\n",
           "| `App_DeleteFile` | path: string; or path: string, permanently: bool | undefined | "
           "at once | Deletes. |\n",
           "| `App_BeginSearch` | sources: array of {file, cipher, userName}, sql: string, "
           "priority: bool | undefined | as a task | Searches. |\n",
           "| `App_SetWindowVisible` | visible: bool | undefined, nothing sent | in the UI process "
           "| "
           "Shows. |\n",
           "| `App_PopTask` | none | never | at once | Pops. |\n",
           "| `App_Msg` | text: any, caption: any | never | in the UI process | Shows a box. |\n",
           "| `App_CancelSearch` | none | undefined, always | not at all | Nothing. |\n",
           // Named like the queries, but a task.
           "| `App_SQLDeleteArticle` | path: string, entries: array, tag: string, priority: bool "
           "| undefined | as a task | Deletes. |\n",
       }) {
    EXPECT_NE(tables.find(row), std::string::npos) << row;
  }
}

// What the checks of the details catch, each case on a small file over real
// rows and their real task types and results.
TEST(AppFunctionReferenceTest, CheckingTheDetailsReportsWhatDoesNotFit) {
  std::vector<std::string> problems;
  const AppFunctionDescriptions descriptions = ParseAppFunctionDescriptions(
      "App_BeginSearch(sources, sql, priority) Searches.\n"
      "App_BeginExport(path, folder, format, from, to, anyWords, noWords, oneFile, priority) "
      "Exports.\n"
      "App_SQLEnumData(path) Days.\n",
      problems);
  ASSERT_THAT(problems, IsEmpty());
  // Each block sets up one case: App_BeginSearch has an argument that is not one, a format without
  // an example, a member search results lack and one they have that is undescribed;
  // App_BeginExport has a number that is no task type and no argument meanings; App_SQLEnumData is
  // complete without a task.
  const AppFunctionDetails details = ParseAppFunctionDetails(
      "[App_BeginSearch]\n"
      "task 9\n"
      "argument sources: Diaries.\n"
      "argument sql: A statement\n"
      "  over several lines.\n"
      "format sql: SQL.\n"
      "argument priority: Queue.\n"
      "argument nothing: Not an argument.\n"
      "result searchResult: Hits.\n"
      "result rowCount: Days.\n"
      "result json: Not a member of a search.\n"
      "[App_BeginExport]\n"
      "task 99\n"
      "[App_SQLEnumData]\n"
      "argument path: The diary.\n"
      "note: No task.\n"
      "[App_NoSuchThing]\n"
      "[placeholders]\n"
      "Succeed: Written.\n"
      "Gone: Written by nobody.\n",
      problems);
  ASSERT_THAT(problems, IsEmpty());
  // The indented continuation line is joined to the line before it with one space.
  EXPECT_EQ(details.functions.at("App_BeginSearch").arguments.at("sql").meaning,
            "A statement over several lines.");
  const std::vector<std::string> found = CheckAppFunctionDetails(details, descriptions);
  // Also expects the launchers absent from this small file, App_BeginLoadLog and
  // App_SQLDeleteArticle, and task type 23, which no function here ends with.
  for (const char* expected : {
           "App_BeginSearch: nothing is none of its arguments",
           "App_BeginSearch: argument sql needs both a format and an example",
           "App_BeginSearch: result member elapsedTime of task type 9 is not described",
           "App_BeginSearch: the result of task type 9 has no member json",
           "App_BeginExport: argument folder has no meaning",
           "App_BeginExport: 99 is no task type",
           "App_NoSuchThing: not a registered name",
           "App_BeginLoadLog: a task launcher without details",
           "App_SQLDeleteArticle: a task launcher without details",
           "task type 23: no function ends with it",
       }) {
    EXPECT_THAT(found, ::testing::Contains(expected));
  }
  // Complete parts raise nothing: App_SQLEnumData, the two described search members, and task type
  // 9, which App_BeginSearch starts.
  for (const std::string& problem : found) {
    EXPECT_NE(problem.rfind("App_SQLEnumData", 0), 0u) << problem;
    EXPECT_EQ(problem.find("member searchResult"), std::string::npos) << problem;
    EXPECT_EQ(problem.find("member rowCount"), std::string::npos) << problem;
    EXPECT_NE(problem, "task type 9: no function ends with it");
  }
  // Reported both ways: a described placeholder missing from the code and one in the code that is
  // not described.
  EXPECT_THAT(CheckPlaceholders(details, {"Succeed", "Fail"}),
              ::testing::UnorderedElementsAre("${Gone}: written by no task",
                                              "${Fail}: not described"));

  // Each malformed input gives exactly one problem: text outside any block, a task that is not a
  // number, an argument without a name, an unknown keyword, a continuation with nothing before it
  // and a placeholder without a colon.
  for (const char* wrong : {"outside\n", "[App_BeginSearch]\ntask nine\n",
                            "[App_BeginSearch]\nargument: no name\n",
                            "[App_BeginSearch]\nremark x: unknown\n", "  continues nothing\n",
                            "[placeholders]\nno colon\n"}) {
    std::vector<std::string> wrong_problems;
    ParseAppFunctionDetails(wrong, wrong_problems);
    EXPECT_EQ(wrong_problems.size(), 1u) << wrong;
  }
  std::vector<std::string> twice;
  ParseAppFunctionDetails("[App_BeginSearch]\ntask 9\ntask 9\n[App_BeginSearch]\n", twice);
  // The duplicate task line is reported when it is read, before the second block that opens later.
  EXPECT_THAT(twice, ElementsAre("App_BeginSearch: two task types", "App_BeginSearch: two blocks"));
}

// The members the checks hold the details to are those of the real result
// objects.
TEST(AppFunctionReferenceTest, ResultMembersComeFromTheResultObjects) {
  // The common members in the order of the result object, matching the names given in the task
  // types section's prose.
  EXPECT_THAT(CommonTaskResultMembers(),
              ElementsAre("type", "filepath", "loadAs", "tag", "error"));
  EXPECT_THAT(TaskResultMembersOf(kTaskTypeSearch),
              ElementsAre("searchResult", "rowCount", "elapsedTime"));
  EXPECT_THAT(TaskResultMembersOf(kTaskTypeLoadTextFile), ElementsAre("json", "text"));
  EXPECT_THAT(TaskResultMembersOf(kTaskTypeLoadLog), ElementsAre("year", "month", "day", "json"));
  // Deleting an article gives back only the common members.
  EXPECT_THAT(TaskResultMembersOf(kTaskTypeDeleteArticle), IsEmpty());
}

TEST(AppFunctionReferenceTest, TheGeneratedPartIsReplacedBetweenItsLines) {
  const std::string document = std::string("# Title\n\nProse.\n\n") +
                               std::string(kGeneratedPartBegin) + "old tables\n" +
                               std::string(kGeneratedPartEnd) + "After.\n";
  EXPECT_EQ(GeneratedPartOf(document), "old tables\n");
  // Only the text between the markers changes; the prose before them, both markers and the text
  // after them stay.
  EXPECT_EQ(WithGeneratedPart(document, "new tables\n"),
            std::string("# Title\n\nProse.\n\n") + std::string(kGeneratedPartBegin) +
                "new tables\n" + std::string(kGeneratedPartEnd) + "After.\n");
  // Without the markers both functions give nothing rather than guessing where the part would be.
  EXPECT_FALSE(GeneratedPartOf("# Title without the lines\n"));
  EXPECT_FALSE(WithGeneratedPart("# Title without the lines\n", "tables"));
}

}  // namespace
}  // namespace quorvane
