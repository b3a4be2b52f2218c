// TerminalPicture: what a terminal shows, cell by cell, after the terminal
// rendering's control sequences.
//
// It follows the console operations as the sequences do them, so its cells
// carry the terminal's colours: a palette colour where one was selected, the
// terminal's own (kOwnColour) where none was. Erased cells (a clear, a clear
// to the line end, a row scrolled in) take the selected background and the
// terminal's own foreground, as a terminal erases them. Cells no operation
// has touched yet keep whatever the terminal showed before the program.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace balvore {

inline constexpr int8_t kOwnColour = -1;

struct TerminalColours {
  int8_t fg = kOwnColour;  // 0-15 or kOwnColour
  int8_t bg = kOwnColour;  // 0-7 or kOwnColour
  friend bool operator==(TerminalColours, TerminalColours) = default;
};

struct TerminalCell {
  enum class State : uint8_t {
    kUntouched,  // as the terminal showed it before the program
    kUnknown,    // changed in a way not followed (a frame must redraw it)
    kDrawn,      // shows ch in colours
  };
  State state = State::kUntouched;
  uint8_t ch = ' ';  // code page 437
  TerminalColours colours;
  friend bool operator==(const TerminalCell&, const TerminalCell&) = default;
};

class TerminalPicture {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  // Selects the colours of the next writes and erases.
  void SetColours(TerminalColours colours) { colours_ = colours; }
  // Selects `colours`, then erases the whole screen; the cursor goes home.
  void Clear(TerminalColours colours);
  // Ignored outside the screen.
  void MoveCursor(int column, int row);
  // Writes at the cursor; after column 80 the cursor goes to column 1 of the
  // next row, scrolling past the last one.
  void Write(std::string_view cp437);
  // Column 1 of the next row, scrolling past the last one.
  void EndLine();
  void ClearToLineEnd();
  // Moves the rows up by `rows`; the rows scrolled in are erased.
  void Scroll(int rows);

  const TerminalCell& At(int column, int row) const {
    return cells_[row - 1][column - 1];
  }
  TerminalCell& At(int column, int row) { return cells_[row - 1][column - 1]; }
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  TerminalColours Colours() const { return colours_; }

  // How often the screen was cleared, the colours of the last clear, and the
  // rows scrolled since it: what a frame repeats before it draws cells.
  uint32_t clears() const { return clears_; }
  TerminalColours clear_colours() const { return clear_colours_; }
  uint32_t scrolls() const { return scrolls_; }

 private:
  friend class FrameEncoder;
  void NextRow();
  TerminalCell Erased() const;

  std::array<std::array<TerminalCell, kColumns>, kRows> cells_;
  int column_ = 1;
  int row_ = 1;
  TerminalColours colours_;
  uint32_t clears_ = 0;
  TerminalColours clear_colours_;
  uint32_t scrolls_ = 0;
};

}  // namespace balvore
