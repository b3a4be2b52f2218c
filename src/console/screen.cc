#include "console/screen.h"

#include <algorithm>

namespace balvore {

Screen::Screen() { Clear(); }

void Screen::Clear() {
  for (auto& row : cells_) row.fill(Cell{' ', fg_, bg_});
  column_ = 1;
  row_ = 1;
}

bool Screen::MoveCursor(int column, int row) {
  if (column < 1 || column > kColumns || row < 1 || row > kRows) return false;
  column_ = column;
  row_ = row;
  return true;
}

void Screen::Write(std::string_view cp437) {
  while (!cp437.empty()) {
    // The part that fits on the cursor's row, then the wrap.
    const size_t room = static_cast<size_t>(kColumns - column_ + 1);
    const std::string_view piece = cp437.substr(0, room);
    Cell* cell = &cells_[row_ - 1][column_ - 1];
    for (const char ch : piece)
      *cell++ = Cell{static_cast<uint8_t>(ch), fg_, bg_};
    cp437.remove_prefix(piece.size());
    column_ += static_cast<int>(piece.size());
    if (column_ > kColumns) NextRow();
  }
}

void Screen::EndLine() { NextRow(); }

void Screen::ClearToLineEnd() {
  auto& row = cells_[row_ - 1];
  std::fill(row.begin() + (column_ - 1), row.end(), Cell{' ', fg_, bg_});
}

// Column 1 of the next row; past the last row the screen scrolls up one
// row and the new bottom row is blank in the current colours.
void Screen::NextRow() {
  column_ = 1;
  if (row_ < kRows) {
    ++row_;
    return;
  }
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_.back().fill(Cell{' ', fg_, bg_});
}

std::string Screen::RowText(int row) const {
  std::string text;
  text.reserve(kColumns);
  for (const Cell& cell : cells_[row - 1])
    text.push_back(static_cast<char>(cell.ch));
  return text;
}

std::string Screen::TrimmedRowText(int row) const {
  std::string text = RowText(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace balvore
