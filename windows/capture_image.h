// The captured area as the page receives it: RGBA bytes, alpha always 255,
// rows from the top, encoded as base64 without line breaks.
#ifndef VELMORA_WINDOWS_CAPTURE_IMAGE_H_
#define VELMORA_WINDOWS_CAPTURE_IMAGE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen_capture.h"

namespace quorvane {

// The pixels of `area` (inside `image`'s area) as R, G, B, 255; nullopt when
// `area` is empty or not wholly inside the image.
std::optional<std::vector<std::uint8_t>> CropToRgba(const ScreenImage& image,
                                                    const ScreenRect& area);

// Base64 of CropToRgba; nullopt likewise.
std::optional<std::string> CaptureBase64(const ScreenImage& image, const ScreenRect& area);

}  // namespace quorvane

#endif  // VELMORA_WINDOWS_CAPTURE_IMAGE_H_
