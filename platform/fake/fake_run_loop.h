// A run loop that counts requests to quit.
#ifndef VELMORA_PLATFORM_FAKE_FAKE_RUN_LOOP_H_
#define VELMORA_PLATFORM_FAKE_FAKE_RUN_LOOP_H_

#include "platform/run_loop.h"

namespace quorvane {

class FakeRunLoop : public RunLoop {
 public:
  void Quit() override { ++quit_count; }
  int quit_count = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_FAKE_FAKE_RUN_LOOP_H_
