// Running the system's own tools (zip, iconv) from tests, so that fixtures
// come from an independent implementation.
#ifndef VELMORA_COMMON_SHELL_COMMAND_FOR_TEST_H_
#define VELMORA_COMMON_SHELL_COMMAND_FOR_TEST_H_

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace quorvane {

// The text in single quotes for /bin/sh.
inline std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The command's exit status; -1 when it could not run or was killed.
inline int RunShell(const std::string& command) {
  const int status = std::system(command.c_str());
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace quorvane

#endif  // VELMORA_COMMON_SHELL_COMMAND_FOR_TEST_H_
