#include "platform/webkit/codec/message_codec.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quorvane {
namespace {

ValueTree RoundTrip(const ValueTree& value) {
  GVariant* variant = g_variant_ref_sink(EncodeMessageValue(value));
  // Through the serialised form, as between processes.
  GBytes* bytes = g_variant_get_data_as_bytes(variant);
  GVariant* received = g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE_VARIANT, bytes, FALSE));
  ValueTree out = "unset";
  EXPECT_TRUE(DecodeMessageValue(received, &out));
  g_variant_unref(received);
  g_bytes_unref(bytes);
  g_variant_unref(variant);
  return out;
}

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

TEST(MessageCodecTest, StringsKeepEveryByte) {
  ValueTree arguments = ValueTree::array({std::string("a\0b", 3), "日本語", std::string("\xff\xfe"), ""});
  EXPECT_EQ(RoundTrip(arguments), arguments);
}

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
  for (int i = 0; i < kValueTreeMaxDepth + 5; ++i) {
    GVariant* boxed = g_variant_new_variant(deep);
    deep = g_variant_new_array(G_VARIANT_TYPE_VARIANT, &boxed, 1);
  }
  GVariant* payload = g_variant_ref_sink(g_variant_new_variant(deep));
  EXPECT_FALSE(DecodeMessageValue(payload, &out));
  g_variant_unref(payload);
}

TEST(MessageCodecTest, TooDeepTreesAreCutOffWhenEncoded) {
  ValueTree deep = 1;
  for (int i = 0; i < kValueTreeMaxDepth + 5; ++i) deep = ValueTree::array({deep});
  GVariant* variant = g_variant_ref_sink(EncodeMessageValue(deep));
  ValueTree out;
  EXPECT_TRUE(DecodeMessageValue(variant, &out));
  g_variant_unref(variant);
  const ValueTree* walk = &out;
  int levels = 0;
  while (walk->is_array()) {
    walk = &(*walk)[0];
    ++levels;
  }
  EXPECT_TRUE(walk->is_null());
  EXPECT_EQ(levels, kValueTreeMaxDepth);
}

}  // namespace
}  // namespace quorvane
