// Ending the program's own process tree, on a real forked tree: a child
// with children and a grandchild kills them all and ends with code 1.
#include "common/process_tree.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <vector>

namespace quorvane {
namespace {

// A child that sleeps until killed; `grandchildren` more below it.
pid_t SpawnSleeper(int grandchildren, int report_fd) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  for (int i = 0; i < grandchildren; ++i) SpawnSleeper(0, report_fd);
  const pid_t self = getpid();
  if (write(report_fd, &self, sizeof self) != sizeof self) _exit(3);
  for (;;) pause();
}

TEST(ProcessTreeTest, CollectsEveryDescendant) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  std::vector<pid_t> started = {SpawnSleeper(2, pipe_fds[1]), SpawnSleeper(0, pipe_fds[1])};
  std::set<pid_t> expected;
  for (int i = 0; i < 4; ++i) {
    pid_t pid = 0;
    ASSERT_EQ(read(pipe_fds[0], &pid, sizeof pid), static_cast<ssize_t>(sizeof pid));
    expected.insert(pid);
  }
  std::set<pid_t> found;
  CollectChildProcesses(getpid(), &found);
  for (pid_t pid : expected) EXPECT_EQ(found.count(pid), 1u) << pid;
  // Ids already in the set are not walked again.
  std::set<pid_t> seeded = {started[0]};
  CollectChildProcesses(getpid(), &seeded);
  EXPECT_EQ(seeded.size(), found.size() - 2);

  for (pid_t pid : found) kill(pid, SIGKILL);
  for (pid_t pid : started) waitpid(pid, nullptr, 0);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

TEST(ProcessTreeTest, KillsTheTreeThenExitsOne) {
  // Orphaned grandchildren come back to this process, which can then see
  // how they ended.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t killer = fork();
  if (killer == 0) {
    SpawnSleeper(2, pipe_fds[1]);
    SpawnSleeper(1, pipe_fds[1]);
    // Five descendants: wait until all are there, then end everything.
    for (int i = 0; i < 5; ++i) {
      pid_t pid = 0;
      if (read(pipe_fds[0], &pid, sizeof pid) != sizeof pid) _exit(4);
    }
    KillOwnProcessTree();
  }
  int status = 0;
  ASSERT_EQ(waitpid(killer, &status, 0), killer);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // Every descendant was killed, none left running.
  int reaped = 0;
  for (;;) {
    int child_status = 0;
    const pid_t pid = waitpid(-1, &child_status, 0);
    if (pid < 0) break;
    ++reaped;
    EXPECT_TRUE(WIFSIGNALED(child_status) && WTERMSIG(child_status) == SIGKILL) << pid;
  }
  EXPECT_EQ(reaped, 5);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

}  // namespace
}  // namespace quorvane
