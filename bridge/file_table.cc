// Files: contents, folders, copying, moving, deleting, listing, information.
#include "bridge/app_function_table.h"
#include "bridge/file_content_handlers.h"

namespace quorvane {
namespace {

constexpr AppFunctionEntry kRows[] = {
    // Loading and saving file contents.
    Local("App_GetFileBase64", "s", BadCall::kUndefined, &GetFileBase64Handler),
    Local("App_GetIconBase64", "s", BadCall::kUndefined),
    Local("App_GetMD5", "s", BadCall::kUndefined, &GetMD5Handler),
    Local("App_LoadBase64Image", "s", BadCall::kUndefined, &GetFileBase64Handler),
    Local("App_LoadCSS", "s", BadCall::kUndefined, &LoadCSSHandler),
    Local("App_LoadIcon", "s", BadCall::kUndefined),
    Local("App_LoadJson", "s", BadCall::kUndefined, &LoadJsonHandler),
    Local("App_LoadText", "s", BadCall::kUndefined, &LoadTextHandler),
    Local("App_LoadTextBytes", "si", BadCall::kUndefined, &LoadTextBytesHandler),
    Local("App_SaveBase64Image", "ss", BadCall::kUndefined, &SaveBase64ImageHandler),
    Local("App_SaveJson", "sob", BadCall::kUndefined, &SaveJsonHandler),
    Local("App_SaveText", "ssb", BadCall::kUndefined, &SaveTextHandler),
    Local("App_SaveTextWithEncode", "sssb", BadCall::kUndefined, &SaveTextWithEncodeHandler),
    // Folders, copying, moving, deleting and listing.
    Local("App_CopyFile", "ssb", BadCall::kUndefined),
    Local("App_CopyFromFileOrArchive", "sssssb", BadCall::kUndefined),
    Local("App_CreateFolder", "s", BadCall::kUndefined),
    Local("App_CreateFolderWithLongName", "s", BadCall::kUndefined),
    Local("App_DeleteFile", "s|sb", BadCall::kUndefined),
    Local("App_DeleteFolderIfEmpty", "s|sb", BadCall::kUndefined),
    Local("App_DeleteRecycleFile", "ssb", BadCall::kUndefined),
    Local("App_EnumFileName", "s", BadCall::kUndefined),
    Local("App_EnumFolderName", "s", BadCall::kUndefined),
    Local("App_MoveFile", "ss", BadCall::kUndefined),
    Local("App_MoveFileEx", "ssi", BadCall::kUndefined),
    Local("App_RecycleFile", "sssi", BadCall::kUndefined),
    // File information and path tests.
    Local("App_GetFileNameByFilePath", "s", BadCall::kEmptyString),
    Local("App_GetFileSize", "s", BadCall::kUndefined),
    Local("App_GetFileTimeStamp", "s", BadCall::kUndefined),
    Local("App_GetUserFolder", "", BadCall::kUndefined),
    Local("App_IsDirectory", "s", BadCall::kUndefined),
    Local("App_IsFileExist", "s", BadCall::kUndefined),
    Local("App_IsPathOnSSD", "s", BadCall::kFalse),
    Local("App_IsSameDirectory", "ss", BadCall::kUndefined),
    Local("App_IsSameFile", "ss", BadCall::kUndefined),
    Local("App_IsURL", "s", BadCall::kFalse),
    Local("App_SetMultiSccessDisk", "b", BadCall::kUndefined),
};

}  // namespace

std::span<const AppFunctionEntry> FileRows() { return kRows; }

}  // namespace quorvane
