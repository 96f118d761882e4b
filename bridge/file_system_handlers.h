// Folders, copying, moving, deleting and listing; file information and path
// tests; the Trash items; icons read from files.
#ifndef VELMORA_BRIDGE_FILE_SYSTEM_HANDLERS_H_
#define VELMORA_BRIDGE_FILE_SYSTEM_HANDLERS_H_

#include "bridge/app_call.h"

namespace quorvane {

// Each handler reads its arguments from the call and answers one PageValue. An empty PageValue
// reaches the page as undefined, as the tests of App_MoveFile show.
PageValue CreateFolderHandler(AppCall& call);
PageValue CreateFolderWithLongNameHandler(AppCall& call);
PageValue CopyFileHandler(AppCall& call);
PageValue CopyFromFileOrArchiveHandler(AppCall& call);
PageValue MoveFileHandler(AppCall& call);
PageValue MoveFileExHandler(AppCall& call);
PageValue DeleteFileHandler(AppCall& call);
PageValue DeleteFolderIfEmptyHandler(AppCall& call);
// The tests show both Trash handlers refusing paths outside the Trash's files folder.
PageValue RecycleFileHandler(AppCall& call);
PageValue DeleteRecycleFileHandler(AppCall& call);
PageValue EnumFileNameHandler(AppCall& call);
PageValue EnumFolderNameHandler(AppCall& call);

PageValue GetFileNameByFilePathHandler(AppCall& call);
PageValue GetFileSizeHandler(AppCall& call);
PageValue GetFileTimeStampHandler(AppCall& call);
PageValue GetUserFolderHandler(AppCall& call);
PageValue IsDirectoryHandler(AppCall& call);
PageValue IsFileExistHandler(AppCall& call);
PageValue IsPathOnSSDHandler(AppCall& call);
PageValue IsSameDirectoryHandler(AppCall& call);
PageValue IsSameFileHandler(AppCall& call);
PageValue IsURLHandler(AppCall& call);
// The name is spelled as the page calls it, App_SetMultiSccessDisk.
PageValue SetMultiSccessDiskHandler(AppCall& call);

PageValue LoadIconHandler(AppCall& call);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_FILE_SYSTEM_HANDLERS_H_
