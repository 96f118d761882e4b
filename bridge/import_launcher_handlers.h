// The launchers of the import jobs: each hands its copied arguments to one
// launcher of the context's AppCore. They answer undefined.
#ifndef VELMORA_BRIDGE_IMPORT_LAUNCHER_HANDLERS_H_
#define VELMORA_BRIDGE_IMPORT_LAUNCHER_HANDLERS_H_

#include "bridge/app_call.h"

namespace quorvane {

PageValue AppBeginImportAnalysis(AppCall& call);
// Arguments 10 and 11 are read key by key whatever they are (a non-object
// gives no pattern and no appearance).
PageValue AppBeginImportExecute(AppCall& call);
PageValue AppBeginDeleteImport(AppCall& call);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_IMPORT_LAUNCHER_HANDLERS_H_
