// Every test process runs with HOME, and XDG_DATA_HOME inside it at "data",
// in a temporary folder of its own, set by the test main before anything asks
// GLib where they are (GLib asks once per process and keeps the answer). What
// tests and the programs they start put in the Trash, the recent files, caches
// or settings stays out of the user's own, and goes with the process.
#ifndef VELMORA_TESTS_MAIN_TEST_HOME_H_
#define VELMORA_TESTS_MAIN_TEST_HOME_H_

#include "common/scoped_temp_dir.h"

namespace quorvane::testing {

// The process's temporary home; made by the test main before the first test.
const ScopedTempDir& TestHome();

// For the test main: points the environment at a new temporary home, and
// removes it again at the end. Child processes that end with _exit leave it.
void EnterTestHome();
void LeaveTestHome();

}  // namespace quorvane::testing

#endif  // VELMORA_TESTS_MAIN_TEST_HOME_H_
