// Where a test finds the project's files: the source tree and the build
// folder its executable was configured in. They are compiled into the test
// main, so a test executable runs the same under CTest and by hand, from any
// working folder, without environment variables.
#ifndef VELMORA_TESTS_MAIN_TEST_FOLDERS_H_
#define VELMORA_TESTS_MAIN_TEST_FOLDERS_H_

#include <string>

namespace quorvane::testing {

// Absolute paths without a trailing "/".
const std::string& SourceFolder();
const std::string& BuildFolder();

}  // namespace quorvane::testing

#endif  // VELMORA_TESTS_MAIN_TEST_FOLDERS_H_
