#include "platform/channel/channel_frame.h"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "platform/webkit/codec/message_codec.h"

namespace quorvane {
namespace {

void PutUint32(std::string* out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out->push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::uint32_t GetUint32(const char* data) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(data[i]);
  return value;
}

}  // namespace

std::string EncodeChannelFrame(std::uint32_t id, const ValueTree& body) {
  GVariant* variant = g_variant_ref_sink(EncodeMessageValue(body));
  const gsize size = g_variant_get_size(variant);
  std::string frame;
  if (size + 4 <= kMaxChannelFrameBytes) {
    frame.reserve(8 + size);
    PutUint32(&frame, static_cast<std::uint32_t>(size + 4));
    PutUint32(&frame, id);
    frame.resize(8 + size);
    g_variant_store(variant, frame.data() + 8);
  }
  g_variant_unref(variant);
  return frame;
}

ChannelFrameReader::Result ChannelFrameReader::Next(std::uint32_t* id, ValueTree* body) {
  const std::size_t available = buffer_.size() - start_;
  if (available < 4) return Result::kNeedMore;
  const std::uint32_t length = GetUint32(buffer_.data() + start_);
  if (length < 4 || length > kMaxChannelFrameBytes) return Result::kBroken;
  if (available - 4 < length) return Result::kNeedMore;
  *id = GetUint32(buffer_.data() + start_ + 4);
  // A copy: serialised GVariants must be aligned, and the buffer moves.
  GBytes* bytes = g_bytes_new(buffer_.data() + start_ + 8, length - 4);
  GVariant* variant =
      g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE_VARIANT, bytes, FALSE));
  g_bytes_unref(bytes);
  ValueTree decoded;
  *body = DecodeMessageValue(variant, &decoded) ? std::move(decoded) : ValueTree();
  g_variant_unref(variant);
  start_ += 4 + length;
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ > (1u << 16) && start_ * 2 > buffer_.size()) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  return Result::kFrame;
}

}  // namespace quorvane
