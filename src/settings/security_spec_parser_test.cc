#include "settings/security_spec_parser.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace balvore {
namespace {

using Bytes25 = std::array<uint8_t, 25>;
using MarkSet = std::array<uint8_t, 10>;

// The expected bytes, laid out by hand: third / 100 (2), second (1),
// level (2), X marks (10), O marks (10), little-endian.
Bytes25 Layout(uint16_t third_div100, uint8_t second, uint16_t level,
               const MarkSet& x = {}, const MarkSet& o = {}) {
  Bytes25 bytes{};
  bytes[0] = static_cast<uint8_t>(third_div100);
  bytes[1] = static_cast<uint8_t>(third_div100 >> 8);
  bytes[2] = second;
  bytes[3] = static_cast<uint8_t>(level);
  bytes[4] = static_cast<uint8_t>(level >> 8);
  for (size_t i = 0; i < 10; ++i) {
    bytes[5 + i] = x[i];
    bytes[15 + i] = o[i];
  }
  return bytes;
}

MarkSet AllMarks(uint8_t first, uint8_t rest) {
  MarkSet set;
  set.fill(rest);
  set[0] = first;
  return set;
}

std::string Groups(const std::string& first, const std::string& first_gap,
                   const std::string& rest) {
  std::string marks = first + first_gap;
  for (int i = 1; i < 10; ++i) marks += rest + " ";
  return marks;
}

TEST(ParseSecuritySpecTest, AllBytesOfTheSpecification) {
  const std::string x_groups = Groups("XXXXXXXX", " ", "XXXXXXXX");
  // Two blanks after the first group shift every later group by one mark:
  // its first position reads a blank and its last mark is lost.
  const std::string shifted = Groups("XXXXOOOO", "  ", "XXXXOOOO");
  struct Case {
    std::string line;
    Bytes25 bytes;
    uint8_t from_imail;
  };
  const Case cases[] = {
      {"READSEC 100 5 250 " + x_groups, Layout(2, 5, 100, AllMarks(0xFF, 0xFF)),
       0},
      {"READSEC 10 0 0 X------- OOOOOOOO",
       Layout(0, 0, 10, {0x01}, {0x00, 0xFF}), 0},
      {"READSEC -1 0 0", Layout(0, 0, 0xFFFF), 1},
      {"READSEC 65535 0 0", Layout(0, 0, 0xFFFF), 0},
      {"READSEC 70000 300 -150", Layout(0xFFFF, 44, 4464), 0},
      {"READSEC 10", Layout(0, 0, 10), 0},
      {"READSEC", Layout(0, 0, 0), 0},
      {"READSEC 1 0 0 " + shifted,
       Layout(0, 0, 1, AllMarks(0x0F, 0x1E), AllMarks(0xF0, 0xE0)), 0},
      {"READSEC 1 0 0 xxxxxxxx oooooooo", Layout(0, 0, 1), 0},
      {"WRITESEC   7    8   950   XO.O", Layout(9, 8, 7, {0x01}, {0x0A}), 0},
      {"SYSOPSEC abc 5 -99 X", Layout(0, 5, 0, {0x01}), 0},
  };
  for (const Case& c : cases) {
    SecuritySpec spec;
    spec.bytes.fill(0xAA);  // every byte must be overwritten
    uint8_t from_imail = 7;
    ParseSecuritySpec(SettingsLine(c.line), spec, from_imail);
    EXPECT_EQ(spec.bytes, c.bytes) << c.line;
    EXPECT_EQ(from_imail, c.from_imail) << c.line;
  }
}

TEST(ParseSecuritySpecTest, ReadsNoMarkBeyondTheEightieth) {
  // Eleven groups: the eleventh is past position 80.
  std::string marks;
  for (int i = 0; i < 10; ++i) marks += "-------- ";
  marks += "XXXXXXXX";
  SecuritySpec spec;
  uint8_t from_imail = 0;
  ParseSecuritySpec(SettingsLine("READSEC 1 0 0 " + marks), spec, from_imail);
  EXPECT_EQ(spec.bytes, Layout(0, 0, 1));
}

}  // namespace
}  // namespace balvore
