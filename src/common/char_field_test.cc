/*
 * Pins where the text of a fixed-size field stops, from an all-NUL field up to the 255 bytes a
 * CountedText can hold.
 */
#include "common/char_field.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace balvore {
namespace {

TEST(CharFieldTest, TextFromCharField) {
  const std::vector<uint8_t> ab = {'A', 'B', 0, 0};
  const std::vector<uint8_t> nuls(8, 0);
  // Y and Z stand behind the first NUL and must not show up.
  const std::vector<uint8_t> stale = {'X', 0, 'Y', 'Z'};
  const std::vector<uint8_t> full(51, 'n');
  const std::vector<uint8_t> widest(255, 'w');
  EXPECT_EQ(TextFromCharField(ab).View(), "AB");
  EXPECT_EQ(TextFromCharField(nuls).View(), "");
  EXPECT_EQ(TextFromCharField(stale).View(), "X");
  EXPECT_EQ(TextFromCharField(full).View(), std::string(51, 'n'));
  EXPECT_EQ(TextFromCharField(widest).View(), std::string(255, 'w'));
}

}  // namespace
}  // namespace balvore
