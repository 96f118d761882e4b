// Modal message boxes; results keep the Windows numbers the page knows.
#ifndef VELMORA_PLATFORM_MESSAGE_BOX_H_
#define VELMORA_PLATFORM_MESSAGE_BOX_H_

#include <string>

namespace quorvane {

class Window;

// Button sets and icons use the Windows MB_* bits; results are IDOK (1),
// IDCANCEL (2), IDYES (6), IDNO (7) and so on.
inline constexpr unsigned kMessageBoxOk = 0x0;
inline constexpr int kMessageBoxResultOk = 1;
// The box was ended by the program (it is closing), not by the user: there
// is nothing to answer.
inline constexpr int kMessageBoxEnded = -2;

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;

  // Blocks until the user answers. `owner` may be null.
  virtual int Show(Window* owner, const std::string& text, const std::string& caption,
                   unsigned type) = 0;

  // Ends every open box with kMessageBoxEnded.
  virtual void EndAll() {}
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_MESSAGE_BOX_H_
