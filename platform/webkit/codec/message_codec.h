// The payload of the messages between the web process and the UI process: a
// value tree as a GVariant, keeping bool, int, double, string, list and
// dictionary apart.
#ifndef VELMORA_PLATFORM_WEBKIT_CODEC_MESSAGE_CODEC_H_
#define VELMORA_PLATFORM_WEBKIT_CODEC_MESSAGE_CODEC_H_

#include <cstddef>

#include "common/value_tree.h"
#include "platform/message_sink.h"

typedef struct _GVariant GVariant;

namespace quorvane {

// A new floating GVariant of type "v". Nesting deeper than kMessageMaxDepth
// is cut off (the too-deep value becomes null).
GVariant* EncodeMessageValue(const ValueTree& value);

// The largest serialised payload decoded: what kMessageMaxValues values and
// kMessageMaxTextBytes of text take at most, boxed as the encoder boxes them.
inline constexpr std::size_t kMessageMaxBytes = kMessageMaxValues * 32 + kMessageMaxTextBytes * 2;

// False, with `out` unchanged, for a payload of a type the encoder does not
// make, not in GVariant's normal form (the encoder's output always is),
// nested deeper than kMessageMaxDepth, or beyond the other message bounds. A
// payload of more than kMessageMaxBytes is refused before anything is read.
// Time is linear in the payload's size.
bool DecodeMessageValue(GVariant* variant, ValueTree* out);

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_WEBKIT_CODEC_MESSAGE_CODEC_H_
