// Gamepads read through SDL's game controllers (any controller SDL knows a
// mapping for, the XInput kind among them).
#ifndef VELMORA_PLATFORM_GTK_SDL_GAMEPADS_H_
#define VELMORA_PLATFORM_GTK_SDL_GAMEPADS_H_

#include <map>
#include <memory>

#include "platform/gamepads.h"

typedef struct _SDL_GameController SDL_GameController;

namespace quorvane {

class SdlGamepads : public Gamepads {
 public:
  // Null when SDL's controller support cannot start.
  static std::unique_ptr<SdlGamepads> Create();
  ~SdlGamepads() override;
  SdlGamepads(const SdlGamepads&) = delete;
  SdlGamepads& operator=(const SdlGamepads&) = delete;

  bool AnyConnected() override;
  bool AnyActive() override;

 private:
  SdlGamepads() = default;
  // The controllers open, by SDL's instance id, closing those unplugged.
  void Refresh();

  std::map<int, SDL_GameController*> open_;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_SDL_GAMEPADS_H_
