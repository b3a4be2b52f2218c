/*
 * Checks that a CountedText cuts long input to its capacity, zeroes the bytes behind its length
 * and takes characters as raw bytes. Comparing Bytes() matters here, because View() stops at the
 * length and would hide stale bytes.
 */
#include "common/counted_text.h"

#include <array>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace balvore {
namespace {

using Text4 = CountedText<4>;
using Bytes4 = std::array<uint8_t, 5>;

TEST(CountedTextTest, AssignKeepsTheFirstNCharacters) {
  struct Case {
    const char* text;
    const char* kept;
    Bytes4 bytes;
  };
  const Case cases[] = {
      {"", "", {0, 0, 0, 0, 0}},
      {"AB", "AB", {2, 'A', 'B', 0, 0}},
      {"ABCD", "ABCD", {4, 'A', 'B', 'C', 'D'}},
      {"ABCDEFG", "ABCD", {4, 'A', 'B', 'C', 'D'}},
  };
  for (const Case& c : cases) {
    const Text4 text(c.text);
    EXPECT_EQ(text.View(), c.kept);
    EXPECT_EQ(text.Bytes(), c.bytes) << c.text;
    EXPECT_EQ(text.Empty(), *c.kept == '\0');
  }
}

TEST(CountedTextTest, ShorterAssignLeavesZeroBytesBehind) {
  Text4 text("WXYZ");
  // Without the fill in Assign, X, Y and Z would stay in bytes 2 to 4, and operator==, which
  // compares the whole array, would find this text unequal to a fresh one.
  text.Assign("a");
  EXPECT_EQ(text.Bytes(), (Bytes4{1, 'a', 0, 0, 0}));
  EXPECT_EQ(text, Text4("a"));
}

TEST(CountedTextTest, TruncateKeepsAPrefixAndZeroesTheRest) {
  struct Case {
    size_t length;
    Bytes4 bytes;
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0, 0}},
      {2, {2, 'A', 'B', 0, 0}},
      {3, {3, 'A', 'B', 'C', 0}},
      {4, {3, 'A', 'B', 'C', 0}},  // longer than the text: unchanged
  };
  for (const Case& c : cases) {
    Text4 text("ABC");
    text.Truncate(c.length);
    EXPECT_EQ(text.Bytes(), c.bytes) << c.length;
  }
}

TEST(CountedTextTest, StoreAtCopiesAllBytesAndMutableCharsCoverTheText) {
  Text4 text("ab");
  for (uint8_t& c : text.MutableChars()) c = static_cast<uint8_t>(c - 32);
  EXPECT_EQ(text.View(), "AB");

  std::array<uint8_t, 8> record;
  record.fill(0xEE);
  // The five bytes land at offsets 2 to 6; the filler at 0, 1 and 7 must survive.
  text.StoreAt(record, 2);
  EXPECT_EQ(record,
            (std::array<uint8_t, 8>{0xEE, 0xEE, 2, 'A', 'B', 0, 0, 0xEE}));
}

TEST(CountedTextTest, KeepsZeroAndHighBytesAsCharacters) {
  // The explicit length is needed, as the literal alone would end at its leading NUL.
  const std::string text("\0\xFE", 2);
  const CountedText<2> counted(text);
  EXPECT_EQ(counted.Length(), 2u);
  EXPECT_EQ(counted.View(), text);
}

}  // namespace
}  // namespace balvore
