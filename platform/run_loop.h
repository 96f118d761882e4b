// The UI thread's event loop.
#ifndef VELMORA_PLATFORM_RUN_LOOP_H_
#define VELMORA_PLATFORM_RUN_LOOP_H_

namespace quorvane {

class RunLoop {
 public:
  virtual ~RunLoop() = default;
  // Ends the running loop once the current event has been handled.
  virtual void Quit() = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_RUN_LOOP_H_
