// A test suite that starts and ends with an empty home: the process's
// temporary one, where HOME and XDG_DATA_HOME ("data" inside it) point from
// the start (see tests/main/test_home.h), so the Trash and anything else GLib
// finds there are the suite's own.
#ifndef VELMORA_COMMON_TESTING_TEMPORARY_HOME_TEST_H_
#define VELMORA_COMMON_TESTING_TEMPORARY_HOME_TEST_H_

#include <gtest/gtest.h>

#include "common/scoped_temp_dir.h"
#include "tests/main/test_home.h"

namespace quorvane::testing {

class TemporaryHomeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = &TestHome();
    home_->Clear();
  }
  static void TearDownTestSuite() { home_->Clear(); }

  static inline const ScopedTempDir* home_ = nullptr;
};

}  // namespace quorvane::testing

#endif  // VELMORA_COMMON_TESTING_TEMPORARY_HOME_TEST_H_
