// The virtual-key table against X11's own keysym names: every mapped keysym
// is one X knows, and the table is ordered for its lookup.
#include "platform/input/virtual_key_table.h"

#include <gtest/gtest.h>

#include <string>

// After gtest, whose names X11's macros (None, Bool) would replace.
#include <X11/Xlib.h>

namespace quorvane {
namespace {

TEST(VirtualKeyTableTest, EveryKeysymIsKnownToX) {
  std::uint16_t previous = 0;
  for (const VirtualKeyMapping& mapping : VirtualKeyMappings()) {
    EXPECT_GT(mapping.virtual_key, previous) << "out of order";
    previous = mapping.virtual_key;
    EXPECT_NE(XKeysymToString(mapping.keysym), nullptr) << std::hex << mapping.virtual_key;
    EXPECT_EQ(KeysymForVirtualKey(mapping.virtual_key), mapping.keysym);
  }
}

TEST(VirtualKeyTableTest, NamesOfSomeKeys) {
  const struct {
    std::uint16_t code;
    const char* name;
  } kCases[] = {{0x0D, "Return"},    {0x10, "Shift_L"},     {0x41, "a"},
                {0x5A, "z"},         {0x30, "0"},           {0x70, "F1"},
                {0x87, "F24"},       {0x60, "KP_0"},        {0x2E, "Delete"},
                {0xBA, "semicolon"}, {0x1C, "Henkan_Mode"}, {0xAD, "XF86AudioMute"}};
  for (const auto& test : kCases) {
    const std::optional<std::uint32_t> keysym = KeysymForVirtualKey(test.code);
    ASSERT_TRUE(keysym) << test.name;
    EXPECT_STREQ(XKeysymToString(*keysym), test.name);
  }
  for (std::uint16_t unmapped : {0x00, 0x07, 0x3A, 0xE8, 0xFF, 0xFFFF})
    EXPECT_FALSE(KeysymForVirtualKey(unmapped));
  EXPECT_EQ(XButtonForDomButton(3), 8u);
  EXPECT_EQ(XButtonForDomButton(5), std::nullopt);
  EXPECT_EQ(XButtonForWheelNotch(false, 120), 4u);
  EXPECT_EQ(XButtonForWheelNotch(true, -120), 6u);
  EXPECT_EQ(XButtonForWheelNotch(false, 240), std::nullopt);
}

}  // namespace
}  // namespace quorvane
