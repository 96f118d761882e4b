/*
 * Tracks SDL game controllers by instance id and reports whether any is plugged in or being used.
 * Both public queries first call Refresh, which updates controller state, opens controllers newly
 * listed and closes those no longer listed or attached, so open_ matches the devices present at
 * that call. AnyActive reads the buttons and axes of up to four open controllers into a PadReading
 * and leaves the judgement to IsPadActive.
 */
#include "platform/gtk/sdl_gamepads.h"

#include <SDL2/SDL.h>

#include <set>

namespace quorvane {
namespace {

constexpr int kPadsRead = 4;

}  // namespace

std::unique_ptr<SdlGamepads> SdlGamepads::Create() {
  // GTK owns the process's signals; SDL would otherwise swallow SIGTERM.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // On failure SDL_GetError tells why; the tests print it.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
  return std::unique_ptr<SdlGamepads>(new SdlGamepads());
}

SdlGamepads::~SdlGamepads() {
  for (auto& [id, controller] : open_) SDL_GameControllerClose(controller);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamepads::Refresh() {
  // State is updated directly here, since nothing in this object pumps SDL events.
  SDL_GameControllerUpdate();
  std::set<int> present;
  const int count = SDL_NumJoysticks();
  for (int index = 0; index < count; ++index) {
    if (!SDL_IsGameController(index)) continue;
    // An instance id stays the same while the device is connected, whereas indexes shift when one
    // is unplugged, so ids key open_.
    const int id = SDL_JoystickGetDeviceInstanceID(index);
    present.insert(id);
    if (open_.count(id) == 0) {
      // A controller that fails to open is tried again on the next Refresh.
      if (SDL_GameController* controller = SDL_GameControllerOpen(index)) open_[id] = controller;
    }
  }
  for (auto entry = open_.begin(); entry != open_.end();) {
    if (present.count(entry->first) == 0 || !SDL_GameControllerGetAttached(entry->second)) {
      SDL_GameControllerClose(entry->second);
      // erase returns the next iterator, so the loop advances by hand only when the entry is kept.
      entry = open_.erase(entry);
    } else {
      ++entry;
    }
  }
}

bool SdlGamepads::AnyConnected() {
  Refresh();
  return !open_.empty();
}

bool SdlGamepads::AnyActive() {
  Refresh();
  // The first four in the order SDL lists them.
  int read = 0;
  const int count = SDL_NumJoysticks();
  for (int index = 0; index < count && read < kPadsRead; ++index) {
    // Indexes with no open controller (not a game controller, or failed to open) do not count
    // toward the four.
    auto found = open_.find(SDL_JoystickGetDeviceInstanceID(index));
    if (found == open_.end()) continue;
    ++read;
    SDL_GameController* pad = found->second;
    PadReading reading;
    // Stopping at 32 keeps 1u << button defined.
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX && button < 32; ++button) {
      if (SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(button)))
        reading.buttons |= 1u << button;
    }
    reading.left_trigger = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    reading.right_trigger = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    reading.left_x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    reading.left_y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    reading.right_x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX);
    reading.right_y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY);
    // Returns at the first active pad; the rest go unread.
    if (IsPadActive(reading)) return true;
  }
  return false;
}

}  // namespace quorvane
