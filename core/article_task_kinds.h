// The entry task kinds: writing (type 2), loading a day (type 5) and
// deleting (type 8).
#ifndef VELMORA_CORE_ARTICLE_TASK_KINDS_H_
#define VELMORA_CORE_ARTICLE_TASK_KINDS_H_

namespace quorvane {

class TaskFactories;

void RegisterArticleTaskKinds(TaskFactories& factories);

}  // namespace quorvane

#endif  // VELMORA_CORE_ARTICLE_TASK_KINDS_H_
