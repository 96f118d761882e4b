// Entry HTML and calendar functions: plain text, the popup markup (whole or
// in time slices over a remembered text) and the context's calendar
// vocabulary.
#ifndef VELMORA_BRIDGE_ENTRY_HTML_HANDLERS_H_
#define VELMORA_BRIDGE_ENTRY_HTML_HANDLERS_H_

#include "bridge/app_call.h"

namespace quorvane {

PageValue GetPlainTextHandler(AppCall& call);
PageValue ReplaceHTMLHandler(AppCall& call);
PageValue ReplaceWordHandler(AppCall& call);
PageValue RememberReplaceHTML3Handler(AppCall& call);
PageValue ReplaceHTML3Handler(AppCall& call);
PageValue ReleaseReplaceHTML3Handler(AppCall& call);
PageValue SetAnniversaryHandler(AppCall& call);
PageValue SetDateRelativeHandler(AppCall& call);

}  // namespace quorvane

#endif  // VELMORA_BRIDGE_ENTRY_HTML_HANDLERS_H_
