#include "console/display.h"

#include <string>

#include <gtest/gtest.h>

#include "common/run_end.h"
#include "platform/signals.h"

namespace balvore {
namespace {

// The first and last column of the text on `row`, 0 when the row is blank.
std::pair<int, int> TextColumns(const Screen& screen, int row) {
  const std::string text = screen.RowText(row);
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {0, 0};
  return {static_cast<int>(first) + 1,
          static_cast<int>(text.find_last_not_of(' ')) + 1};
}

TEST(CenterLineTest, StartsAtHalfTheFreeColumnsRoundedDown) {
  struct Case {
    size_t length;
    int first, last;
  };
  for (const Case& c : {Case{32, 24, 55}, Case{26, 27, 52}, Case{35, 22, 56},
                        Case{1, 39, 39}}) {
    Console console;
    console.MoveCursor(1, 3);
    CenterLine(console, std::string(c.length, 'x'));
    EXPECT_EQ(TextColumns(console.screen(), 3), std::pair(c.first, c.last))
        << c.length;
    EXPECT_EQ(console.screen().CursorRow(), 4);
    EXPECT_EQ(console.screen().CursorColumn(), 1);
  }
}

TEST(CenterLineTest, TextOf79OrMoreStartsWhereTheCursorStands) {
  for (size_t length : {79u, 80u}) {
    Console console;
    console.MoveCursor(1, 2);
    CenterLine(console, std::string(length, 'x'));
    EXPECT_EQ(TextColumns(console.screen(), 2), std::pair(1, int(length)));
  }
}

TEST(SpinnerTest, AdvanceShowsTheMarksInTurnAtColumn47Row9) {
  Console console;
  uint16_t steps = 0;
  std::string shown;
  for (int i = 0; i < 5; ++i) {
    AdvanceSpinner(console, steps);
    shown += static_cast<char>(console.screen().At(47, 9).ch);
  }
  EXPECT_EQ(shown, "/-\\|/");
  EXPECT_EQ(steps, 5);
  ShowSpinnerMark(console, '-');
  EXPECT_EQ(console.screen().At(47, 9).ch, '-');
  EXPECT_EQ(steps, 5);

  steps = 65535;  // the counter wraps to 0, which shows "|"
  AdvanceSpinner(console, steps);
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(console.screen().At(47, 9).ch, '|');
}

TEST(AreaProgressTest, ShorterNameBlanksTheRestOfALongerOne) {
  Console console;
  BeginAreaProgress(console);
  ShowAreaProgress(console, std::string(30, 'N'), 1, 120);
  ShowAreaProgress(console, "ECHO", 7, 120);
  EXPECT_EQ(console.screen().TrimmedRowText(11),
            "   \xC0 Curr. Area: ECHO" + std::string(48, ' ') + "(7/120)");
  EXPECT_EQ(console.screen().CursorColumn(), 77);
}

TEST(AreaProgressTest, NameOf51CharactersGetsNoBlanks) {
  Console console;
  console.MoveCursor(68, 11);
  console.WriteText("#");
  ShowAreaProgress(console, std::string(51, 'L'), 1, 1);
  const std::string row = console.screen().RowText(11);
  EXPECT_EQ(row.substr(17, 51), std::string(51, 'L'));  // columns 18-68
  EXPECT_EQ(row[68], ' ');                              // column 69 untouched
}

TEST(AreaProgressTest, FourDigitCountsFillTheRowAndWrap) {
  Console console;
  ShowAreaProgress(console, "A", 1234, 5678);
  EXPECT_EQ(console.screen().RowText(11).substr(69), "(1234/5678)");
  EXPECT_EQ(console.screen().CursorRow(), 12);
  EXPECT_EQ(console.screen().CursorColumn(), 1);
}

TEST(UserBreakTest, NextScreenWriteShowsCaretCAndEndsTheRun) {
  Console console;
  console.WriteText("before");
  RequestUserBreak();
  try {
    console.WriteText("never shown");
    FAIL() << "the run went on";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.exit_code, 255);
  }
  EXPECT_EQ(console.screen().TrimmedRowText(1), "before^C");
  EXPECT_EQ(console.screen().CursorRow(), 2);
  EXPECT_EQ(console.screen().CursorColumn(), 1);
  console.WriteText("after");  // the request was used up
  ClearUserBreak();
}

}  // namespace
}  // namespace balvore
