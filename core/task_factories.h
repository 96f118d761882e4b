// The task factories of one AppCore, one per kind. The kind's own code
// registers a factory for its request record; a launcher whose kind has none
// registered answers its failure value.
#ifndef VELMORA_CORE_TASK_FACTORIES_H_
#define VELMORA_CORE_TASK_FACTORIES_H_

#include <any>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>

#include "core/task.h"
#include "core/task_type.h"

namespace quorvane {

class TaskFactories {
 public:
  // Builds the task of one launch. May return null (nothing is launched).
  template <typename Request>
  using Factory = std::function<std::unique_ptr<Task>(Request&& request)>;

  // Installs (or replaces) the factory of Request::kType. Called on the
  // page's thread before the kind is launched.
  template <typename Request>
  void Register(Factory<Request> factory) {
    factories_[Request::kType] = std::move(factory);
  }

  template <typename Request>
  bool Has() const {
    return Find<Request>() != nullptr;
  }

  // The new task, or null when no factory is registered or it built none.
  template <typename Request>
  std::unique_ptr<Task> Make(Request request) const {
    const Factory<Request>* factory = Find<Request>();
    if (factory == nullptr || !*factory) return nullptr;
    return (*factory)(std::move(request));
  }

 private:
  template <typename Request>
  const Factory<Request>* Find() const {
    auto it = factories_.find(Request::kType);
    if (it == factories_.end()) return nullptr;
    return std::any_cast<Factory<Request>>(&it->second);
  }

  std::unordered_map<std::int32_t, std::any> factories_;
};

}  // namespace quorvane

#endif  // VELMORA_CORE_TASK_FACTORIES_H_
