// The page's synchronous diary functions: connections, queries, entries,
// attachments, settings and the text listing. Each takes the arguments the
// adapter already checked and copied, and calls one operation of the core on
// the context's AppCore; the path names the connection exactly as the page
// spelled it when it opened the diary.
#ifndef VELMORA_BRIDGE_DATABASE_HANDLERS_H_
#define VELMORA_BRIDGE_DATABASE_HANDLERS_H_

#include "bridge/app_call.h"

namespace quorvane {

// Connections.
PageValue AppSQLOpen(AppCall& call);
PageValue AppSQLCreate(AppCall& call);
PageValue AppSQLClose(AppCall& call);
PageValue AppSQLShutdown(AppCall& call);
PageValue AppSQLIsLocked(AppCall& call);
PageValue AppSQLIsRightPassword(AppCall& call);
PageValue AppSQLSetPassword(AppCall& call);
PageValue AppConvertDatabaseTextSpace1_11(AppCall& call);

// Statements and queries.
PageValue AppSQLExeStatement(AppCall& call);
PageValue AppSQLGetData(AppCall& call);
PageValue AppSQLSelect(AppCall& call);
PageValue AppSQLSelectFirstAppear(AppCall& call);
PageValue AppSQLGetCount(AppCall& call);
PageValue AppSQLIsThereCountedData(AppCall& call);
PageValue AppSQLEnumData(AppCall& call);
PageValue AppSQLGetNextDate(AppCall& call);
PageValue AppSQLIsGUIDExists(AppCall& call);

// Entries, attachments, settings, text listing.
PageValue AppSQLWriteArticle(AppCall& call);
PageValue AppSQLDeleteArticle(AppCall& call);
PageValue AppSQLGetExistFileGUIDList(AppCall& call);
PageValue AppSQLSaveAttachToFile(AppCall& call);
PageValue AppSQLSaveState(AppCall& call);
PageValue AppSQLRenameUserName(AppCall& call);
PageValue AppSQLOutputToTextFile(AppCall& call);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_DATABASE_HANDLERS_H_
