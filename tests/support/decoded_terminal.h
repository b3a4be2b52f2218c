// DecodedTerminal: a small terminal for tests. It applies the control
// sequences the terminal rendering sends and keeps the 80 x 25 cells that
// result: each one's glyph (UTF-8) and colours, and the cursor. It knows
// what the rendering may send: CUP, CUF, CHA, CR, LF (scrolling at the
// bottom), ED 2, EL, SGR 0, 30-37, 39, 40-47, 49, 90-97, and the wait to
// wrap after column 80. Anything else throws, so a test fails on it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/terminal_picture.h"

namespace balvore::test {

struct DecodedCell {
  std::string glyph;
  int fg = kOwnColour;
  int bg = kOwnColour;
  friend bool operator==(const DecodedCell&, const DecodedCell&) = default;
};

class DecodedTerminal {
 public:
  // What the terminal shows before the program: row 1 all "a", row 2 all
  // "b", and so on to row 25 all "y", so that a row scrolled shows it.
  DecodedTerminal();
  static std::string Before(int row) { return std::string(1, 'a' + row - 1); }

  void Apply(std::string_view bytes);

  const DecodedCell& At(int column, int row) const {
    return cells_[row - 1][column - 1];
  }
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  int Foreground() const { return fg_; }
  int Background() const { return bg_; }
  // The glyphs of a row, without trailing blanks.
  std::string RowText(int row) const;

  friend bool operator==(const DecodedTerminal&,
                         const DecodedTerminal&) = default;

 private:
  void Sequence(std::string_view parameters, char final);
  void Print(std::string glyph);
  void LineFeed();
  DecodedCell Erased() const;

  std::array<std::array<DecodedCell, 80>, 25> cells_;
  int column_ = 1;
  int row_ = 1;
  bool wrap_pending_ = false;
  int fg_ = kOwnColour;
  int bg_ = kOwnColour;
};

// Whether two terminals show the same cells and cursor (the colours selected
// for the next write aside); the first difference is described.
std::string Difference(const DecodedTerminal& a, const DecodedTerminal& b);

// Whether `terminal` shows `picture`: every cell the picture has drawn, in
// its glyph and colours (with `colour` false, glyphs only), every untouched
// cell as before (moved up by the picture's scrolls), and the cursor. The first
// difference is described.
std::string Mismatch(const DecodedTerminal& terminal,
                     const TerminalPicture& picture, bool colour = true);

}  // namespace balvore::test
