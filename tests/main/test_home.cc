/*
 * Keeps one process-wide temporary home: EnterTestHome makes it and points HOME and XDG_DATA_HOME
 * into it, TestHome hands it out and aborts when called before that, and LeaveTestHome destroys
 * it.
 */
#include "tests/main/test_home.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>

namespace quorvane::testing {
namespace {

// Owned here from EnterTestHome until LeaveTestHome, and null outside that span.
ScopedTempDir* home = nullptr;

}  // namespace

const ScopedTempDir& TestHome() {
  if (home == nullptr) {
    std::fprintf(stderr, "the test home is made by the test main\n");
    std::abort();
  }
  return *home;
}

void EnterTestHome() {
  home = new ScopedTempDir();
  ::setenv("HOME", home->path().c_str(), 1);
  ::setenv("XDG_DATA_HOME", (*home / "data").c_str(), 1);
  // The other base folders follow HOME when unset.
  for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    ::unsetenv(name);
  }
}

void LeaveTestHome() {
  delete home;
  home = nullptr;
}

}  // namespace quorvane::testing
