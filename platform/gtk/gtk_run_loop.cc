/*
 * Runs gtk_main until Quit; a Quit made before Run makes Run return at once.
 */
#include "platform/gtk/gtk_run_loop.h"

#include <gtk/gtk.h>

namespace quorvane {

void GtkRunLoop::Run() {
  if (quit_requested_) return;
  running_ = true;
  gtk_main();
  running_ = false;
}

void GtkRunLoop::Quit() {
  quit_requested_ = true;
  if (running_ && gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace quorvane
