// The text-analysis kinds of one page context: the task factories of the
// word analyses and searches, and the context's category analyzer. The core
// knows none of their classes; the bridge calls this once per AppCore.
#ifndef VELMORA_ANALYSIS_ANALYSIS_KINDS_H_
#define VELMORA_ANALYSIS_ANALYSIS_KINDS_H_

namespace quorvane {

class AppCore;

void RegisterAnalysisKinds(AppCore& core);

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_ANALYSIS_KINDS_H_
