/*
 * Checks that the table and its derived lists agree. The total of 294 registered names is 278
 * table rows plus 7 dispatcher names plus 9 names without handler, so adding a row changes these
 * counts. Signatures may use only known kinds.
 */
#include "bridge/app_function_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace quorvane {
namespace {

TEST(AppFunctionTableTest, EveryNameIsRegisteredOnce) {
  const auto& names = AppRegistrationList();
  EXPECT_EQ(names.size(), 294u);
  std::set<std::string_view> unique;
  for (const AppFunctionEntry* entry : names) {
    EXPECT_TRUE(unique.insert(entry->name).second) << entry->name;
    EXPECT_EQ(entry->name.substr(0, 4), "App_");
    // This only holds when the name index maps each name back to its own entry. A duplicate name
    // would map to the first entry instead.
    EXPECT_EQ(FindAppFunction(entry->name), entry);
  }
  // Lookup is exact: a different case or a trailing space finds nothing.
  EXPECT_EQ(FindAppFunction("app_Close"), nullptr);
  EXPECT_EQ(FindAppFunction("App_Close "), nullptr);
}

TEST(AppFunctionTableTest, RowsAndRoutes) {
  EXPECT_EQ(AppFunctionTable().size(), 278u);
  EXPECT_EQ(AppDispatcherEntries().size(), 7u);
  EXPECT_EQ(AppEntriesWithoutHandler().size(), 9u);
  int forwarded = 0;
  std::set<std::string_view> messages;
  for (const AppFunctionEntry& row : AppFunctionTable()) {
    EXPECT_NE(row.route, Route::kDispatcher);
    EXPECT_NE(row.route, Route::kNone);
    if (row.route != Route::kForwarded) {
      EXPECT_TRUE(row.message.empty()) << row.name;
      continue;
    }
    ++forwarded;
    EXPECT_EQ(row.bad_call, BadCall::kUndefined) << row.name;
    EXPECT_EQ(row.handler, nullptr) << row.name;
    EXPECT_TRUE(messages.insert(row.message).second) << row.message;
    // The only forwarded row whose message is not its name without the "App_" prefix.
    if (row.name == "App_SetShortcutMenu") {
      EXPECT_EQ(row.message, "ShortcutMenu");
    } else {
      EXPECT_EQ(row.message, row.name.substr(4));
    }
  }
  EXPECT_EQ(forwarded, 111);
}

TEST(AppFunctionTableTest, SignaturesUseKnownKinds) {
  for (const AppFunctionEntry* entry : AppRegistrationList()) {
    std::set<std::size_t> counts;
    for (std::string_view form : SignatureForms(entry->signature)) {
      EXPECT_FALSE(form.empty()) << entry->name;
      // AdaptArguments takes the first form whose length equals the argument count. A second form
      // of the same length could therefore never be chosen.
      EXPECT_TRUE(counts.insert(form.size()).second) << entry->name << ": two forms of one count";
      for (char kind : form) EXPECT_NE(std::string_view("siudbaoODL*B").find(kind), std::string_view::npos) << entry->name;
    }
  }
  EXPECT_EQ(SignatureForms("s|sb"), (std::vector<std::string_view>{"s", "sb"}));
  EXPECT_TRUE(SignatureForms("").empty());
}

}  // namespace
}  // namespace quorvane
