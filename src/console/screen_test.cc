/*
 * Checks Screen through its public calls: each test places the cursor or sets colours, writes or
 * clears, then reads back rows, cells and the cursor. Every test builds its own Screen, so no
 * state passes between them. TrimmedRowText drops trailing blanks, so the colours of blanked cells
 * are checked through At.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

namespace balvore {
namespace {

TEST(ScreenTest, WriteWrapsAfterColumn80AndKeepsColours) {
  Screen screen;
  screen.SetForeground(10);
  screen.SetBackground(3);
  // Columns 78 to 80 have room for three bytes (80 - 78 + 1), so "abc" ends row 4 and "d" wraps to
  // row 5.
  ASSERT_TRUE(screen.MoveCursor(78, 4));
  screen.Write("abcd");
  EXPECT_EQ(screen.TrimmedRowText(4), std::string(77, ' ') + "abc");
  EXPECT_EQ(screen.TrimmedRowText(5), "d");
  EXPECT_EQ(screen.CursorColumn(), 2);
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.At(80, 4), (Cell{'c', 10, 3}));
  EXPECT_EQ(screen.At(1, 5), (Cell{'d', 10, 3}));
}

TEST(ScreenTest, MoveOutsideTheScreenIsIgnored) {
  Screen screen;
  ASSERT_TRUE(screen.MoveCursor(5, 6));
  for (auto [column, row] :
       {std::pair{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-3, 4}}) {
    EXPECT_FALSE(screen.MoveCursor(column, row)) << column << "," << row;
    EXPECT_EQ(screen.CursorColumn(), 5);
    EXPECT_EQ(screen.CursorRow(), 6);
  }
  EXPECT_TRUE(screen.MoveCursor(80, 25));
}

TEST(ScreenTest, LineEndAndWrapPastRow25Scroll) {
  Screen screen;
  screen.Write("top");
  screen.MoveCursor(1, 25);
  screen.Write("bottom");
  screen.EndLine();
  EXPECT_EQ(screen.CursorRow(), 25);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.TrimmedRowText(24), "bottom");
  EXPECT_EQ(screen.TrimmedRowText(25), "");
  EXPECT_EQ(screen.TrimmedRowText(1), "");  // "top" scrolled off

  // One cell is left here: "x" fills it, and the wrap scrolls before "y" is written, taking
  // "bottom" from row 24 to 23.
  screen.MoveCursor(80, 25);
  screen.Write("xy");
  EXPECT_EQ(screen.TrimmedRowText(23), "bottom");
  EXPECT_EQ(screen.TrimmedRowText(24), std::string(79, ' ') + "x");
  EXPECT_EQ(screen.TrimmedRowText(25), "y");
}

TEST(ScreenTest, ClearToLineEndBlanksFromTheCursorInCurrentColours) {
  Screen screen;
  screen.Write(std::string(80, '#'));  // wraps to row 2
  // The full-row write left the cursor on row 2, so it goes back before columns 30 to 80 are
  // blanked.
  screen.MoveCursor(30, 1);
  screen.SetBackground(1);
  screen.ClearToLineEnd();
  EXPECT_EQ(screen.TrimmedRowText(1), std::string(29, '#'));
  EXPECT_EQ(screen.At(80, 1), (Cell{' ', 7, 1}));
  EXPECT_EQ(screen.CursorColumn(), 30);
}

TEST(ScreenTest, ClearFillsWithCurrentColoursAndHomesTheCursor) {
  Screen screen;
  screen.Write("text");
  screen.SetForeground(14);
  screen.SetBackground(2);
  screen.Clear();
  EXPECT_EQ(screen.At(1, 1), (Cell{' ', 14, 2}));
  EXPECT_EQ(screen.At(80, 25), (Cell{' ', 14, 2}));
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_EQ(screen.CursorRow(), 1);
}

}  // namespace
}  // namespace balvore
