// CellConsole: a text console that is written cell by cell, as the Windows
// console is, instead of by a stream of control sequences.
//
// Columns and rows count from 1 at the top left of the console's window as
// it was when the program started. Attributes are the console's: foreground
// bits 0-3 (blue, green, red, intensity) and background bits 4-6, the PC
// colours one to one. Cells outside the console are dropped. A call returns
// false only when the console no longer takes output.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace balvore {

struct ConsoleCell {
  char16_t glyph = u' ';
  uint16_t attributes = 0x07;
};

class CellConsole {
 public:
  virtual ~CellConsole() = default;

  // The attributes the console had when the program started.
  virtual uint16_t OriginalAttributes() const = 0;

  // Fills the whole window with blanks in `attributes`.
  [[nodiscard]] virtual bool Clear(uint16_t attributes) = 0;
  // Writes `cells` from the column and row given, within one row.
  [[nodiscard]] virtual bool WriteCells(int column, int row,
                                        std::span<const ConsoleCell> cells) = 0;
  [[nodiscard]] virtual bool MoveCursor(int column, int row) = 0;
  // Sets the attributes of text written from now on, also by whatever runs
  // after the program.
  [[nodiscard]] virtual bool SetAttributes(uint16_t attributes) = 0;
  // Writes text at the cursor as the console writes a stream: CR and LF
  // move the cursor, the console wraps and scrolls.
  [[nodiscard]] virtual bool WriteText(std::u16string_view text) = 0;
};

// The console that standard output writes to, or null when standard output
// is not such a console (a pipe, a file, and on POSIX hosts a terminal).
std::unique_ptr<CellConsole> OpenStandardOutputConsole();

}  // namespace balvore
