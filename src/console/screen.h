// Screen: the 80 x 25 text screen the program draws on.
//
// Each cell holds a code page 437 byte and its foreground (0-15) and
// background (0-7) colours. The model applies the console rules: a write
// after column 80 goes on at column 1 of the next row, a line end or a wrap
// past row 25 scrolls the screen up one row, and a move outside the screen is
// ignored. Columns and rows count from 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace balvore {

struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  // The colours a text screen starts with (light grey on black).
  static constexpr uint8_t kStartForeground = 7;
  static constexpr uint8_t kStartBackground = 0;

  Screen();

  void Clear();
  // Returns false (and changes nothing) for a position outside the screen.
  bool MoveCursor(int column, int row);
  void SetForeground(uint8_t colour) { fg_ = colour & 0x0F; }
  void SetBackground(uint8_t colour) { bg_ = colour & 0x07; }
  // Writes the bytes at the cursor in the current colours.
  void Write(std::string_view cp437);
  void EndLine();
  void ClearToLineEnd();

  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  uint8_t Foreground() const { return fg_; }
  uint8_t Background() const { return bg_; }

  const Cell& At(int column, int row) const {
    return cells_[row - 1][column - 1];
  }
  // The characters of a row, columns 1 to 80, as code page 437 bytes.
  std::string RowText(int row) const;
  // The same without trailing blanks.
  std::string TrimmedRowText(int row) const;

 private:
  void NextRow();

  std::array<std::array<Cell, kColumns>, kRows> cells_;
  int column_ = 1;
  int row_ = 1;
  uint8_t fg_ = kStartForeground;
  uint8_t bg_ = kStartBackground;
};

}  // namespace balvore
