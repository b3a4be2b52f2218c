/*
 * Turns captured terminal text into rows of cells in one pass per line: an escape sequence may
 * change the current colours, and any other character becomes a cell stamped with them. One
 * Colours value lives for the whole capture and is handed by reference down to ApplySgr, so the
 * lines must be parsed in order. Colour numbers are translated from SGR order to the text palette
 * before they are stored.
 */
#include "terminal/captured_screen.h"

#include <cstddef>

namespace balvore::test {
namespace {

// SGR colours run black, red, green, yellow, blue, magenta, cyan, white;
// the text palette runs black, blue, green, cyan, red, magenta, brown, white.
constexpr int kTextColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Bit 3 marks a bright colour in both numberings, so only the low three bits are mapped: SGR index
// 12 gives 8 | kTextColour[4] = 9.
int FromSgr(int sgr_index) {
  if (sgr_index < 0 || sgr_index > 15) return kOther;
  return (sgr_index & 8) | kTextColour[sgr_index & 7];
}

struct Colours {
  int fg = kDefault;
  int bg = kDefault;
};

std::vector<int> SgrParameters(std::string_view body) {
  // Starts with one 0, so an empty body, as in ESC [ m, reads as code 0 and resets the colours.
  std::vector<int> numbers{0};
  for (const char ch : body) {
    if (ch == ';') {
      numbers.push_back(0);
    } else if (ch >= '0' && ch <= '9') {
      numbers.back() = numbers.back() * 10 + (ch - '0');
    }
  }
  return numbers;
}

// 38;5;N or 48;5;N (and 38;2;R;G;B): returns how many parameters it used.
size_t ApplyExtendedColour(const std::vector<int>& p, size_t i, int& colour) {
  if (i + 2 < p.size() && p[i + 1] == 5) {
    colour = FromSgr(p[i + 2]);
    return 3;
  }
  if (i + 4 < p.size() && p[i + 1] == 2) {
    colour = kOther;
    return 5;
  }
  // Without enough parameters only the 38 or 48 is passed over, and what follows is read as codes
  // of its own.
  return 1;
}

void ApplySgr(std::string_view body, Colours& colours) {
  const std::vector<int> p = SgrParameters(body);
  for (size_t i = 0; i < p.size();) {
    const int code = p[i];
    if (code == 38 || code == 48) {
      i += ApplyExtendedColour(p, i, code == 38 ? colours.fg : colours.bg);
      continue;
    }
    if (code == 0) colours = Colours{};
    if (code >= 30 && code <= 37) colours.fg = FromSgr(code - 30);
    if (code >= 90 && code <= 97) colours.fg = FromSgr(code - 90 + 8);
    if (code == 39) colours.fg = kDefault;
    if (code >= 40 && code <= 47) colours.bg = FromSgr(code - 40);
    if (code >= 100 && code <= 107) colours.bg = FromSgr(code - 100 + 8);
    if (code == 49) colours.bg = kDefault;
    ++i;
  }
}

// The length of the UTF-8 sequence that starts with `lead`.
size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Passes over an escape sequence at `at`, applying it when it is an SGR.
size_t SkipEscape(std::string_view line, size_t at, Colours& colours) {
  if (at + 1 >= line.size() || line[at + 1] != '[') return at + 1;
  size_t end = at + 2;
  while (end < line.size() && !(line[end] >= '@' && line[end] <= '~')) ++end;
  if (end < line.size() && line[end] == 'm') {
    ApplySgr(line.substr(at + 2, end - at - 2), colours);
  }
  // An unfinished sequence gives line.size() + 1, which still ends the loop in ParseLine.
  return end + 1;
}

CapturedRow ParseLine(std::string_view line, Colours& colours) {
  CapturedRow row;
  for (size_t at = 0; at < line.size();) {
    if (line[at] == '\x1b') {
      at = SkipEscape(line, at, colours);
      continue;
    }
    const size_t length = Utf8Length(static_cast<unsigned char>(line[at]));
    row.cells.push_back(
        {std::string(line.substr(at, length)), colours.fg, colours.bg});
    at += length;
  }
  return row;
}

}  // namespace

std::string CapturedRow::Text() const {
  std::string text;
  for (const CapturedCell& cell : cells) text += cell.glyph;
  return text;
}

std::vector<CapturedRow> ParseCapture(std::string_view capture) {
  std::vector<CapturedRow> rows;
  Colours colours;
  // A final newline leaves nothing to parse and adds no row, while an empty line before it gives a
  // row without cells.
  while (!capture.empty()) {
    const size_t end = capture.find('\n');
    rows.push_back(ParseLine(capture.substr(0, end), colours));
    if (end == std::string_view::npos) break;
    capture.remove_prefix(end + 1);
  }
  return rows;
}

}  // namespace balvore::test
