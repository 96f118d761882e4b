#include "common/process_tree.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace quorvane {
namespace {

// The parent of a process from /proc/<pid>/stat: the field after the state,
// which follows the last ")" (the command name may hold anything).
bool ReadParent(pid_t pid, pid_t* parent) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  FILE* file = std::fopen(path.c_str(), "re");
  if (file == nullptr) return false;
  char buffer[1024];
  const std::size_t size = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  buffer[size] = '\0';
  const std::string text(buffer, size);
  const auto close = text.rfind(')');
  if (close == std::string::npos) return false;
  char state = 0;
  int value = 0;
  if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &value) != 2) return false;
  *parent = value;
  return true;
}

// The children of `pid` in one pass over /proc.
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return children;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long id = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || id <= 0) continue;
    pid_t parent = 0;
    if (ReadParent(static_cast<pid_t>(id), &parent) && parent == pid)
      children.push_back(static_cast<pid_t>(id));
  }
  closedir(proc);
  return children;
}

}  // namespace

void CollectChildProcesses(pid_t pid, std::set<pid_t>* ids) {
  // A work list instead of recursion: each level is a fresh look at /proc.
  std::vector<pid_t> pending{pid};
  while (!pending.empty()) {
    const pid_t parent = pending.back();
    pending.pop_back();
    for (pid_t child : ChildrenOf(parent)) {
      if (ids->insert(child).second) pending.push_back(child);
    }
  }
}

void KillOwnProcessTree() {
  std::set<pid_t> descendants;
  CollectChildProcesses(getpid(), &descendants);
  for (auto it = descendants.rbegin(); it != descendants.rend(); ++it) kill(*it, SIGKILL);
  _exit(1);
}

}  // namespace quorvane
