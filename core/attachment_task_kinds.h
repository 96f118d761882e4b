// The attachment task kinds: saving a stored file to disk (type 3) and
// loading one for the page (type 6).
#ifndef VELMORA_CORE_ATTACHMENT_TASK_KINDS_H_
#define VELMORA_CORE_ATTACHMENT_TASK_KINDS_H_

namespace quorvane {

class TaskFactories;

// Call once per AppCore: the saves it launches share one line of turns.
void RegisterAttachmentTaskKinds(TaskFactories& factories);

}  // namespace quorvane

#endif  // VELMORA_CORE_ATTACHMENT_TASK_KINDS_H_
