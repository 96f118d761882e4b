// Files: contents, folders, copying, moving, deleting, listing, information.
#include "bridge/app_function_table.h"
#include "bridge/file_content_handlers.h"
#include "bridge/file_system_handlers.h"
#include "bridge/system_info_handlers.h"

namespace quorvane {
namespace {

// Each row joins a name the page can call to the argument signature it accepts, the value a call
// that matches no form returns, and the local handler that serves it. Signature letters name
// argument kinds the way the forwarder encodes them ('s' string, 'i' int, 'b' bool). A '|' splits
// a signature into several forms, and an empty signature takes no arguments. Most rows answer a
// bad call with undefined, but App_GetFileNameByFilePath gives an empty string, and
// App_IsPathOnSSD and App_IsURL give false. App_GetFileBase64 and App_LoadBase64Image share one
// handler, so they behave alike.
constexpr AppFunctionEntry kRows[] = {
    // Loading and saving file contents.
    Local("App_GetFileBase64", "s", BadCall::kUndefined, &GetFileBase64Handler),
    Local("App_GetIconBase64", "s", BadCall::kUndefined, &GetIconBase64Handler),
    Local("App_GetMD5", "s", BadCall::kUndefined, &GetMD5Handler),
    Local("App_LoadBase64Image", "s", BadCall::kUndefined, &GetFileBase64Handler),
    Local("App_LoadCSS", "s", BadCall::kUndefined, &LoadCSSHandler),
    Local("App_LoadIcon", "s", BadCall::kUndefined, &LoadIconHandler),
    Local("App_LoadJson", "s", BadCall::kUndefined, &LoadJsonHandler),
    Local("App_LoadText", "s", BadCall::kUndefined, &LoadTextHandler),
    Local("App_LoadTextBytes", "si", BadCall::kUndefined, &LoadTextBytesHandler),
    Local("App_SaveBase64Image", "ss", BadCall::kUndefined, &SaveBase64ImageHandler),
    Local("App_SaveJson", "sOb", BadCall::kUndefined, &SaveJsonHandler),
    Local("App_SaveText", "ssb", BadCall::kUndefined, &SaveTextHandler),
    Local("App_SaveTextWithEncode", "sssb", BadCall::kUndefined, &SaveTextWithEncodeHandler),
    // Folders, copying, moving, deleting and listing.
    Local("App_CopyFile", "ssb", BadCall::kUndefined, &CopyFileHandler),
    Local("App_CopyFromFileOrArchive", "sssssb", BadCall::kUndefined, &CopyFromFileOrArchiveHandler),
    Local("App_CreateFolder", "s", BadCall::kUndefined, &CreateFolderHandler),
    Local("App_CreateFolderWithLongName", "s", BadCall::kUndefined, &CreateFolderWithLongNameHandler),
    Local("App_DeleteFile", "s|sb", BadCall::kUndefined, &DeleteFileHandler),
    Local("App_DeleteFolderIfEmpty", "s|sb", BadCall::kUndefined, &DeleteFolderIfEmptyHandler),
    Local("App_DeleteRecycleFile", "ssb", BadCall::kUndefined, &DeleteRecycleFileHandler),
    Local("App_EnumFileName", "s", BadCall::kUndefined, &EnumFileNameHandler),
    Local("App_EnumFolderName", "s", BadCall::kUndefined, &EnumFolderNameHandler),
    Local("App_MoveFile", "ss", BadCall::kUndefined, &MoveFileHandler),
    Local("App_MoveFileEx", "ssi", BadCall::kUndefined, &MoveFileExHandler),
    Local("App_RecycleFile", "sssi", BadCall::kUndefined, &RecycleFileHandler),
    // File information and path tests.
    Local("App_GetFileNameByFilePath", "s", BadCall::kEmptyString, &GetFileNameByFilePathHandler),
    Local("App_GetFileSize", "s", BadCall::kUndefined, &GetFileSizeHandler),
    Local("App_GetFileTimeStamp", "s", BadCall::kUndefined, &GetFileTimeStampHandler),
    Local("App_GetUserFolder", "", BadCall::kUndefined, &GetUserFolderHandler),
    Local("App_IsDirectory", "s", BadCall::kUndefined, &IsDirectoryHandler),
    Local("App_IsFileExist", "s", BadCall::kUndefined, &IsFileExistHandler),
    Local("App_IsPathOnSSD", "s", BadCall::kFalse, &IsPathOnSSDHandler),
    Local("App_IsSameDirectory", "ss", BadCall::kUndefined, &IsSameDirectoryHandler),
    Local("App_IsSameFile", "ss", BadCall::kUndefined, &IsSameFileHandler),
    Local("App_IsURL", "s", BadCall::kFalse, &IsURLHandler),
    Local("App_SetMultiSccessDisk", "b", BadCall::kUndefined, &SetMultiSccessDiskHandler),
};

}  // namespace

// The span views a constant array whose storage lasts for the whole program, so callers may keep
// it. Its length follows the rows above, so adding a row needs no separate count.
std::span<const AppFunctionEntry> FileRows() { return kRows; }

}  // namespace quorvane
