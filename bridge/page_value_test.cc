/*
 * Checks the high/low split of 64-bit values, and the strict readers and member order of
 * PageValue.
 */
#include "bridge/page_value.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quorvane {
namespace {

TEST(PageValueTest, HighLowHalves) {
  struct Case {
    std::int64_t value;
    std::int32_t high, low;
  };
  // INT64_MIN holds only the sign bit, so high reads as INT32_MIN and low as 0; 2^32 puts exactly
  // one into high.
  const Case cases[] = {
      {0, 0, 0},
      {3000000000LL, 0, -1294967296},
      {-1, -1, -1},
      {4294967296LL, 1, 0},
      {INT64_MIN, INT32_MIN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    PageValue object = HighLowObject(c.value);
    ASSERT_EQ(object.GetObject().size(), 2u);
    EXPECT_EQ(object.GetObject()[0].first, "high");
    EXPECT_EQ(object.Find("high")->GetInt(), c.high);
    EXPECT_EQ(object.Find("low")->GetInt(), c.low);
  }
}

TEST(PageValueTest, StrictReadersAndMembers) {
  // 4294967295 is a whole uint32 but lies above INT32_MAX, so GetInt gives 0 while GetUInt gives
  // the number back.
  PageValue number = PageValue::Number(4294967295.0);
  EXPECT_TRUE(number.IsUInt());
  EXPECT_FALSE(number.IsInt());
  EXPECT_EQ(number.GetInt(), 0);
  EXPECT_EQ(number.GetUInt(), 4294967295u);
  EXPECT_EQ(PageValue::Number(1.5).GetInt(), 0);
  EXPECT_FALSE(PageValue::Int(1).GetBool());
  EXPECT_EQ(PageValue::Bool(true).GetString(), u"");

  PageValue object = PageValue::NewObject();
  object.Set("b", PageValue::Int(1));
  object.Set("a", PageValue::Int(2));
  // Setting b again replaces its value in first place, so the size stays 2 and b still precedes a.
  object.Set("b", PageValue::Int(3));
  ASSERT_EQ(object.GetObject().size(), 2u);
  EXPECT_EQ(object.GetObject()[0].first, "b");
  EXPECT_EQ(object.Find("b")->GetInt(), 3);
  EXPECT_EQ(object.Find("c"), nullptr);
  EXPECT_EQ(PageValue::NewArray().Find("b"), nullptr);
  EXPECT_TRUE(PageValue::NewArray().IsObject());
  EXPECT_FALSE(PageValue::Null().IsObject());
}

}  // namespace
}  // namespace quorvane
