// The rows of a tmux pane as `capture-pane -p -e` prints them, parsed back
// into characters and colours.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace balvore::test {

// Colours in the numbering of the 16-colour text palette (1 blue, 2 green,
// 4 red; 8 added for the bright ones), so they compare with the numbers
// the program sets. kDefault is the terminal's own colour, kOther one the
// text palette does not have.
inline constexpr int kDefault = -1;
inline constexpr int kOther = -2;

struct CapturedCell {
  std::string glyph;  // one character, UTF-8
  int fg = kDefault;
  int bg = kDefault;
};

struct CapturedRow {
  std::vector<CapturedCell> cells;
  std::string Text() const;  // the glyphs, without the colours
};

// One row per line of `capture`. The colours carry from one line to the
// next, as tmux only prints changes. SGR 30-37 and 90-97 (and 38;5;N for
// N below 16) set the foreground, 40-47 and 100-107 the background, 39, 49
// and 0 go back to the defaults; other attributes are passed over.
std::vector<CapturedRow> ParseCapture(std::string_view capture);

}  // namespace balvore::test
