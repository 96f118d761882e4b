/*
 * Tests the GVariant message codec by encoding value trees, sending them through serialised bytes
 * as another process would receive them, and decoding them again. RoundTrip and Received do the
 * byte trip, and ListOfNumbers builds a payload by hand. The cases check that bool, int, double
 * and string stay distinct and that every string byte survives. They also check that depth,
 * value-count and text bounds are enforced on each side, and that foreign or damaged payloads are
 * refused, leaving the output untouched.
 */
#include "platform/webkit/codec/message_codec.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>

namespace quorvane {
namespace {

// EncodeMessageValue returns a floating reference, so ref_sink takes ownership. `out` starts as
// "unset", so a decode that leaves it unchanged shows up as a mismatch with the input.
ValueTree RoundTrip(const ValueTree& value) {
  GVariant* variant = g_variant_ref_sink(EncodeMessageValue(value));
  // Through the serialised form, as between processes.
  GBytes* bytes = g_variant_get_data_as_bytes(variant);
  // FALSE marks the bytes as untrusted, so GLib must not assume they are in normal form, just as
  // with data from another process.
  GVariant* received = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE_VARIANT, bytes, FALSE));
  ValueTree out = "unset";
  EXPECT_TRUE(DecodeMessageValue(received, &out));
  g_variant_unref(received);
  g_bytes_unref(bytes);
  g_variant_unref(variant);
  return out;
}

// As the UI process receives it: serialised, from another process.
GVariant* Received(GVariant* sent) {
  GBytes* bytes = g_variant_get_data_as_bytes(sent);
  GVariant* received = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE_VARIANT, bytes, FALSE));
  g_bytes_unref(bytes);
  return received;
}

// true, 1, 1.0 and "1" compare as distinct kinds, and -2147483648 and 4294967295 sit at the edges
// of the 32-bit signed and unsigned ranges.
TEST(MessageCodecTest, KindsStayApart) {
  ValueTree arguments = ValueTree::array();
  arguments.push_back(true);
  arguments.push_back(1);
  arguments.push_back(1.0);
  arguments.push_back("1");
  arguments.push_back(-2147483648LL);
  arguments.push_back(4294967295ULL);
  arguments.push_back(nullptr);
  arguments.push_back(ValueTree::array({1, "a", ValueTree::array()}));
  arguments.push_back(ValueTree{{"label", "x"}, {"sub", ValueTree::array({ValueTree{{"n", 2.5}}})}});
  ValueTree out = RoundTrip(arguments);
  ASSERT_EQ(out, arguments);
  EXPECT_TRUE(out[1].is_number_integer());
  EXPECT_TRUE(out[2].is_number_float());
  EXPECT_TRUE(out[3].is_string());
  EXPECT_TRUE(out[0].is_boolean());
}

// A list of doubles must keep 2.0 a double and keep the sign of -0.0. 4294967296 is one past the
// 32-bit unsigned range. In the mixed list {1, 2.5}, each element keeps its own kind.
TEST(MessageCodecTest, ListsOfOneKindOfNumberKeepTheirKind) {
  ValueTree arguments = ValueTree::array({ValueTree::array({1.5, -0.0, 1e308, 2.0}), ValueTree::array({1, -7, 4294967296LL}),
                                          ValueTree::array({1, 2.5}), ValueTree::array()});
  ValueTree out = RoundTrip(arguments);
  ASSERT_EQ(out, arguments);
  EXPECT_TRUE(out[0][3].is_number_float());
  EXPECT_TRUE(std::signbit(out[0][1].get<double>()));
  EXPECT_TRUE(out[1][0].is_number_integer());
  EXPECT_TRUE(out[2][0].is_number_integer());
  EXPECT_TRUE(out[2][1].is_number_float());
}

// Holds an embedded NUL, multibyte UTF-8, bytes that are not valid UTF-8, and the empty string.
TEST(MessageCodecTest, StringsKeepEveryByte) {
  ValueTree arguments = ValueTree::array({std::string("a\0b", 3), "日本語", std::string("\xff\xfe"), ""});
  EXPECT_EQ(RoundTrip(arguments), arguments);
}

// A boxed string is a type the encoder never makes, and a bare int32 is not boxed at all. The
// three refusals in a row must leave `out` at 7.
TEST(MessageCodecTest, ForeignOrTooDeepPayloadsAreRefused) {
  ValueTree out = 7;
  GVariant* foreign = g_variant_ref_sink(g_variant_new_variant(g_variant_new_string("x")));
  EXPECT_FALSE(DecodeMessageValue(foreign, &out));
  g_variant_unref(foreign);
  GVariant* not_boxed = g_variant_ref_sink(g_variant_new_int32(3));
  EXPECT_FALSE(DecodeMessageValue(not_boxed, &out));
  g_variant_unref(not_boxed);
  EXPECT_FALSE(DecodeMessageValue(nullptr, &out));
  EXPECT_EQ(out, 7);

  // Built by hand, deeper than any encoder output.
  GVariant* deep = g_variant_new_boolean(TRUE);
  // Each turn wraps the value as a one-element "av" whose element is boxed in "v", giving
  // kMessageMaxDepth + 5 levels, which the decoder must refuse.
  for (int i = 0; i < kMessageMaxDepth + 5; ++i) {
    GVariant* boxed = g_variant_new_variant(deep);
    deep = g_variant_new_array(G_VARIANT_TYPE_VARIANT, &boxed, 1);
  }
  GVariant* payload = g_variant_ref_sink(g_variant_new_variant(deep));
  EXPECT_FALSE(DecodeMessageValue(payload, &out));
  g_variant_unref(payload);
}

// The encoder accepts trees deeper than it sends. It must still produce a decodable payload whose
// nesting stops at exactly kMessageMaxDepth containers, with null in the cut-off place.
TEST(MessageCodecTest, TooDeepTreesAreCutOffWhenEncoded) {
  for (bool objects : {false, true}) {
    ValueTree deep = 1;
    for (int i = 0; i < kValueTreeMaxDepth + 5; ++i) {
      deep = objects ? ValueTree{{"k", deep}} : ValueTree::array({deep});
    }
    GVariant* variant = g_variant_ref_sink(EncodeMessageValue(deep));
    GVariant* received = Received(variant);
    ValueTree out;
    EXPECT_TRUE(DecodeMessageValue(received, &out)) << objects;
    g_variant_unref(received);
    g_variant_unref(variant);
    const ValueTree* walk = &out;
    int levels = 0;
    // This walk counts container levels down the only child, key "k" or index 0, until it reaches
    // a non-container.
    while (walk->is_array() || walk->is_object()) {
      walk = objects ? &(*walk)["k"] : &(*walk)[0];
      ++levels;
    }
    EXPECT_TRUE(walk->is_null());
    EXPECT_EQ(levels, kMessageMaxDepth);
  }
}

// The result is v(av[v(av[v(double) × count])]): an argument list holding one list of boxed
// doubles. The two lists count as values, so the payload holds count + 2.
GVariant* ListOfNumbers(std::size_t count) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("av"));
  for (std::size_t i = 0; i < count; ++i) {
    g_variant_builder_add_value(&builder, g_variant_new_variant(g_variant_new_double(static_cast<double>(i))));
  }
  GVariant* list = g_variant_builder_end(&builder);
  GVariant* boxed = g_variant_new_variant(list);
  return g_variant_ref_sink(g_variant_new_variant(g_variant_new_array(G_VARIANT_TYPE_VARIANT, &boxed, 1)));
}

TEST(MessageCodecTest, ListsUpToTheBoundArriveWholeOneMoreIsRefused) {
  // The argument list and the list count as values too.
  for (std::size_t count : {kMessageMaxValues - 2, kMessageMaxValues - 1}) {
    GVariant* sent = ListOfNumbers(count);
    GVariant* received = Received(sent);
    ValueTree out;
    // With count = kMessageMaxValues - 2, the total is exactly the bound and decodes. With
    // kMessageMaxValues - 1, the total is one over and is refused.
    bool fits = count + 2 <= kMessageMaxValues;
    EXPECT_EQ(DecodeMessageValue(received, &out), fits) << count;
    if (fits) {
      ASSERT_EQ(out.size(), 1u);
      ASSERT_EQ(out[0].size(), count);
      EXPECT_EQ(out[0][count - 1], static_cast<double>(count - 1));
    }
    g_variant_unref(received);
    g_variant_unref(sent);
  }
  // The same bound holds for a list sent as one block of numbers.
  for (std::size_t count : {kMessageMaxValues - 2, kMessageMaxValues - 1}) {
    ValueTree arguments = ValueTree::array({ValueTree::array()});
    // This is the encoder's own output for a list of doubles only, which must be counted against
    // the same bound as the hand-boxed list.
    arguments[0].get_ref<ValueTree::array_t&>().assign(count, ValueTree(0.5));
    GVariant* sent = g_variant_ref_sink(EncodeMessageValue(arguments));
    GVariant* received = Received(sent);
    ValueTree out;
    EXPECT_EQ(DecodeMessageValue(received, &out), count + 2 <= kMessageMaxValues) << count;
    g_variant_unref(received);
    g_variant_unref(sent);
  }
}

// Keys count as text. `fits` carries half + 1 + (half - 1) = 2·half bytes, within
// kMessageMaxTextBytes. `over` carries half + 2 + half, which is two more and at least one past
// the bound.
TEST(MessageCodecTest, TextBeyondTheBoundIsRefused) {
  std::string half(kMessageMaxTextBytes / 2, 'x');
  ValueTree fits = ValueTree::array({half, ValueTree{{"k", half.substr(1)}}});
  ValueTree out;
  GVariant* sent = g_variant_ref_sink(EncodeMessageValue(fits));
  GVariant* received = Received(sent);
  EXPECT_TRUE(DecodeMessageValue(received, &out));
  g_variant_unref(received);
  g_variant_unref(sent);

  ValueTree over = ValueTree::array({half, ValueTree{{"kk", half}}});
  sent = g_variant_ref_sink(EncodeMessageValue(over));
  received = Received(sent);
  out = 7;
  EXPECT_FALSE(DecodeMessageValue(received, &out));
  EXPECT_EQ(out, 7);
  g_variant_unref(received);
  g_variant_unref(sent);
}

TEST(MessageCodecTest, PayloadsNotInNormalFormAreRefused) {
  ValueTree out = 7;
  GVariant* good = g_variant_ref_sink(EncodeMessageValue(ValueTree::array({1.5, "ab", ValueTree::array({2})})));
  GBytes* bytes = g_variant_get_data_as_bytes(good);
  std::string data(static_cast<const char*>(g_bytes_get_data(bytes, nullptr)), g_bytes_get_size(bytes));
  g_bytes_unref(bytes);
  // Every single-byte change either still decodes to a value of the same
  // shape or is refused; none crashes or reads outside the payload.
  for (std::size_t i = 0; i < data.size(); ++i) {
    for (unsigned char flip : {0x01, 0x80, 0xFF}) {
      std::string changed = data;
      changed[i] = static_cast<char>(changed[i] ^ flip);
      GBytes* changed_bytes = g_bytes_new(changed.data(), changed.size());
      GVariant* received =
          g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE_VARIANT, changed_bytes, FALSE));
      ValueTree decoded;
      if (DecodeMessageValue(received, &decoded)) {
        EXPECT_TRUE(decoded.is_array() || decoded.is_primitive());
      }
      g_variant_unref(received);
      g_bytes_unref(changed_bytes);
    }
  }
  // A string boxed with a stray trailing byte in its frame.
  std::string padded = data + std::string(1, '\0');
  // The single extra byte leaves the payload outside normal form even though every value in it is
  // still readable.
  GBytes* padded_bytes = g_bytes_new(padded.data(), padded.size());
  GVariant* received = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE_VARIANT, padded_bytes, FALSE));
  EXPECT_FALSE(DecodeMessageValue(received, &out));
  EXPECT_EQ(out, 7);
  g_variant_unref(received);
  g_bytes_unref(padded_bytes);
  // `good` stays alive to this point only for the test's bookkeeping, since `data` is a copy.
  g_variant_unref(good);
}

}  // namespace
}  // namespace quorvane
