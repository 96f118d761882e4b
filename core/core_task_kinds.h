// The task kinds of the core itself (entry and attachment tasks), registered
// in every AppCore when it is built.
#ifndef VELMORA_CORE_CORE_TASK_KINDS_H_
#define VELMORA_CORE_CORE_TASK_KINDS_H_

namespace quorvane {

class TaskFactories;

void RegisterCoreTaskKinds(TaskFactories& factories);

}  // namespace quorvane

#endif  // VELMORA_CORE_CORE_TASK_KINDS_H_
