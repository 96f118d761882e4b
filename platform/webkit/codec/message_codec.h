// The payload of the messages between the web process and the UI process: a
// value tree as a GVariant, keeping bool, int, double, string, list and
// dictionary apart.
#ifndef VELMORA_PLATFORM_WEBKIT_CODEC_MESSAGE_CODEC_H_
#define VELMORA_PLATFORM_WEBKIT_CODEC_MESSAGE_CODEC_H_

#include "common/value_tree.h"

typedef struct _GVariant GVariant;

namespace quorvane {

// A new floating GVariant of type "v". Nesting deeper than
// kValueTreeMaxDepth is cut off (the too-deep value becomes null).
GVariant* EncodeMessageValue(const ValueTree& value);

// False, with `out` unchanged, for a payload of a type the encoder does not
// make or nested deeper than kValueTreeMaxDepth.
bool DecodeMessageValue(GVariant* variant, ValueTree* out);

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_WEBKIT_CODEC_MESSAGE_CODEC_H_
