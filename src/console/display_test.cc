/*
 * Checks the display operations by reading the Screen model, on consoles without a rendering
 * except where noted. Progress is only held until something needs the screen, and console.screen()
 * draws it first, so each read sees the latest state. The held progress tests run the same steps
 * on a second console that draws every state at once and expect equal screens. A user break
 * request lives outside the consoles, so tests that make one clear it at the end to keep it from
 * the next test.
 */
#include "console/display.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/run_end.h"
#include "platform/signals.h"

namespace balvore {
namespace {

// The first and last column of the text on `row`, 0 when the row is blank.
std::pair<int, int> TextColumns(const Screen& screen, int row) {
  // RowText counts from 0 and columns from 1, hence the + 1 on both results; that leaves 0 free to
  // mean a blank row.
  const std::string text = screen.RowText(row);
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {0, 0};
  return {static_cast<int>(first) + 1,
          static_cast<int>(text.find_last_not_of(' ')) + 1};
}

// For 35 characters, (80 - 35) / 2 = 22 after rounding down, and the text ends at 22 + 35 - 1 =
// 56.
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

// For 79, (80 - 79) / 2 is 0, as it is for 80. Column 0 is off the screen, so the move is ignored
// and the text starts at column 1, where the cursor was put.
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
    // Reading the screen on every turn draws the held mark. Without the read, each mark would
    // replace the one before and just the last would be seen.
    shown += static_cast<char>(console.screen().At(47, 9).ch);
  }
  // The counter is raised before the mark is chosen, so the first step shows mark 1, "/", and the
  // fourth shows mark 0, "|".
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

// Both states reach 50 and 7 cells, so the second replaces the held first one and its own blanks
// fill the name field. The 48 spaces are the 46 left of that field after "ECHO" and columns 68 and
// 69. The count takes columns 70 to 76, which leaves the cursor at 77.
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
  // The "#" stands in column 68, where the 51st character must land, so finding an "L" there
  // proves the name was not cut at 50.
  console.MoveCursor(68, 11);
  console.WriteText("#");
  ShowAreaProgress(console, std::string(51, 'L'), 1, 1);
  const std::string row = console.screen().RowText(11);
  EXPECT_EQ(row.substr(17, 51), std::string(51, 'L'));  // columns 18-68
  EXPECT_EQ(row[68], ' ');                              // column 69 untouched
}

// The eleven characters fill columns 70 to 80 exactly, and writing the last cell of the row moves
// the cursor to the next one.
TEST(AreaProgressTest, FourDigitCountsFillTheRowAndWrap) {
  Console console;
  ShowAreaProgress(console, "A", 1234, 5678);
  EXPECT_EQ(console.screen().RowText(11).substr(69), "(1234/5678)");
  EXPECT_EQ(console.screen().CursorRow(), 12);
  EXPECT_EQ(console.screen().CursorColumn(), 1);
}

// The break is noticed before the text reaches the model, so nothing of "never shown" appears. The
// request is taken before "^C" is written, so that write, itself a console operation, does not
// notice it again.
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
  // A request still pending would throw here, and the uncaught RunEnd would fail the test.
  console.WriteText("after");  // the request was used up
  ClearUserBreak();
}

// A rendering for which a frame is always due: its console draws every
// progress state at once, the reference for holding them back.
class EveryStateDrawn : public Rendering {
 public:
  void ClearScreen(const Screen&) override {}
  void MoveCursor(const Screen&) override {}
  void SetForeground(const Screen&) override {}
  void SetBackground(const Screen&) override {}
  void WriteText(const Screen&, std::string_view) override {}
  void EndLine(const Screen&) override {}
  void ClearToLineEnd(const Screen&) override {}
  void RunTimeMessage(const Screen&, std::string_view) override {}
  void Finish(const Screen&, bool) override {}
  // Makes ShowProgress draw a state as soon as it has stored it, so nothing is held when the next
  // one comes. The other overrides can be empty because the model is compared, not the output.
  bool FrameDue() const override { return true; }
};

// Every cell, the colours and the cursor; empty when the screens agree.
std::string Differences(const Screen& held, const Screen& drawn) {
  std::string out;
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      if (held.At(column, row) == drawn.At(column, row)) continue;
      out += "cell " + std::to_string(column) + "," + std::to_string(row) +
             " holds '" + static_cast<char>(held.At(column, row).ch) +
             "', drawn at once '" +
             static_cast<char>(drawn.At(column, row).ch) + "'\n";
    }
  }
  if (held.CursorColumn() != drawn.CursorColumn() ||
      held.CursorRow() != drawn.CursorRow()) {
    out += "cursor differs\n";
  }
  // The current colours show in no cell until the next write, so they are compared separately.
  if (held.Foreground() != drawn.Foreground() ||
      held.Background() != drawn.Background()) {
    out += "colours differ\n";
  }
  return out;
}

// Runs the steps on a console that holds progress back and on one that
// draws every state at once; returns the exit code of a run they end.
std::optional<int> Steps(Console& console,
                         const std::function<void(Console&)>& steps) {
  // Only RunEnd counts as an end of the run; any other exception goes on to the test framework.
  try {
    steps(console);
  } catch (const RunEnd& end) {
    return end.exit_code;
  }
  return std::nullopt;
}

// Progress held back leaves the model exactly as drawing each state at
// once would, whenever it is read: also where a newer state does not cover
// an older one, and when a user break ends the run at a progress operation.
TEST(HeldProgressTest, ModelHoldsWhatEveryStateDrawnAtOnceWouldLeave) {
  struct Case {
    const char* what;
    std::function<void(Console&)> steps;
    std::optional<int> exit_code;
  };
  const std::vector<Case> cases = {
      {"names of every length",
       [](Console& c) {
         // Each state reaches 50 name cells, even the empty name, because blanks are written too.
         // The counts are equally long, so the held console draws just the last state.
         BeginAreaProgress(c);
         ShowAreaProgress(c, std::string(30, 'N'), 1, 120);
         ShowAreaProgress(c, "ECHO", 2, 120);
         ShowAreaProgress(c, std::string(50, 'F'), 3, 120);
         ShowAreaProgress(c, "", 4, 120);
       },
       std::nullopt},
      {"a shorter name after one of 51 characters keeps column 68",
       [](Console& c) {
         // The first state reaches 51 cells and the second 50, so the older one has to be drawn
         // first or the "L" in column 68 would be lost.
         ShowAreaProgress(c, std::string(51, 'L'), 1, 9);
         ShowAreaProgress(c, "B", 2, 9);
       },
       std::nullopt},
      {"a shorter count leaves the end of a longer one",
       [](Console& c) {
         // The counts take 11, 8 and 9 cells. The second does not cover the first, so the first is
         // drawn; the third covers the second and replaces it. "(-3/1000)" ends at column 78, and
         // "0)" of the first stays behind it.
         ShowAreaProgress(c, "A", 1000, 1000);
         ShowAreaProgress(c, "A", 5, 1000);
         ShowAreaProgress(c, "A", -3, 1000);
       },
       std::nullopt},
      {"counts that wrap onto row 12",
       [](Console& c) {
         // Thirteen characters from column 70 leave two for row 12. Both states reach equally far,
         // so the newer one covers those cells as well.
         ShowAreaProgress(c, "A", 10000, 65535);
         ShowAreaProgress(c, "B", 10001, 65535);
       },
       std::nullopt},
      {"the indicator, then the progress row",
       [](Console& c) {
         // The six marks replace one another while held. The cursor move in BeginAreaProgress then
         // draws the last one, "-", before the label is written.
         uint16_t steps = 0;
         ShowSpinnerMark(c, '-');
         for (int i = 0; i < 6; ++i) AdvanceSpinner(c, steps);
         BeginAreaProgress(c);
         ShowAreaProgress(c, "A", 1, 2);
       },
       std::nullopt},
      {"other operations between the states",
       [](Console& c) {
         // Each plain operation draws the held state before its own change: "x" lands behind the
         // first count, in column 77, and "B" is drawn in foreground 12 but still on the old
         // background.
         ShowAreaProgress(c, "A", 7, 120);
         c.WriteText("x");
         c.SetForeground(12);
         ShowAreaProgress(c, "B", 8, 120);
         c.SetBackground(1);
       },
       std::nullopt},
      {"a user break at the progress row",
       [](Console& c) {
         // The request is made inside the steps because the first console uses it up and the
         // second needs its own.
         ShowAreaProgress(c, "A", 1, 3);
         RequestUserBreak();
         ShowAreaProgress(c, "B", 2, 3);
       },
       255},
      {"a user break at the indicator",
       [](Console& c) {
         // The counter has already moved on when the break is noticed, but the screen keeps the
         // first mark, "/", followed by "^C".
         uint16_t steps = 0;
         AdvanceSpinner(c, steps);
         RequestUserBreak();
         AdvanceSpinner(c, steps);
       },
       255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Console held;
    Console drawn(std::make_unique<EveryStateDrawn>());
    EXPECT_EQ(Steps(held, c.steps), c.exit_code);
    EXPECT_EQ(Steps(drawn, c.steps), c.exit_code);
    // Reading the held console's screen draws its last state, so both models are complete when
    // compared.
    EXPECT_EQ(Differences(held.screen(), drawn.screen()), "");
    ClearUserBreak();
  }
}

TEST(HeldProgressTest, UserBreakShowsCaretCBehindTheLastStateShown) {
  Console console;
  ShowAreaProgress(console, "FIDO.SYSOP", 41, 120);
  RequestUserBreak();
  EXPECT_THROW(ShowAreaProgress(console, "NEVER.SHOWN", 42, 120), RunEnd);
  // The ten-character name is followed by 40 blanks of its field and columns 68 and 69. The held
  // state is drawn before "^C", which therefore starts at column 78, right after the count.
  EXPECT_EQ(console.screen().TrimmedRowText(11).substr(17),
            "FIDO.SYSOP" + std::string(42, ' ') + "(41/120)^C");
  EXPECT_EQ(console.CursorRow(), 12);
  ClearUserBreak();
}

}  // namespace
}  // namespace balvore
