// Diary databases: connections, queries, entries, attachments, settings, text export.
#include "bridge/app_function_table.h"
#include "bridge/database_handlers.h"

namespace quorvane {
namespace {

constexpr AppFunctionEntry kRows[] = {
    Local("App_ConvertDatabaseTextSpace1_11", "s", BadCall::kUndefined,
          &AppConvertDatabaseTextSpace1_11),
    Local("App_SQLClose", "s", BadCall::kFalse, &AppSQLClose),
    Local("App_SQLCreate", "ssabi", BadCall::kFalse, &AppSQLCreate),
    Local("App_SQLEnumData", "s", BadCall::kUndefined, &AppSQLEnumData),
    Local("App_SQLExeStatement", "sab", BadCall::kUndefined, &AppSQLExeStatement),
    Local("App_SQLGetCount", "ss", BadCall::kZero, &AppSQLGetCount),
    Local("App_SQLGetData", "sa", BadCall::kUndefined, &AppSQLGetData),
    Local("App_SQLGetNextDate", "siiisb", BadCall::kUndefined, &AppSQLGetNextDate),
    Local("App_SQLIsGUIDExists", "sss", BadCall::kUndefined, &AppSQLIsGUIDExists),
    Local("App_SQLIsLocked", "s", BadCall::kFalse, &AppSQLIsLocked),
    Local("App_SQLIsRightPassword", "ss", BadCall::kFalse, &AppSQLIsRightPassword),
    Local("App_SQLIsThereCountedData", "ssi", BadCall::kUndefined, &AppSQLIsThereCountedData),
    Local("App_SQLOpen", "ssbi", BadCall::kFalse, &AppSQLOpen),
    Local("App_SQLSelect", "ss", BadCall::kUndefined, &AppSQLSelect),
    Local("App_SQLSelectFirstAppear", "ss", BadCall::kUndefined, &AppSQLSelectFirstAppear),
    // Tested although the original reads both strings blindly: with anything
    // else a re-key would run with an empty password.
    Local("App_SQLSetPassword", "ss", BadCall::kFalse, &AppSQLSetPassword),
    Local("App_SQLShutdown", "", BadCall::kUndefined, &AppSQLShutdown),
    // Its name says SQL, but it queues a task (type 8) like the launchers.
    Launcher("App_SQLDeleteArticle", "sasb", BadCall::kUndefined, &AppSQLDeleteArticle),
    Local("App_SQLGetExistFileGUIDList", "sa", BadCall::kUndefined, &AppSQLGetExistFileGUIDList),
    Local("App_SQLOutputToTextFile", "ssssa", BadCall::kFalse, &AppSQLOutputToTextFile),
    Local("App_SQLRenameUserName", "ss", BadCall::kUndefined, &AppSQLRenameUserName),
    Local("App_SQLSaveAttachToFile", "sss", BadCall::kFalse, &AppSQLSaveAttachToFile),
    Local("App_SQLSaveState", "ss", BadCall::kUndefined, &AppSQLSaveState),
    Local("App_SQLWriteArticle", "sosaa", BadCall::kFalse, &AppSQLWriteArticle),
};

}  // namespace

std::span<const AppFunctionEntry> DatabaseRows() { return kRows; }

}  // namespace quorvane
