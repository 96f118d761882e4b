// The import task kinds. The core knows none of their classes; the bridge
// calls this once per AppCore.
#ifndef VELMORA_IMPORT_IMPORT_TASK_KINDS_H_
#define VELMORA_IMPORT_IMPORT_TASK_KINDS_H_

namespace quorvane {

class TaskFactories;

void RegisterImportTaskKinds(TaskFactories& factories);

}  // namespace quorvane

#endif  // VELMORA_IMPORT_IMPORT_TASK_KINDS_H_
