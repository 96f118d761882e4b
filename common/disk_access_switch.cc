/*
 * Keeps the switch in one atomic flag that starts true; the release store pairs with the acquire
 * load across threads.
 */
#include "common/disk_access_switch.h"

#include <atomic>

namespace quorvane {
namespace {

std::atomic<bool> multi_access_disk{true};

}  // namespace

bool IsMultiAccessDiskAllowed() { return multi_access_disk.load(std::memory_order_acquire); }

void SetMultiAccessDisk(bool allowed) {
  multi_access_disk.store(allowed, std::memory_order_release);
}

}  // namespace quorvane
