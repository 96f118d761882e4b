// Diary databases: connections, queries, entries, attachments, settings, text export.
#include "bridge/app_function_table.h"

namespace quorvane {
namespace {

constexpr AppFunctionEntry kRows[] = {
    Local("App_ConvertDatabaseTextSpace1_11", "s", BadCall::kUndefined),
    Local("App_SQLClose", "s", BadCall::kFalse),
    Local("App_SQLCreate", "ssabi", BadCall::kFalse),
    Local("App_SQLEnumData", "s", BadCall::kUndefined),
    Local("App_SQLExeStatement", "sab", BadCall::kUndefined),
    Local("App_SQLGetCount", "ss", BadCall::kZero),
    Local("App_SQLGetData", "sa", BadCall::kUndefined),
    Local("App_SQLGetNextDate", "siiisb", BadCall::kUndefined),
    Local("App_SQLIsGUIDExists", "sss", BadCall::kUndefined),
    Local("App_SQLIsLocked", "s", BadCall::kFalse),
    Local("App_SQLIsRightPassword", "ss", BadCall::kFalse),
    Local("App_SQLIsThereCountedData", "ssi", BadCall::kUndefined),
    Local("App_SQLOpen", "ssbi", BadCall::kFalse),
    Local("App_SQLSelect", "ss", BadCall::kUndefined),
    Local("App_SQLSelectFirstAppear", "ss", BadCall::kUndefined),
    // Tested although the original reads both strings blindly: with anything
    // else a re-key would run with an empty password.
    Local("App_SQLSetPassword", "ss", BadCall::kFalse),
    Local("App_SQLShutdown", "", BadCall::kUndefined),
    Local("App_SQLDeleteArticle", "sasb", BadCall::kUndefined),
    Local("App_SQLGetExistFileGUIDList", "sa", BadCall::kUndefined),
    Local("App_SQLOutputToTextFile", "ssssa", BadCall::kFalse),
    Local("App_SQLRenameUserName", "ss", BadCall::kUndefined),
    Local("App_SQLSaveAttachToFile", "sss", BadCall::kFalse),
    Local("App_SQLSaveState", "ss", BadCall::kUndefined),
    Local("App_SQLWriteArticle", "sosaa", BadCall::kFalse),
};

}  // namespace

std::span<const AppFunctionEntry> DatabaseRows() { return kRows; }

}  // namespace quorvane
