// The wire form of the private channel: each request or answer is one frame,
//   length (4 bytes, little-endian: the bytes that follow it)
//   id     (4 bytes, little-endian: the request it belongs to, never 0)
//   body   (a value tree serialised by the message codec)
// A request's body is the array [name, arguments]; an answer's body is the
// answer itself.
#ifndef VELMORA_PLATFORM_CHANNEL_CHANNEL_FRAME_H_
#define VELMORA_PLATFORM_CHANNEL_CHANNEL_FRAME_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/value_tree.h"

namespace quorvane {

// Larger frames break the stream (a clipboard of tens of megabytes fits).
inline constexpr std::uint32_t kMaxChannelFrameBytes = 64u << 20;

// The frame's bytes; empty when the body is larger than the limit.
std::string EncodeChannelFrame(std::uint32_t id, const ValueTree& body);

// Collects bytes as they arrive and hands out whole frames.
class ChannelFrameReader {
 public:
  enum class Result {
    kNeedMore,  // no whole frame yet
    kFrame,     // `id` and `body` set; `body` is null when it did not decode
    kBroken,    // a length beyond the limit: the stream cannot be trusted
  };

  void Append(const char* data, std::size_t size) { buffer_.append(data, size); }
  Result Next(std::uint32_t* id, ValueTree* body);

 private:
  std::string buffer_;
  std::size_t start_ = 0;  // bytes of `buffer_` already handed out
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_CHANNEL_CHANNEL_FRAME_H_
