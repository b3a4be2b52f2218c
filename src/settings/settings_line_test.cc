/*
 * Checks the line scanner with tables of input and expected result, where a failing row prints its
 * input. The first test fixes what Cleaned yields; later tests use Cleaned where the state after
 * reading matters and build a SettingsLine directly where it does not. Malformed input is listed
 * beside good input, because the scanner reports no errors and falls back to empty text or 0.
 */
#include "settings/settings_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "support/settings_lines.h"

namespace balvore {
namespace {

using test::Cleaned;

TEST(SettingsLineTest, CleaningStripsCommentAndUppercasesUpToSecondWord) {
  struct Case {
    std::string_view read, cleaned;
  };
  // The byte 0x7B comes directly after 'z' and 0x82 lies outside ASCII, so both must pass through
  // unchanged.
  const Case cases[] = {
      {"imailpath c:\\imail", "IMAILPATH c:\\imail"},
      {"nonet nolocal", "NONET nolocal"},
      {"KEEPAREA 5 ; keep five", "KEEPAREA 5 "},
      {"  keeparea   five", "  KEEPAREA   five"},
      {"keeparea\t5 x", "KEEPAREA\t5 x"},  // a tab joins words
      {"readsec", "READSEC"},
      {"origin \"a;b\"", "ORIGIN \"a"},  // no quoting for comments
      {"; only a comment", ""},
      {"caf\x82-z\x7B x", "CAF\x82-Z\x7B x"},  // only a..z change
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cleaned(c.read).View(), c.cleaned) << c.read;
  }
}

// The semicolon and the text behind it stay: upper-casing the line does not cut a comment.
TEST(SettingsLineTest, UppercaseLineChangesOnlyLetters) {
  SettingsLine line("status Public; delete yes \xE1");
  UppercaseLine(line);
  EXPECT_EQ(line.View(), "STATUS PUBLIC; DELETE YES \xE1");
}

TEST(SettingsLineTest, SecondWordAndRestOfLine) {
  struct Case {
    std::string_view line, second_word, rest;
  };
  // SecondWord stops at the next blank, even inside quotes, while RestOfLine keeps later words and
  // trailing blanks.
  const Case cases[] = {
      {"KEEPAREA 5", "5", "5"},
      {"KEEPAREA\t5", "", ""},
      {"KEEPAREA", "", ""},
      {"KEEPAREA   ", "", ""},
      {"", "", ""},
      {"  EXCLUDEGROUP 3 4", "3", "3 4"},
      {"READSEC   10 0 0  ", "10", "10 0 0  "},
      {"ORIGIN \"my bbs\"", "\"my", "\"my bbs\""},
  };
  for (const Case& c : cases) {
    const SettingsLine line(c.line);
    EXPECT_EQ(SecondWord(line).View(), c.second_word) << c.line;
    EXPECT_EQ(RestOfLine(line).View(), c.rest) << c.line;
  }
}

TEST(SettingsLineTest, NumberFromText) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    std::string_view text;
    int32_t number;
  };
  // The two notations treat the upper limit differently: decimal 2147483648 is out of range and
  // gives 0, but $80000000 is taken as a bit pattern and gives the smallest int32_t.
  const Case cases[] = {
      {"0", 0},
      {"-5", -5},
      {"+7", 7},
      {"00012", 12},
      {"  12", 12},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"2147483647", kMax},
      {"-2147483648", kMin},
      {"$FFFFFFFF", -1},
      {"$7FFFFFFF", kMax},
      {"$80000000", kMin},
      {"$000000001", 1},  // leading zeros are not significant
      // Everything else is 0.
      {"", 0},
      {"-", 0},
      {"+", 0},
      {"$", 0},
      {"-$", 0},
      {"12 ", 0},
      {"\t5", 0},
      {"- 5", 0},
      {"abc", 0},
      {"12abc", 0},
      {"1.5", 0},
      {"$1G", 0},
      {"$-1", 0},
      {"2147483648", 0},
      {"-2147483649", 0},
      {"99999999999999999999", 0},
      {"$100000000", 0},
      {"$123456789", 0},
      {"$FFFFFFFFF", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberFromText(c.text), c.number) << '"' << c.text << '"';
  }
}

TEST(SettingsLineTest, SecondWordNumber) {
  EXPECT_EQ(SecondWordNumber(Cleaned("KEEPAREA 5 ; keep five")), 5);
  // Only the second word is parsed; the rest of the line, "-5 7", would be no number and read as
  // 0.
  EXPECT_EQ(SecondWordNumber(Cleaned("KEEPAREA -5 7")), -5);
  EXPECT_EQ(SecondWordNumber(Cleaned("KEEPAREA $1F")), 31);
  EXPECT_EQ(SecondWordNumber(Cleaned("KEEPAREA")), 0);
  EXPECT_EQ(SecondWordNumber(Cleaned("KEEPAREA\t5")), 0);
  EXPECT_EQ(SecondWordNumber(Cleaned("KEEPAREA 12abc")), 0);
  // Out of range gives 0, not the wrapped value -1294967296.
  EXPECT_EQ(SecondWordNumber(Cleaned("KEEPAREA 3000000000")), 0);
}

TEST(SettingsLineTest, YesFlagLooksAtTheWholeCleanedLine) {
  struct Case {
    std::string_view read;
    uint8_t flag;
  };
  // The search is for letters, not for a word: "eyesore" holds YES, and so does a line whose first
  // word is YES. A YES behind a semicolon is gone before the search.
  const Case cases[] = {
      {"ACTIVE yes", 1}, {"ACTIVE Yes", 1},      {"active eyesore", 1},
      {"ACTIVE Y", 0},   {"ACTIVE NO", 0},       {"ACTIVE", 0},
      {"YES", 1},        {"ACTIVE NO ; YES", 0},
  };
  for (const Case& c : cases) {
    const SettingsLine line = Cleaned(c.read);
    const SettingsLine before = line;
    EXPECT_EQ(YesFlag(line), c.flag) << c.read;
    EXPECT_EQ(line, before) << "the line itself stays as it was";
  }
}

TEST(SettingsLineTest, QuotedText) {
  const std::string seventy(70, 'q');
  struct Case {
    std::string read, text;
  };
  // A missing quote and an empty pair give the same empty text. The opening quote may stand inside
  // a word, and text past 60 characters is dropped.
  const Case cases[] = {
      {"ORIGIN \"abc", "abc"},
      {"ORIGIN abc", ""},
      {"ORIGIN \"\"", ""},
      {"ORIGIN \"My BBS\" and \"more\"", "My BBS"},
      {"ORIGIN x\"-1\"", "-1"},
      {"ORIGIN \"" + seventy + "\"", seventy.substr(0, 60)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuotedText(Cleaned(c.read)).View(), c.text) << c.read;
  }
}

}  // namespace
}  // namespace balvore
