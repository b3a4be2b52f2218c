// Windows implementation of CellConsole: the console screen buffer of
// standard output, through the console API.
#include <algorithm>
#include <vector>

#include <windows.h>

#include "platform/cell_console.h"

namespace balvore {
namespace {

// Draws inside the window rectangle captured at construction; later scrolling or resizing does not
// change it. Callers count columns and rows from 1, and left_ and top_ turn them into screen
// buffer coordinates, which count from 0.
class WindowsConsole : public CellConsole {
 public:
  // The bounds in srWindow are inclusive, hence the + 1: Left 0 and Right 79 make 80 columns.
  WindowsConsole(HANDLE handle, const CONSOLE_SCREEN_BUFFER_INFO& info)
      : handle_(handle),
        left_(info.srWindow.Left),
        top_(info.srWindow.Top),
        columns_(info.srWindow.Right - info.srWindow.Left + 1),
        rows_(info.srWindow.Bottom - info.srWindow.Top + 1),
        original_attributes_(info.wAttributes) {}

  uint16_t OriginalAttributes() const override { return original_attributes_; }

  bool Clear(uint16_t attributes) override {
    const DWORD length = static_cast<DWORD>(columns_);
    // Filled row by row because a fill runs on into the next buffer row, and the buffer may be
    // wider than the window.
    for (int row = 0; row < rows_; ++row) {
      const COORD start = {static_cast<SHORT>(left_),
                           static_cast<SHORT>(top_ + row)};
      DWORD done = 0;
      if (!FillConsoleOutputCharacterW(handle_, L' ', length, start, &done) ||
          !FillConsoleOutputAttribute(handle_, attributes, length, start,
                                      &done)) {
        return false;
      }
    }
    return true;
  }

  // Only the part inside the window is written.
  bool WriteCells(int column, int row,
                  std::span<const ConsoleCell> cells) override {
    if (row < 1 || row > rows_ || column < 1 || column > columns_) return true;
    // Clips at the right edge: with 80 columns, 5 cells at column 78 become 3.
    const size_t count =
        std::min(cells.size(), static_cast<size_t>(columns_ - column + 1));
    buffer_.resize(count);
    for (size_t i = 0; i < count; ++i) {
      buffer_[i].Char.UnicodeChar = static_cast<WCHAR>(cells[i].glyph);
      buffer_[i].Attributes = cells[i].attributes;
    }
    // With top_ at 100, row 1 is buffer row 100.
    const SHORT x = static_cast<SHORT>(left_ + column - 1);
    const SHORT y = static_cast<SHORT>(top_ + row - 1);
    SMALL_RECT region = {x, y, static_cast<SHORT>(x + count - 1), y};
    return WriteConsoleOutputW(handle_, buffer_.data(),
                               {static_cast<SHORT>(count), 1}, {0, 0},
                               &region) != 0;
  }

  bool MoveCursor(int column, int row) override {
    // Unlike WriteCells, a position outside the window is a failure here.
    if (row < 1 || row > rows_ || column < 1 || column > columns_) return false;
    const COORD at = {static_cast<SHORT>(left_ + column - 1),
                      static_cast<SHORT>(top_ + row - 1)};
    return SetConsoleCursorPosition(handle_, at) != 0;
  }

  bool SetAttributes(uint16_t attributes) override {
    return SetConsoleTextAttribute(handle_, attributes) != 0;
  }

  bool WriteText(std::u16string_view text) override {
    // One call may take only part of the text, so the rest is sent again; a call that takes
    // nothing counts as failure, or the loop would not end.
    while (!text.empty()) {
      DWORD written = 0;
      if (!WriteConsoleW(handle_, text.data(), static_cast<DWORD>(text.size()),
                         &written, nullptr) ||
          written == 0) {
        return false;
      }
      text.remove_prefix(written);
    }
    return true;
  }

 private:
  // Comes from GetStdHandle and is not closed here.
  HANDLE handle_;
  int left_, top_;  // the window's place in the screen buffer at the start
  int columns_, rows_;
  uint16_t original_attributes_;
  // Kept between WriteCells calls to reuse its storage.
  std::vector<CHAR_INFO> buffer_;
};

}  // namespace

std::unique_ptr<CellConsole> OpenStandardOutputConsole() {
  HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  // The query fails when output is redirected to a file or pipe, so nullptr also means there is no
  // console to draw on.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      !GetConsoleScreenBufferInfo(handle, &info)) {
    return nullptr;
  }
  return std::make_unique<WindowsConsole>(handle, info);
}

}  // namespace balvore
