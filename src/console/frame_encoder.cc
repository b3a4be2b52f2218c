#include "console/frame_encoder.h"

#include <string_view>

#include "console/cp437.h"

namespace balvore {
namespace {

constexpr int kColumns = TerminalPicture::kColumns;
constexpr int kRows = TerminalPicture::kRows;

// Unchanged cells up to this many between two changed ones are redrawn: a
// cursor move over them costs as many bytes.
constexpr int kLongestRedrawnGap = 4;

// The text palette numbers its colours blue, green, cyan, red, ...; the
// terminal's SGR colours run red, green, yellow, blue, ...
constexpr int kSgrColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// SGR: foreground 0-7 as 30-37 and 8-15 (the bright ones) as 90-97,
// background 0-7 as 40-47; the terminal's own as 39 and 49.
int ForegroundCode(int8_t fg) {
  if (fg == kOwnColour) return 39;
  return (fg < 8 ? 30 : 90) + kSgrColour[fg & 7];
}

int BackgroundCode(int8_t bg) {
  return bg == kOwnColour ? 49 : 40 + kSgrColour[bg & 7];
}

std::string Sgr(int code) { return "\x1b[" + std::to_string(code) + "m"; }

}  // namespace

FrameEncoder::FrameEncoder(bool colour) : colour_(colour) {
  // Without colour nothing is ever selected: the terminal keeps its own.
  colours_known_ = !colour;
}

std::string FrameEncoder::Frame(const TerminalPicture& wanted) {
  std::string out;
  RepeatClearAndScrolls(wanted, out);
  for (int row = 1; row <= kRows; ++row) DrawRow(wanted, row, out);
  MoveTo(wanted.CursorColumn(), wanted.CursorRow(), out);
  return out;
}

std::string FrameEncoder::SelectColours(TerminalColours colours) {
  std::string out;
  Select(colours, out);
  return out;
}

// Cells the program never touched keep what the terminal showed before, so
// the clear and the scrolls are repeated as such rather than redrawn.
void FrameEncoder::RepeatClearAndScrolls(const TerminalPicture& wanted,
                                         std::string& out) {
  if (wanted.clears() != shown_.clears_) {
    Select(wanted.clear_colours(), out);
    out += "\x1b[2J";  // erases in the selected background; the cursor stays
    const int column = shown_.column_;
    const int row = shown_.row_;
    shown_.Clear(wanted.clear_colours());
    shown_.column_ = column;
    shown_.row_ = row;
    shown_.clears_ = wanted.clears();
  }
  const uint32_t scrolls = wanted.scrolls() - shown_.scrolls_;
  if (scrolls == 0) return;
  const int rows = scrolls < kRows ? static_cast<int>(scrolls) : kRows;
  if (rows < kRows) {
    MoveTo(1, kRows, out);
    out.append(static_cast<size_t>(rows), '\n');
    cursor_known_ = false;
  }
  // The terminal fills the rows scrolled in its own way: they are redrawn.
  shown_.Scroll(rows);
  for (int r = kRows - rows + 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      shown_.At(c, r).state = TerminalCell::State::kUnknown;
    }
  }
  shown_.scrolls_ = wanted.scrolls();
}

bool FrameEncoder::Differs(const TerminalPicture& wanted, int column,
                           int row) const {
  const TerminalCell& want = wanted.At(column, row);
  if (want.state == TerminalCell::State::kUntouched) return false;
  const TerminalCell& have = shown_.At(column, row);
  return have.state != TerminalCell::State::kDrawn || have.ch != want.ch ||
         (colour_ && have.colours != want.colours);
}

void FrameEncoder::DrawRow(const TerminalPicture& wanted, int row,
                           std::string& out) {
  int column = 1;
  while (column <= kColumns) {
    if (!Differs(wanted, column, row)) {
      ++column;
      continue;
    }
    // The run: up to the last changed cell that follows with at most a
    // short gap of drawn cells before it.
    int last = column;
    for (int next = column + 1;
         next <= kColumns && next - last - 1 <= kLongestRedrawnGap; ++next) {
      if (wanted.At(next, row).state == TerminalCell::State::kUntouched) break;
      if (Differs(wanted, next, row)) last = next;
    }
    MoveTo(column, row, out);
    for (int c = column; c <= last; ++c) {
      Draw(wanted.At(c, row), out);
      shown_.At(c, row) = wanted.At(c, row);
    }
    // After column 80 the terminal's cursor waits to wrap; only an absolute
    // move places it again.
    if (last == kColumns) {
      cursor_known_ = false;
    } else {
      shown_.column_ = last + 1;
    }
    column = last + 1;
  }
}

void FrameEncoder::Draw(const TerminalCell& cell, std::string& out) {
  Select(cell.colours, out);
  const char ch = static_cast<char>(cell.ch);
  AppendCp437AsUtf8(out, std::string_view(&ch, 1));
}

void FrameEncoder::MoveTo(int column, int row, std::string& out) {
  const int from_column = shown_.column_;
  const int from_row = shown_.row_;
  shown_.column_ = column;
  shown_.row_ = row;
  const bool known = cursor_known_;
  cursor_known_ = true;
  if (known && row == from_row) {
    if (column == from_column) return;
    if (column == 1) {
      out += '\r';
      return;
    }
    if (column > from_column) {
      const int steps = column - from_column;
      out += steps == 1 ? "\x1b[C" : "\x1b[" + std::to_string(steps) + "C";
      return;
    }
  }
  if (known && row == from_row + 1 && column == 1) {
    out += "\r\n";
    return;
  }
  if (column == 1 && row == 1) {
    out += "\x1b[H";
    return;
  }
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

void FrameEncoder::Select(TerminalColours colours, std::string& out) {
  if (!colour_) return;
  const TerminalColours from = shown_.colours_;
  shown_.colours_ = colours;
  const bool known = colours_known_;
  colours_known_ = true;
  if (known && from == colours) return;
  if (colours.fg == kOwnColour && colours.bg == kOwnColour &&
      (!known || (from.fg != kOwnColour && from.bg != kOwnColour))) {
    out += "\x1b[0m";
    return;
  }
  if (known && from.bg == colours.bg) {
    out += Sgr(ForegroundCode(colours.fg));
  } else if (known && from.fg == colours.fg) {
    out += Sgr(BackgroundCode(colours.bg));
  } else {
    out += "\x1b[" + std::to_string(ForegroundCode(colours.fg)) + ";" +
           std::to_string(BackgroundCode(colours.bg)) + "m";
  }
}

}  // namespace balvore
