// Makes writes fail half-way for real: the work runs in a child process
// whose files may not grow beyond a limit (RLIMIT_FSIZE), so that a write
// past it fails with EFBIG after the bytes below it were written. For tests.
#ifndef VELMORA_COMMON_FILE_SIZE_LIMIT_FOR_TEST_H_
#define VELMORA_COMMON_FILE_SIZE_LIMIT_FOR_TEST_H_

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace quorvane {

// Runs `work` in a child limited to `limit` bytes per file and returns what
// it returned (0-255), or -1 when the child did not end normally.
inline int RunWithFileSizeLimit(rlim_t limit, const std::function<int()>& work) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit bound = {limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &bound) != 0) ::_exit(255);
    ::_exit(work() & 0xFF);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace quorvane

#endif  // VELMORA_COMMON_FILE_SIZE_LIMIT_FOR_TEST_H_
