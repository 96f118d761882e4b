/*
 * Converts ValueTree values to GVariant for messages between the processes and back.
 * EncodeMessageValue boxes EncodeInner's result in a "v"; EncodeInner maps each kind to its own
 * GVariant type, sends lists of uniform numbers as fixed blocks and strings as byte arrays, and
 * turns null, unknown kinds and anything nested too deep into an empty maybe. DecodeMessageValue
 * checks the size and normal form, rewraps the bytes as trusted, then has one Decoder walk the
 * tree. That Decoder charges every value and text byte to a single MessageBudget, so a message
 * over any limit fails whole.
 */
#include "platform/webkit/codec/message_codec.h"

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

namespace quorvane {
namespace {

// Callers pick Number from a check that every element holds that kind, so get<Number> reads each
// element without conversion.
template <typename Number>
GVariant* NumberBlock(const ValueTree& list, const GVariantType* type) {
  std::vector<Number> numbers;
  numbers.reserve(list.size());
  for (const ValueTree& item : list) numbers.push_back(item.get<Number>());
  return g_variant_new_fixed_array(type, numbers.data(), numbers.size(), sizeof(Number));
}

// A list of doubles only, or of signed integers only, goes as one block
// ("ad", "ax"): a page's long lists are lists of numbers, and a block is
// made and read in one step.
GVariant* EncodeNumberBlock(const ValueTree& list) {
  // An empty list returns nullptr and so goes as an empty "av", which decodes back to an empty
  // array.
  if (list.empty()) return nullptr;
  bool doubles = std::all_of(list.begin(), list.end(),
                             [](const ValueTree& item) { return item.is_number_float(); });
  if (doubles) return NumberBlock<double>(list, G_VARIANT_TYPE_DOUBLE);
  bool integers = std::all_of(list.begin(), list.end(), [](const ValueTree& item) {
    // Lists with any value stored as unsigned, or with mixed kinds such as [1, 2.5], fall through
    // to nullptr and go element by element as "av".
    return item.is_number_integer() && !item.is_number_unsigned();
  });
  if (integers) return NumberBlock<int64_t>(list, G_VARIANT_TYPE_INT64);
  return nullptr;
}

// Null is an empty maybe; every other value is boxed in "v" so that lists
// and dictionaries may mix kinds.
GVariant* EncodeInner(const ValueTree& value, int depth) {
  // At depth 40 the value is sent as null instead of failing, so over-deep nesting arrives as
  // null. The Decoder accepts depth up to 40.
  if (depth >= kMessageMaxDepth) return g_variant_new_maybe(G_VARIANT_TYPE_VARIANT, nullptr);
  switch (value.type()) {
    case ValueTree::value_t::boolean:
      return g_variant_new_boolean(value.get<bool>());
    case ValueTree::value_t::number_integer:
      return g_variant_new_int64(value.get<int64_t>());
    case ValueTree::value_t::number_unsigned:
      return g_variant_new_uint64(value.get<uint64_t>());
    case ValueTree::value_t::number_float:
      return g_variant_new_double(value.get<double>());
    case ValueTree::value_t::string: {
      const std::string& text = value.get_ref<const std::string&>();
      // Strings go as bytes: they may hold NUL and need not be valid UTF-8.
      return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, text.data(), text.size(), 1);
    }
    case ValueTree::value_t::array: {
      if (GVariant* block = EncodeNumberBlock(value)) return block;
      GVariantBuilder builder;
      g_variant_builder_init(&builder, G_VARIANT_TYPE("av"));
      for (const ValueTree& item : value) {
        g_variant_builder_add_value(&builder, g_variant_new_variant(EncodeInner(item, depth + 1)));
      }
      return g_variant_builder_end(&builder);
    }
    case ValueTree::value_t::object: {
      GVariantBuilder builder;
      g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
      for (const auto& [key, item] : value.items()) {
        // Dictionary keys of GVariant must be valid UTF-8 without NUL.
        if (!g_utf8_validate(key.data(), static_cast<gssize>(key.size()), nullptr)) continue;
        g_variant_builder_add(&builder, "{sv}", key.c_str(), EncodeInner(item, depth + 1));
      }
      return g_variant_builder_end(&builder);
    }
    default:
      return g_variant_new_maybe(G_VARIANT_TYPE_VARIANT, nullptr);
  }
}

// One Decoder per message: its budget is shared by every recursive Decode call, so the limits
// apply to the message as a whole.
class Decoder {
 public:
  bool Decode(GVariant* variant, ValueTree* out, int depth) {
    // The value is charged before its kind is known, so containers and blocks count once
    // themselves. Any depth above kMessageMaxDepth fails here.
    if (!budget_.TakeValue(depth)) return false;
    const GVariantType* type = g_variant_get_type(variant);
    if (g_variant_type_equal(type, G_VARIANT_TYPE_BOOLEAN)) {
      *out = static_cast<bool>(g_variant_get_boolean(variant));
    } else if (g_variant_type_equal(type, G_VARIANT_TYPE_INT64)) {
      *out = static_cast<int64_t>(g_variant_get_int64(variant));
    } else if (g_variant_type_equal(type, G_VARIANT_TYPE_UINT64)) {
      *out = static_cast<uint64_t>(g_variant_get_uint64(variant));
    } else if (g_variant_type_equal(type, G_VARIANT_TYPE_DOUBLE)) {
      *out = g_variant_get_double(variant);
    } else if (g_variant_type_equal(type, G_VARIANT_TYPE_BYTESTRING)) {
      gsize size = 0;
      const void* data = g_variant_get_fixed_array(variant, &size, 1);
      if (!budget_.TakeText(size)) return false;
      *out = std::string(static_cast<const char*>(data), size);
    } else if (g_variant_type_equal(type, G_VARIANT_TYPE("mv"))) {
      // Only an empty maybe means null; a maybe holding a value fails the message.
      if (g_variant_n_children(variant) != 0) return false;
      *out = nullptr;
    } else if (g_variant_type_equal(type, G_VARIANT_TYPE("ad"))) {
      if (!DecodeBlock<double>(variant, out)) return false;
    } else if (g_variant_type_equal(type, G_VARIANT_TYPE("ax"))) {
      if (!DecodeBlock<int64_t>(variant, out)) return false;
    } else if (g_variant_type_equal(type, G_VARIANT_TYPE("av"))) {
      ValueTree list = ValueTree::array();
      GVariantIter iter;
      g_variant_iter_init(&iter, variant);
      GVariant* inner = nullptr;
      // Each element arrives as a new reference and is released before a failure returns.
      while (g_variant_iter_next(&iter, "v", &inner)) {
        ValueTree item;
        bool ok = Decode(inner, &item, depth + 1);
        g_variant_unref(inner);
        if (!ok) return false;
        list.push_back(std::move(item));
      }
      *out = std::move(list);
    } else if (g_variant_type_equal(type, G_VARIANT_TYPE("a{sv}"))) {
      ValueTree object = ValueTree::object();
      GVariantIter iter;
      g_variant_iter_init(&iter, variant);
      const char* key = nullptr;
      GVariant* inner = nullptr;
      while (g_variant_iter_next(&iter, "{&sv}", &key, &inner)) {
        ValueTree item;
        // The key's bytes are charged before its value is read, so an over-long key stops decoding
        // early.
        bool ok = budget_.TakeText(std::strlen(key)) && Decode(inner, &item, depth + 1);
        g_variant_unref(inner);
        if (!ok) return false;
        // If a key repeats, the later value replaces the earlier.
        object[key] = std::move(item);
      }
      *out = std::move(object);
    } else {
      // Any type the encoder does not produce fails the whole decode.
      return false;
    }
    return true;
  }

 private:
  template <typename Number>
  bool DecodeBlock(GVariant* variant, ValueTree* out) {
    gsize count = 0;
    const auto* numbers =
        static_cast<const Number*>(g_variant_get_fixed_array(variant, &count, sizeof(Number)));
    // A whole block is charged in one step: a block of 1000 numbers takes 1000 values, plus the
    // one taken for the block at the top of Decode.
    if (!budget_.TakeValues(count)) return false;
    ValueTree list = ValueTree::array();
    list.get_ref<ValueTree::array_t&>().reserve(count);
    for (gsize i = 0; i < count; ++i) list.push_back(numbers[i]);
    *out = std::move(list);
    return true;
  }

  MessageBudget budget_;
};

}  // namespace

// The outer "v" is what DecodeMessageValue requires of its input.
GVariant* EncodeMessageValue(const ValueTree& value) {
  return g_variant_new_variant(EncodeInner(value, 0));
}

bool DecodeMessageValue(GVariant* variant, ValueTree* out) {
  if (variant == nullptr || !g_variant_is_of_type(variant, G_VARIANT_TYPE_VARIANT)) return false;
  // The size check comes before any walking, so an oversized message costs no parsing.
  if (g_variant_get_size(variant) > kMessageMaxBytes) return false;
  // GLib re-checks the offsets of data from another process on every child
  // it reads, which is quadratic in a list's length; data in normal form,
  // checked once in linear time, can be read as trusted.
  if (!g_variant_is_normal_form(variant)) return false;
  // The checked bytes are rewrapped with trusted set to TRUE, so reads of children skip the
  // per-child offset checks.
  GBytes* bytes = g_variant_get_data_as_bytes(variant);
  GVariant* checked =
      g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE_VARIANT, bytes, TRUE));
  g_bytes_unref(bytes);
  GVariant* inner = g_variant_get_variant(checked);
  ValueTree value;
  // A fresh Decoder gives each message its own budget.
  bool ok = Decoder().Decode(inner, &value, 0);
  g_variant_unref(inner);
  g_variant_unref(checked);
  // On failure `out` is left untouched, never half-filled.
  if (ok) *out = std::move(value);
  return ok;
}

}  // namespace quorvane
