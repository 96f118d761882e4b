// The launchers that move entries and stored files between the page and the
// diaries in the background: each hands its copied arguments to one launcher
// of the context's AppCore and answers whether a task is queued or already
// in hand.
#ifndef VELMORA_BRIDGE_ENTRY_LAUNCHER_HANDLERS_H_
#define VELMORA_BRIDGE_ENTRY_LAUNCHER_HANDLERS_H_

#include "bridge/app_call.h"

namespace quorvane {

PageValue AppBeginWriteArticle(AppCall& call);
PageValue AppBeginLoadLog(AppCall& call);
PageValue AppBeginLoadImage(AppCall& call);
PageValue AppBeginSaveAttach(AppCall& call);
// Four arguments load a data file; eight name every text of the task.
PageValue AppBeginLoadTextFile(AppCall& call);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_ENTRY_LAUNCHER_HANDLERS_H_
