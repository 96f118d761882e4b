// The process-wide disk access switch the page sets: whether background
// text-file loads may read several files at once (true, the start value) or
// must read one at a time under the diary's database lock (false).
#ifndef VELMORA_COMMON_DISK_ACCESS_SWITCH_H_
#define VELMORA_COMMON_DISK_ACCESS_SWITCH_H_

namespace quorvane {

bool IsMultiAccessDiskAllowed();
void SetMultiAccessDisk(bool allowed);

}  // namespace quorvane

#endif  // VELMORA_COMMON_DISK_ACCESS_SWITCH_H_
