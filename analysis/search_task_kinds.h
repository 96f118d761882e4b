// The factories of the three search kinds: by statement (9), by file (10)
// and the next or previous matching entry (24).
#ifndef VELMORA_ANALYSIS_SEARCH_TASK_KINDS_H_
#define VELMORA_ANALYSIS_SEARCH_TASK_KINDS_H_

namespace quorvane {

class TaskFactories;

void RegisterSearchTaskKinds(TaskFactories& factories);

}  // namespace quorvane

#endif  // VELMORA_ANALYSIS_SEARCH_TASK_KINDS_H_
