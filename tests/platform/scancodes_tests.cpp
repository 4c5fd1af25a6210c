// The key to scan code set 1 table.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/pc/scancodes.h"

// Checks the key table three ways: the bytes PcKeyBytes gives for a press and a release, the
// table's order and uniqueness, and name lookup through FindPcKey.
TEST(ScanCodes, BytesOfPressAndRelease) {
  using B = std::vector<uint8_t>;
  struct Case {
    PCKEY key;
    B down, up;
  };
  // A release repeats the press code with bit 0x80 set, so 0x1E becomes 0x9E, while an 0xE0 prefix
  // stays unchanged. PRINTSCREEN releases its two codes in reverse order, and PAUSE sends
  // everything on press.
  const Case cases[] = {
      {PCKEY::ESCAPE, {0x01}, {0x81}},
      {PCKEY::A, {0x1E}, {0x9E}},
      {PCKEY::Z, {0x2C}, {0xAC}},
      {PCKEY::MINUS, {0x0C}, {0x8C}},
      {PCKEY::EQUALS, {0x0D}, {0x8D}},
      {PCKEY::F12, {0x58}, {0xD8}},
      {PCKEY::KP_8, {0x48}, {0xC8}},
      {PCKEY::UP, {0xE0, 0x48}, {0xE0, 0xC8}},
      {PCKEY::LEFT, {0xE0, 0x4B}, {0xE0, 0xCB}},
      {PCKEY::RIGHT, {0xE0, 0x4D}, {0xE0, 0xCD}},
      {PCKEY::DOWN, {0xE0, 0x50}, {0xE0, 0xD0}},
      {PCKEY::RIGHTCTRL, {0xE0, 0x1D}, {0xE0, 0x9D}},
      {PCKEY::KP_ENTER, {0xE0, 0x1C}, {0xE0, 0x9C}},
      {PCKEY::PRINTSCREEN, {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
      {PCKEY::PAUSE, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PcKeyBytes(c.key, true), c.down) << PcKeyInfo(c.key).name;
    EXPECT_EQ(PcKeyBytes(c.key, false), c.up) << PcKeyInfo(c.key).name;
  }
}

TEST(ScanCodes, TableIsInEnumOrderWithUniqueNamesAndCodes) {
  const auto& table = PcKeyTable();
  ASSERT_EQ(table.size(), static_cast<size_t>(PCKEY::COUNT));
  std::set<std::string> names;
  std::set<int> codes;
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(static_cast<size_t>(table[i].key), i) << table[i].name;
    EXPECT_TRUE(names.insert(table[i].name).second) << table[i].name;
    if (table[i].key != PCKEY::PAUSE && table[i].key != PCKEY::PRINTSCREEN) {
      // The 0x100 bit separates keys that differ only by prefix: KP_8 gives 0x48, UP gives 0x148.
      EXPECT_TRUE(codes.insert(table[i].code | (table[i].extended ? 0x100 : 0)).second) << table[i].name;
    }
    // Bit 0x80 must stay free, since it marks a release.
    EXPECT_LT(table[i].code, 0x80) << table[i].name;
  }
}

TEST(ScanCodes, NamesAreFoundWithoutRegardToCase) {
  // Starts as a different key, so the first match must overwrite it.
  PCKEY key = PCKEY::A;
  EXPECT_TRUE(FindPcKey("escape", key));
  EXPECT_EQ(key, PCKEY::ESCAPE);
  EXPECT_TRUE(FindPcKey("PAGEDOWN", key));
  EXPECT_EQ(key, PCKEY::PAGEDOWN);
  // Only whole names match, neither a shortened nor a lengthened one.
  EXPECT_FALSE(FindPcKey("Esc", key));
  EXPECT_FALSE(FindPcKey("", key));
  EXPECT_FALSE(FindPcKey("Escape2", key));
}
