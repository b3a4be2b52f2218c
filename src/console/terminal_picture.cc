/*
 * Applies console operations to a grid of cells with a cursor and selected colours. Writes and
 * line ends share NextRow, which scrolls at the last row, and all erasing takes its cells from
 * Erased. Clears and scrolls are also counted.
 */
#include "console/terminal_picture.h"

#include <algorithm>

namespace balvore {

TerminalCell TerminalPicture::Erased() const {
  return TerminalCell{TerminalCell::State::kDrawn, ' ',
                      TerminalColours{kOwnColour, colours_.bg}};
}

void TerminalPicture::Clear(TerminalColours colours) {
  colours_ = colours;
  // Erased reads colours_, so the new colours must be stored before this fill.
  for (auto& row : cells_) row.fill(Erased());
  column_ = 1;
  row_ = 1;
  ++clears_;
  clear_colours_ = colours;
  scrolls_ = 0;
}

void TerminalPicture::MoveCursor(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
  column_ = column;
  row_ = row;
}

void TerminalPicture::Write(std::string_view cp437) {
  for (const char ch : cp437) {
    At(column_, row_) = TerminalCell{TerminalCell::State::kDrawn,
                                     static_cast<uint8_t>(ch), colours_};
    if (++column_ > kColumns) NextRow();
  }
}

void TerminalPicture::EndLine() { NextRow(); }

void TerminalPicture::ClearToLineEnd() {
  auto& row = cells_[row_ - 1];
  std::fill(row.begin() + (column_ - 1), row.end(), Erased());
}

void TerminalPicture::Scroll(int rows) {
  // Keeps the iterators below inside the grid: a request for 30 rows becomes 25, so no row is
  // moved and all are erased.
  rows = std::clamp(rows, 0, kRows);
  std::move(cells_.begin() + rows, cells_.end(), cells_.begin());
  for (auto it = cells_.end() - rows; it != cells_.end(); ++it)
    it->fill(Erased());
  scrolls_ += static_cast<uint32_t>(rows);
}

void TerminalPicture::NextRow() {
  column_ = 1;
  if (row_ < kRows) {
    ++row_;
  } else {
    Scroll(1);
  }
}

}  // namespace balvore
