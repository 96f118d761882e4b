// A test suite whose program runs with HOME, and XDG_DATA_HOME inside it at
// "data", in a temporary folder: the Trash and anything else GLib finds
// there stay out of the user's own. GLib reads both once, at its first
// question, so they are moved when the suite starts, before anything asks.
#ifndef VELMORA_COMMON_TESTING_TEMPORARY_HOME_TEST_H_
#define VELMORA_COMMON_TESTING_TEMPORARY_HOME_TEST_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include "common/scoped_temp_dir.h"

namespace quorvane::testing {

class TemporaryHomeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new ScopedTempDir();
    ::setenv("HOME", home_->path().c_str(), 1);
    ::setenv("XDG_DATA_HOME", (*home_ / "data").c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete home_;
    home_ = nullptr;
  }

  static inline ScopedTempDir* home_ = nullptr;
};

}  // namespace quorvane::testing

#endif  // VELMORA_COMMON_TESTING_TEMPORARY_HOME_TEST_H_
