// The export and utility-job kinds. The core knows none of their classes;
// the bridge calls this once per AppCore.
#ifndef VELMORA_EXPORT_EXPORT_TASK_KINDS_H_
#define VELMORA_EXPORT_EXPORT_TASK_KINDS_H_

namespace quorvane {

class TaskFactories;

void RegisterExportTaskKinds(TaskFactories& factories);

}  // namespace quorvane

#endif  // VELMORA_EXPORT_EXPORT_TASK_KINDS_H_
