#include "bridge/app_function_reference.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/app_function_table.h"
#include "tests/main/test_folders.h"

namespace quorvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kRegenerate[] =
    "regenerate it: cmake --build build --target velmora_app_reference && "
    "build/bridge/velmora-app-reference docs/app-function-descriptions.txt docs/app-functions.md";

std::string SourceFile(const std::string& relative_path) {
  std::ifstream in(testing::SourceFolder() + "/" + relative_path, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

AppFunctionDescriptions ShippedDescriptions() {
  std::vector<std::string> problems;
  AppFunctionDescriptions descriptions =
      ParseAppFunctionDescriptions(SourceFile("docs/app-function-descriptions.txt"), problems);
  EXPECT_THAT(problems, IsEmpty());
  return descriptions;
}

// Every name a page finds on its global object, each with one line and
// argument names that fit the table's kinds; nothing described that is not
// registered.
TEST(AppFunctionReferenceTest, EveryRegisteredNameIsDescribedAndFitsItsRow) {
  const AppFunctionDescriptions descriptions = ShippedDescriptions();
  EXPECT_THAT(CheckAppFunctionDescriptions(descriptions), IsEmpty());
  EXPECT_EQ(descriptions.size(), AppRegistrationList().size());
}

TEST(AppFunctionReferenceTest, EveryRegisteredNameHasARowInTheReference) {
  const std::string reference = SourceFile("docs/app-functions.md");
  ASSERT_FALSE(reference.empty());
  for (const AppFunctionEntry* entry : AppRegistrationList()) {
    EXPECT_NE(reference.find("| `" + std::string(entry->name) + "` |"), std::string::npos)
        << entry->name << " is missing from docs/app-functions.md; " << kRegenerate;
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(AppFunctionReferenceTest, TheReferenceTablesAreTheGeneratedOnes) {
  const std::optional<std::string> shipped = GeneratedPartOf(SourceFile("docs/app-functions.md"));
  ASSERT_TRUE(shipped) << "docs/app-functions.md lost the lines around its generated part";
  const std::vector<std::string> have = Lines(*shipped);
  const std::vector<std::string> want = Lines(AppFunctionReferenceTables(ShippedDescriptions()));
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
  EXPECT_THAT(problems, ElementsAre("App_Close: described twice",
                                    "line 8: not \"App_Name(argument, ...) What it does.\""));
  ASSERT_EQ(descriptions.count("App_DeleteFile"), 1u);
  EXPECT_EQ(descriptions.at("App_DeleteFile").argument_names,
            (std::vector<std::vector<std::string>>{{"path"}, {"path", "permanently"}}));
  EXPECT_EQ(descriptions.at("App_DeleteFile").text, "Deletes.");

  const std::vector<std::string> mismatches = CheckAppFunctionDescriptions(descriptions);
  EXPECT_THAT(mismatches,
              ::testing::Contains("App_SQLOpen: the argument names do not fit \"ssbi\""));
  EXPECT_THAT(mismatches, ::testing::Contains("App_NoSuchThing: not a registered name"));
  EXPECT_THAT(mismatches, ::testing::Contains("App_PopTask: no description"));
  for (const std::string& mismatch : mismatches) {
    for (const char* fits : {"App_DeleteFile:", "App_Close:", "App_SetCategoryData:"}) {
      EXPECT_NE(mismatch.rfind(fits, 0), 0u) << mismatch;
    }
  }
}

TEST(AppFunctionReferenceTest, RowsCarryTheTablesKindsAnswersAndRoutes) {
  std::vector<std::string> problems;
  const std::string tables = AppFunctionReferenceTables(ParseAppFunctionDescriptions(
      "App_SQLOpen(path, cipher, create, busyTimeout) Opens | closes.\n"
      "App_DeleteFile(path | path, permanently) Deletes.\n"
      "App_BeginSearch(sources, sql, priority) Searches.\n"
      "App_SetWindowVisible(visible) Shows.\n"
      "App_PopTask() Pops.\n"
      "App_Msg(text, caption) Shows a box.\n"
      "App_CancelSearch() Nothing.\n",
      problems));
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
       }) {
    EXPECT_NE(tables.find(row), std::string::npos) << row;
  }
}

TEST(AppFunctionReferenceTest, TheGeneratedPartIsReplacedBetweenItsLines) {
  const std::string document = std::string("# Title\n\nProse.\n\n") +
                               std::string(kGeneratedPartBegin) + "old tables\n" +
                               std::string(kGeneratedPartEnd) + "After.\n";
  EXPECT_EQ(GeneratedPartOf(document), "old tables\n");
  EXPECT_EQ(WithGeneratedPart(document, "new tables\n"),
            std::string("# Title\n\nProse.\n\n") + std::string(kGeneratedPartBegin) +
                "new tables\n" + std::string(kGeneratedPartEnd) + "After.\n");
  EXPECT_FALSE(GeneratedPartOf("# Title without the lines\n"));
  EXPECT_FALSE(WithGeneratedPart("# Title without the lines\n", "tables"));
}

}  // namespace
}  // namespace quorvane
