// Ending the program with everything it started, read from /proc.
#ifndef VELMORA_COMMON_PROCESS_TREE_H_
#define VELMORA_COMMON_PROCESS_TREE_H_

#include <sys/types.h>

#include <set>

namespace quorvane {

// Adds the ids of every descendant of `pid` to `ids`. An id already in the
// set is not visited again, which ends cycles of reused ids.
void CollectChildProcesses(pid_t pid, std::set<pid_t>* ids);

// Kills every descendant (SIGKILL, highest id first), then ends this process
// with exit code 1.
[[noreturn]] void KillOwnProcessTree();

}  // namespace quorvane

#endif  // VELMORA_COMMON_PROCESS_TREE_H_
