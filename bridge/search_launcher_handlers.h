// The launchers of the three searches: by statement, by file and the next or
// previous matching entry. Each hands its copied arguments to one launcher of
// the context's AppCore; the page receives nothing back (undefined).
#ifndef VELMORA_BRIDGE_SEARCH_LAUNCHER_HANDLERS_H_
#define VELMORA_BRIDGE_SEARCH_LAUNCHER_HANDLERS_H_

#include "bridge/app_call.h"

namespace quorvane {

PageValue AppBeginSearch(AppCall& call);
PageValue AppBeginSearchFile(AppCall& call);
PageValue AppBeginSearchWord(AppCall& call);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_SEARCH_LAUNCHER_HANDLERS_H_
