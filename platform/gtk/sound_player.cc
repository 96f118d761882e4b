#include "platform/gtk/sound_player.h"

#include <SDL2/SDL.h>

namespace quorvane {

SoundPlayer::~SoundPlayer() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundPlayer::Play(const std::string& path) {
  if (!started_) {
    // GTK owns the process's signals; SDL must not take SIGINT or SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    started_ = true;
  }
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  SDL_AudioSpec spec;
  Uint8* samples = nullptr;
  Uint32 length = 0;
  if (path.empty() || SDL_LoadWAV(path.c_str(), &spec, &samples, &length) == nullptr) return false;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
  const bool queued = device_ != 0 && SDL_QueueAudio(device_, samples, length) == 0;
  SDL_FreeWAV(samples);
  if (!queued) {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

}  // namespace quorvane
