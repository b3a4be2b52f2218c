/*
 * Checks the cell rendering through a real Console: each operation changes the Screen model, the
 * rendering turns the difference into cell console calls, and a recording fake keeps what a user
 * would see. The Console owns the rendering and the rendering owns the fake, so a test takes a
 * reference before handing the fake over and may use it only while that Console lives. Each test
 * clears the screen first, which replaces the fake's filler cells.
 */
#include "console/cell_rendering.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/run_end.h"
#include "console/console.h"
#include "console/cp437.h"

namespace balvore {
namespace {

// A console of 80 x 25 cells that records what it is told.
class FakeConsole : public CellConsole {
 public:
  // One WriteCells call, so a test can check how the changes were grouped and not just the final
  // cells. Clear leaves no entry here.
  struct Write {
    int column, row;
    size_t cells;
    friend bool operator==(const Write&, const Write&) = default;
  };

  explicit FakeConsole(uint16_t original) : original_(original) {
    // A cell that is neither cleared nor written keeps this filler and so fails a comparison with
    // the model.
    for (auto& row : cells_) row.fill({u'?', 0xFF});  // what was there before
  }

  uint16_t OriginalAttributes() const override { return original_; }
  bool Clear(uint16_t attributes) override {
    for (auto& row : cells_) row.fill({u' ', attributes});
    return working;
  }
  bool WriteCells(int column, int row,
                  std::span<const ConsoleCell> cells) override {
    // Recorded before the loop advances `column`, so the entry keeps the first column of the run.
    writes.push_back({column, row, cells.size()});
    // Columns and rows count from 1, the arrays from 0: column 10 of row 3 is cells_[2][9]. The
    // row stays fixed, so a run has to end by column 80.
    for (const ConsoleCell& cell : cells) cells_[row - 1][column++ - 1] = cell;
    return working;
  }
  bool MoveCursor(int column, int row) override {
    cursor_column = column;
    cursor_row = row;
    return working;
  }
  bool SetAttributes(uint16_t value) override {
    attributes = value;
    return working;
  }
  bool WriteText(std::u16string_view value) override {
    text += value;
    return working;
  }

  const ConsoleCell& At(int column, int row) const {
    return cells_[row - 1][column - 1];
  }

  // The answer of every call that reports success. When false, the calls still record what they
  // were given.
  bool working = true;
  std::vector<Write> writes;
  int cursor_column = 0, cursor_row = 0;
  uint16_t attributes = 0;
  std::u16string text;

 private:
  uint16_t original_;
  std::array<std::array<ConsoleCell, Screen::kColumns>, Screen::kRows> cells_;
};

// The console shows every cell of the model: its glyph and its colours.
void ExpectShowsModel(const FakeConsole& fake, const Screen& screen) {
  // A failed ASSERT leaves only this helper, at the first cell that differs; the calling test goes
  // on.
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& cell = screen.At(column, row);
      const ConsoleCell& shown = fake.At(column, row);
      ASSERT_EQ(shown.glyph, Cp437ToUnicode(cell.ch)) << column << "," << row;
      // Foreground in the low four bits, background above them. This holds for a console whose own
      // colours are 0x07, since the first clear shows the console's colours and not the model's.
      ASSERT_EQ(shown.attributes, cell.fg | cell.bg << 4)
          << column << "," << row;
    }
  }
  EXPECT_EQ(fake.cursor_column, screen.CursorColumn());
  EXPECT_EQ(fake.cursor_row, screen.CursorRow());
}

// The 22 characters from column 75 put six cells on row 2 and sixteen on row 3, so one operation
// changes two rows.
TEST(CellRenderingTest, ConsoleShowsTheModelAfterEveryOperation) {
  auto owned = std::make_unique<FakeConsole>(0x07);
  FakeConsole& fake = *owned;
  Console console(std::make_unique<CellRendering>(std::move(owned)));
  console.ClearScreen();
  ExpectShowsModel(fake, console.screen());

  console.SetForeground(14);
  console.SetBackground(1);
  console.MoveCursor(75, 2);
  console.WriteText("\xFE wraps past column 80");  // block, then the wrap
  ExpectShowsModel(fake, console.screen());
  console.MoveCursor(1, 25);
  console.WriteText("bottom row");
  console.EndLine();  // the screen scrolls up one row
  ExpectShowsModel(fake, console.screen());
  console.SetForeground(12);
  console.MoveCursor(5, 10);
  console.ClearToLineEnd();
  console.WriteText("\x01\x1B");  // control codes show as glyphs
  ExpectShowsModel(fake, console.screen());
  console.ClearScreen();  // a later clear: in the current colours
  ExpectShowsModel(fake, console.screen());
  // Foreground 12 and background 1 give 12 | 1 << 4 = 0x1C; the last cell shows that the later
  // clear coloured the whole screen.
  EXPECT_EQ(fake.At(80, 25).attributes, 0x1C);
}

TEST(CellRenderingTest,
     FirstClearKeepsTheConsoleColoursAndOnlyChangesAreWritten) {
  auto owned = std::make_unique<FakeConsole>(0x1F);  // white on blue
  FakeConsole& fake = *owned;
  Console console(std::make_unique<CellRendering>(std::move(owned)));
  console.ClearScreen();
  EXPECT_EQ(fake.At(1, 1).glyph, u' ');
  EXPECT_EQ(fake.At(1, 1).attributes, 0x1F);
  // The first clear goes through Clear alone and leaves no cell to write afterwards.
  EXPECT_TRUE(fake.writes.empty());

  console.MoveCursor(10, 3);
  console.WriteText("ok");
  console.MoveCursor(10, 3);
  console.WriteText("oK");  // one cell differs
  // The first text goes out as one run of two cells. In the second the "o" is unchanged, so just
  // column 11 is written, and moving the cursor writes no cells.
  EXPECT_EQ(fake.writes,
            (std::vector<FakeConsole::Write>{{10, 3, 2}, {11, 3, 1}}));
  EXPECT_EQ(fake.At(11, 3).glyph, u'K');
  EXPECT_EQ(fake.At(11, 3).attributes, 0x07);
  EXPECT_EQ(fake.At(12, 3).attributes, 0x1F);  // untouched blank
}

TEST(CellRenderingTest,
     RunTimeMessageAtTheCursorAndColoursStayForWhatRunsNext) {
  {
    auto owned = std::make_unique<FakeConsole>(0x07);
    FakeConsole& fake = *owned;
    Console console(std::make_unique<CellRendering>(std::move(owned)));
    console.ClearScreen();
    console.SetForeground(10);
    console.WriteText("Reading");
    console.WriteRunTimeMessage("Runtime error 002 at 0001:0002.\r\n");
    console.Finish();
    // "Reading" fills columns 1 to 7. The message goes to the console as text and not into the
    // model, so the last cursor position set is still column 8.
    EXPECT_EQ(fake.cursor_column, 8);
    EXPECT_EQ(fake.text, u"Runtime error 002 at 0001:0002.\r\n");
    EXPECT_EQ(fake.attributes, 0x0A);
  }
  {
    auto owned = std::make_unique<FakeConsole>(0x07);
    FakeConsole& fake = *owned;
    Console console(std::make_unique<CellRendering>(std::move(owned)));
    console.ClearScreen();
    console.SetForeground(3);
    console.SetBackground(4);
    console.Finish();
    // Foreground 3 and background 4 give 0x43, set by Finish without any message having been
    // written.
    EXPECT_EQ(fake.attributes, 0x43);
    EXPECT_TRUE(fake.text.empty());
  }
}

TEST(CellRenderingTest, WithoutColourEveryCellHasTheConsoleColours) {
  auto owned = std::make_unique<FakeConsole>(0x1F);
  FakeConsole& fake = *owned;
  Console console(std::make_unique<CellRendering>(std::move(owned), false));
  console.ClearScreen();
  console.SetForeground(12);
  console.SetBackground(4);
  console.WriteText("red");
  console.ClearScreen();
  console.WriteText("x");
  console.Finish();
  EXPECT_EQ(fake.At(1, 1).glyph, u'x');
  EXPECT_EQ(fake.At(1, 1).attributes, 0x1F);
  EXPECT_EQ(fake.At(80, 25).attributes, 0x1F);
  // With colour, 12 on 4 would have left 0x4C here.
  EXPECT_EQ(fake.attributes, 0x1F);
}

TEST(CellRenderingTest, ConsoleThatTakesNoOutputEndsTheRunWith162) {
  auto owned = std::make_unique<FakeConsole>(0x07);
  FakeConsole& fake = *owned;
  Console console(std::make_unique<CellRendering>(std::move(owned)));
  console.ClearScreen();
  // Set after the clear, so the failure comes from the text write. Console's destructor does not
  // call Finish, so unwinding makes no further call to the fake.
  fake.working = false;
  try {
    console.WriteText("x");
    FAIL() << "the write went on";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.exit_code, 162);
  }
}

}  // namespace
}  // namespace balvore
