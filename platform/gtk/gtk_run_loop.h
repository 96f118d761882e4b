// The GTK main loop.
#ifndef VELMORA_PLATFORM_GTK_GTK_RUN_LOOP_H_
#define VELMORA_PLATFORM_GTK_GTK_RUN_LOOP_H_

#include "platform/run_loop.h"

namespace quorvane {

class GtkRunLoop : public RunLoop {
 public:
  // Runs until Quit; returns at once when Quit came before.
  void Run();
  void Quit() override;

 private:
  bool quit_requested_ = false;
  bool running_ = false;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_GTK_RUN_LOOP_H_
