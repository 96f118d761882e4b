// WAV files played on SDL2's audio, one at a time, without waiting.
#ifndef VELMORA_PLATFORM_GTK_SOUND_PLAYER_H_
#define VELMORA_PLATFORM_GTK_SOUND_PLAYER_H_

#include <cstdint>
#include <string>

namespace quorvane {

class SoundPlayer {
 public:
  SoundPlayer() = default;
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;
  ~SoundPlayer();

  // Starts the file and returns; a sound still playing stops. False when the
  // file is no WAV file SDL can read or no audio device opens.
  bool Play(const std::string& path);

 private:
  bool started_ = false;  // SDL's audio subsystem is up
  std::uint32_t device_ = 0;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_SOUND_PLAYER_H_
