/*
 * Replays terminal output into a grid of cells, so that tests can compare what a screen shows
 * instead of raw bytes. Apply splits the bytes into escape sequences, CR, LF and glyphs, and hands
 * them to Sequence, LineFeed and Print, which share the cursor, the selected colours and the
 * pending wrap. That state lasts from one Apply to the next, but a sequence or a UTF-8 glyph must
 * arrive whole in one call. Difference and Mismatch then walk the grid and return the first
 * difference as text, or an empty string when there is none.
 */
#include "support/decoded_terminal.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "console/cp437.h"

namespace balvore::test {
namespace {

// SGR colour numbers back to the text palette's.
constexpr int kPaletteOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// An empty piece counts as 0 and the loop also runs for an empty string, so the result has at
// least one element, which Sequence relies on when it reads n[0]: "" gives {0}, "1;;5" gives {1,
// 0, 5}.
std::vector<int> Numbers(std::string_view parameters) {
  std::vector<int> numbers;
  size_t start = 0;
  while (start <= parameters.size()) {
    const size_t end = std::min(parameters.find(';', start), parameters.size());
    const std::string piece(parameters.substr(start, end - start));
    numbers.push_back(piece.empty() ? 0 : std::atoi(piece.c_str()));
    start = end + 1;
  }
  return numbers;
}

// The high bits of the lead byte give the length: 0xE2 masked with 0xF0 is 0xE0, so its glyph
// takes 3 bytes.
size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return 4;
}

}  // namespace

DecodedTerminal::DecodedTerminal() {
  for (int row = 1; row <= 25; ++row) {
    cells_[row - 1].fill(DecodedCell{Before(row), kOwnColour, kOwnColour});
  }
}

void DecodedTerminal::Apply(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1b) {
      if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
        throw std::runtime_error("ESC without [");
      }
      size_t end = i + 2;
      // The first byte that is neither a digit nor ';' is taken as the final one. In ESC[12;40H
      // that is the H, and the parameters are "12;40"; in ESC[?25l it is the '?', which Sequence
      // rejects.
      while (end < bytes.size() &&
             (bytes[end] == ';' || (bytes[end] >= '0' && bytes[end] <= '9'))) {
        ++end;
      }
      if (end >= bytes.size()) throw std::runtime_error("unfinished sequence");
      Sequence(bytes.substr(i + 2, end - i - 2), bytes[end]);
      i = end + 1;
    } else if (c == '\r') {
      column_ = 1;
      wrap_pending_ = false;
      ++i;
    } else if (c == '\n') {
      LineFeed();
      // Dropping the pending wrap keeps a line feed after column 80 from moving down twice, once
      // here and once at the next glyph.
      wrap_pending_ = false;
      ++i;
    } else if (c < 0x20 || c == 0x7f) {
      throw std::runtime_error("control byte " + std::to_string(c));
    } else {
      const size_t length = Utf8Length(c);
      Print(std::string(bytes.substr(i, length)));
      i += length;
    }
  }
}

void DecodedTerminal::Sequence(std::string_view parameters, char final) {
  const std::vector<int> n = Numbers(parameters);
  // For cursor moves a missing or zero parameter means 1; J, K and m read n itself, since 0 has
  // its own meaning there.
  const int first = n[0] == 0 ? 1 : n[0];
  wrap_pending_ = false;
  switch (final) {
    case 'H':
      row_ = first;
      column_ = n.size() > 1 && n[1] != 0 ? n[1] : 1;
      break;
    case 'C':
      // A move to the right stops at column 80, while H and G are not clamped and fall to the
      // check at the end.
      column_ = std::min(80, column_ + first);
      break;
    case 'G':
      column_ = first;
      break;
    case 'J':
      if (n[0] != 2) throw std::runtime_error("ED other than 2");
      for (auto& row : cells_) row.fill(Erased());
      break;
    case 'K':
      if (n[0] != 0) throw std::runtime_error("EL other than 0");
      for (int c = column_; c <= 80; ++c) cells_[row_ - 1][c - 1] = Erased();
      break;
    case 'm':
      // Codes apply from left to right: "0;31;44" resets both colours, then sets the foreground to
      // palette 4 and the background to palette 1. The bright codes add 8, so 91 gives 12.
      for (const int code : n) {
        if (code == 0)
          fg_ = bg_ = kOwnColour;
        else if (code >= 30 && code <= 37)
          fg_ = kPaletteOf[code - 30];
        else if (code >= 90 && code <= 97)
          fg_ = kPaletteOf[code - 90] + 8;
        else if (code == 39)
          fg_ = kOwnColour;
        else if (code >= 40 && code <= 47)
          bg_ = kPaletteOf[code - 40];
        else if (code == 49)
          bg_ = kOwnColour;
        else
          throw std::runtime_error("SGR " + std::to_string(code));
      }
      break;
    default:
      throw std::runtime_error(std::string("sequence ") + final);
  }
  // Print and the K case index cells_ by the cursor without a check of their own, so it must be on
  // the screen after every sequence.
  if (row_ < 1 || row_ > 25 || column_ < 1 || column_ > 80) {
    throw std::runtime_error("cursor outside the screen");
  }
}

void DecodedTerminal::Print(std::string glyph) {
  // The wrap waits for the next glyph, so writing column 80 of row 25 does not scroll by itself.
  if (wrap_pending_) {
    column_ = 1;
    LineFeed();
    wrap_pending_ = false;
  }
  cells_[row_ - 1][column_ - 1] = DecodedCell{std::move(glyph), fg_, bg_};
  if (column_ == 80) {
    wrap_pending_ = true;
  } else {
    ++column_;
  }
}

void DecodedTerminal::LineFeed() {
  if (row_ < 25) {
    ++row_;
    return;
  }
  // On the last row the cursor stays and the content moves up: row 1 is lost and row 25 is
  // blanked.
  for (int r = 0; r + 1 < 25; ++r) cells_[r] = cells_[r + 1];
  cells_[24].fill(Erased());
}

DecodedCell DecodedTerminal::Erased() const {
  // Erased cells take the background selected now, but not the foreground.
  return DecodedCell{" ", kOwnColour, bg_};
}

std::string DecodedTerminal::RowText(int row) const {
  std::string text;
  for (const DecodedCell& cell : cells_[row - 1]) text += cell.glyph;
  // For a row of blanks find_last_not_of gives npos, and npos + 1 is 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Difference(const DecodedTerminal& a, const DecodedTerminal& b) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (a.At(column, row) != b.At(column, row)) {
        return "column " + std::to_string(column) + " row " +
               std::to_string(row) + ": \"" + a.At(column, row).glyph +
               "\" against \"" + b.At(column, row).glyph + "\"";
      }
    }
  }
  if (a.CursorColumn() != b.CursorColumn() || a.CursorRow() != b.CursorRow()) {
    return "cursor " + std::to_string(a.CursorColumn()) + " " +
           std::to_string(a.CursorRow()) + " against " +
           std::to_string(b.CursorColumn()) + " " +
           std::to_string(b.CursorRow());
  }
  return "";
}

std::string Mismatch(const DecodedTerminal& terminal,
                     const TerminalPicture& picture, bool colour) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const TerminalCell& want = picture.At(column, row);
      const DecodedCell& have = terminal.At(column, row);
      const std::string where =
          "column " + std::to_string(column) + " row " + std::to_string(row);
      if (want.state == TerminalCell::State::kUntouched) {
        // After two scrolls row 3 must show what began on row 5, an "e".
        const int before = row + static_cast<int>(picture.scrolls());
        if (have.glyph != DecodedTerminal::Before(before)) {
          return where + ": \"" + have.glyph + "\", should be untouched";
        }
        continue;
      }
      // The picture holds a CP437 byte and the terminal UTF-8, so the byte is converted before the
      // two are compared.
      const char ch = static_cast<char>(want.ch);
      const std::string glyph = Cp437ToUtf8(std::string_view(&ch, 1));
      if (have.glyph != glyph) {
        return where + ": \"" + have.glyph + "\", should be \"" + glyph + "\"";
      }
      if (colour &&
          (have.fg != want.colours.fg || have.bg != want.colours.bg)) {
        return where + ": colours " + std::to_string(have.fg) + " on " +
               std::to_string(have.bg) + ", should be " +
               std::to_string(want.colours.fg) + " on " +
               std::to_string(want.colours.bg);
      }
      // Without colour the picture's colours are ignored, but a drawn cell must still have the
      // terminal's own.
      if (!colour && (have.fg != kOwnColour || have.bg != kOwnColour)) {
        return where + ": coloured";
      }
    }
  }
  if (terminal.CursorColumn() != picture.CursorColumn() ||
      terminal.CursorRow() != picture.CursorRow()) {
    return "cursor at column " + std::to_string(terminal.CursorColumn()) +
           " row " + std::to_string(terminal.CursorRow()) + ", should be " +
           std::to_string(picture.CursorColumn()) + " " +
           std::to_string(picture.CursorRow());
  }
  return "";
}

}  // namespace balvore::test
