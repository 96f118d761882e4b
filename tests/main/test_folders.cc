/*
 * Returns the source and build folders fixed by two compile-time macros, each string built once on
 * first call.
 */
#include "tests/main/test_folders.h"

namespace quorvane::testing {

const std::string& SourceFolder() {
  static const std::string folder = VELMORA_TEST_SOURCE_FOLDER;
  return folder;
}

const std::string& BuildFolder() {
  static const std::string folder = VELMORA_TEST_BUILD_FOLDER;
  return folder;
}

}  // namespace quorvane::testing
