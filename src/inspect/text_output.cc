/*
 * Turns text of any bytes into lines a terminal can show: AppendPrintable escapes control
 * characters and broken UTF-8, DisplayWidth counts columns, CutToWidth and WrapToWidth fit the
 * result to a width, and Style adds the colour. The order matters: escaping lengthens a text, so
 * it comes before measuring and cutting, and colour sequences come last, since they would be
 * escaped and counted as columns themselves. Utf8CharacterLength decides for all of them where a
 * character ends, and a byte that starts none counts as a character of one column.
 */
#include "inspect/text_output.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include <fmt/core.h>

#include "console/cp437.h"

namespace balvore::inspect {
namespace {

// Empty for a plain tone, which Paint and Write take as the sign to put no sequence around the
// text, not even the reset.
std::string_view Sgr(Tone tone) {
  switch (tone) {
    case Tone::kHeading:
      return "1";
    case Tone::kGood:
      return "32";
    case Tone::kBad:
      return "31";
    case Tone::kWarning:
      return "33";
    case Tone::kDim:
      return "2";
    case Tone::kPlain:
      break;
  }
  return "";
}

// Expects one whole UTF-8 character, never an empty view, as Utf8CharacterLength has accepted it.
bool IsControl(std::string_view character) {
  const auto lead = static_cast<uint8_t>(character[0]);
  if (character.size() == 1) return lead < 0x20 || lead == 0x7F;
  // U+0080 to U+009F: C2 80 to C2 9F.
  return lead == 0xC2 && static_cast<uint8_t>(character[1]) < 0xA0;
}

// Code points as [first, last] ranges, in order.
struct Range {
  char32_t first, last;
};

// Characters a terminal shows in two columns: East Asian wide and full-width
// characters, and the emoji shown as pictures.
constexpr auto kWide = std::to_array<Range>({
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},
    {0x23E9, 0x23EC},   {0x23F0, 0x23F0},   {0x23F3, 0x23F3},
    {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},
    {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
    {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},
    {0x26F2, 0x26F3},   {0x26F5, 0x26F5},   {0x26FA, 0x26FA},
    {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},
    {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},
    {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004},
    {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A},
    {0x1F200, 0x1F251}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF},
    {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
});

// Characters that take no column of their own: combining marks, which the
// terminal puts on the character before them, and zero-width characters.
constexpr auto kZeroWidth = std::to_array<Range>({
    {0x0300, 0x036F},
    {0x0483, 0x0489},
    {0x0591, 0x05BD},
    {0x05BF, 0x05BF},
    {0x05C1, 0x05C2},
    {0x05C4, 0x05C5},
    {0x05C7, 0x05C7},
    {0x0610, 0x061A},
    {0x064B, 0x065F},
    {0x0670, 0x0670},
    {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF},
    {0x200B, 0x200F},
    {0x20D0, 0x20FF},
    {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F},
    {0xE0100, 0xE01EF},
});

// Binary search, so `ranges` must be sorted and must not overlap. upper_bound finds the first
// range that starts behind `code`; only the one before it can hold the code. In kWide, 0x231B and
// 0x231C both lead back to {0x231A, 0x231B}, which holds the first and not the second. A code
// below the first range has no range before it, hence the test against begin().
template <size_t N>
bool In(const std::array<Range, N>& ranges, char32_t code) {
  const auto after = std::upper_bound(
      ranges.begin(), ranges.end(), code,
      [](char32_t c, const Range& range) { return c < range.first; });
  return after != ranges.begin() && code <= std::prev(after)->last;
}

// The code point of one whole UTF-8 character.
char32_t CodePoint(std::string_view character) {
  const auto byte = [&character](size_t i) {
    return static_cast<char32_t>(static_cast<uint8_t>(character[i]));
  };
  if (character.size() == 1) return byte(0);
  // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
  // for four. Each further byte adds six bits: C3 A9 gives 3, then 3 << 6 | 0x29, which is 0xE9.
  char32_t code = byte(0) & (0x7F >> character.size());
  for (size_t i = 1; i < character.size(); ++i)
    code = code << 6 | (byte(i) & 0x3F);
  return code;
}

// The next character of `text`: a whole UTF-8 character, or one byte that
// starts none.
std::string_view NextCharacter(std::string_view text) {
  // Taking at least one byte keeps the loops that step by characters moving over broken input.
  // `text` must not be empty, as its first byte is read.
  return text.substr(0, std::max<size_t>(Utf8CharacterLength(text), 1));
}

size_t CharacterWidth(std::string_view character) {
  // Tested before CodePoint, which needs a whole character.
  if (Utf8CharacterLength(character) == 0) return 1;
  const char32_t code = CodePoint(character);
  if (In(kZeroWidth, code)) return 0;
  return In(kWide, code) ? 2 : 1;
}

// The longest start of `text` that takes at most `width` columns, with the
// combining marks behind its last character.
std::string_view FittingStart(std::string_view text, size_t width) {
  // The loop goes on when `used` has reached `width`, so that a combining mark, which adds no
  // column, stays with its character: "e" and U+0301 both fit in one column. A wide character with
  // one column left ends the loop, so the result may be a column short, or empty at width 1.
  size_t used = 0, end = 0;
  while (end < text.size()) {
    if (static_cast<uint8_t>(text[end]) < 0x80) {  // ASCII: one column
      if (used + 1 > width) break;
      ++used;
      ++end;
      continue;
    }
    const std::string_view character = NextCharacter(text.substr(end));
    const size_t columns = CharacterWidth(character);
    if (used + columns > width) break;
    used += columns;
    end += character.size();
  }
  return text.substr(0, end);
}

}  // namespace

// The length in bytes of the UTF-8 character `text` starts with, or 0 if it starts with none, also
// when the character is cut off at the end. `text` must hold at least one byte.
size_t Utf8CharacterLength(std::string_view text) {
  const auto byte = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 0;
  // Four lead bytes narrow this range: after E0 and F0 a lower second byte would be an overlong
  // form, after ED a higher one a surrogate, after F4 a higher one a code point beyond U+10FFFF.
  // So ED A0 80 gives 0.
  uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size is tested first, so the bytes read from here on exist.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

// No value means lines of any length. On a terminal the reported size goes first, then the number
// in `columns`, then 80.
std::optional<size_t> LineWidth(bool is_terminal,
                                std::optional<TerminalSize> size,
                                const char* columns) {
  if (!is_terminal) return std::nullopt;
  if (size && size->columns > 0) return static_cast<size_t>(size->columns);
  size_t given = 0;
  if (columns != nullptr) {
    const char* end = columns + std::strlen(columns);
    const auto [stop, error] = std::from_chars(columns, end, given);
    // The whole string must be a positive number: "120" gives 120, while "120x", "0", an empty
    // string or a number too large for size_t fall through to 80.
    if (error == std::errc() && stop == end && given > 0) return given;
  }
  return 80;
}

// The text is escaped before the sequences go around it, so an escape character inside it shows as
// \x1b and cannot change the colour.
std::string Style::Paint(Tone tone, std::string_view text) const {
  const std::string_view sgr = Sgr(tone);
  if (!colour_ || sgr.empty()) return Printable(text);
  return fmt::format("\x1b[{}m{}\x1b[0m", sgr, Printable(text));
}

// Puts out what Paint would return, without building a string. `printable` is not escaped here, so
// it must have gone through AppendPrintable already.
void Style::Write(std::ostream& out, Tone tone,
                  std::string_view printable) const {
  const std::string_view sgr = Sgr(tone);
  if (!colour_ || sgr.empty()) {
    out << printable;
    return;
  }
  out << "\x1b[" << sgr << 'm' << printable << "\x1b[0m";
}

// Cut after escaping, because one control byte becomes four columns.
std::string Style::Fitted(std::string_view line) const {
  const std::string shown = Printable(line);
  return width_ ? CutToWidth(shown, *width_) : shown;
}

std::string Printable(std::string_view text, bool keep_line_ends) {
  std::string shown;
  shown.reserve(text.size());
  AppendPrintable(shown, text, keep_line_ends);
  return shown;
}

// Appends without clearing `out`, so a caller can reuse a buffer. Backslashes pass unchanged, so
// printable text stays as it is when it goes through a second time.
void AppendPrintable(std::string& out, std::string_view text,
                     bool keep_line_ends) {
  static constexpr char kHex[] = "0123456789abcdef";
  while (!text.empty()) {
    // A run of printable ASCII, the usual text, goes over at once.
    size_t plain = 0;
    while (plain < text.size() && static_cast<uint8_t>(text[plain]) >= 0x20 &&
           static_cast<uint8_t>(text[plain]) < 0x7F) {
      ++plain;
    }
    out.append(text.data(), plain);
    text.remove_prefix(plain);
    if (text.empty()) break;
    const size_t length = Utf8CharacterLength(text);
    const std::string_view character =
        text.substr(0, std::max<size_t>(length, 1));
    text.remove_prefix(character.size());
    // With `keep_line_ends` only "\n" passes; tabs and carriage returns are still escaped. A
    // control character of two bytes is escaped byte by byte: U+0085 becomes \xc2\x85.
    if (length != 0 &&
        (!IsControl(character) || (keep_line_ends && character == "\n"))) {
      out += character;
      continue;
    }
    for (const char ch : character) {
      // Unsigned before the shift: a negative char would index in front of kHex.
      const auto byte = static_cast<uint8_t>(ch);
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
}

std::string Utf8(std::string_view cp437) { return Cp437ToUtf8(cp437); }

// Appends to `out` as AppendPrintable does, but escapes nothing: a control byte goes to the code
// page conversion like any byte beyond ASCII.
void AppendUtf8(std::string& out, std::string_view cp437) {
  while (!cp437.empty()) {
    // Printable ASCII is the same in code page 437 and in UTF-8.
    size_t plain = 0;
    while (plain < cp437.size() && static_cast<uint8_t>(cp437[plain]) >= 0x20 &&
           static_cast<uint8_t>(cp437[plain]) < 0x7F) {
      ++plain;
    }
    out.append(cp437.data(), plain);
    cp437.remove_prefix(plain);
    if (cp437.empty()) break;
    AppendCp437AsUtf8(out, cp437.substr(0, 1));
    cp437.remove_prefix(1);
  }
}

// Counts a control character as one column, so the figure matches the screen only for text that
// Printable has gone over.
size_t DisplayWidth(std::string_view utf8) {
  size_t columns = 0;
  while (!utf8.empty()) {
    if (static_cast<uint8_t>(utf8.front()) < 0x80) {  // one column, alone
      ++columns;
      utf8.remove_prefix(1);
      continue;
    }
    const std::string_view character = NextCharacter(utf8);
    columns += CharacterWidth(character);
    utf8.remove_prefix(character.size());
  }
  return columns;
}

// One column is kept for the mark: "abcdef" at width 4 becomes "abc" and kCutMark. Width 0 has no
// room for it and returns early, before `width - 1` could wrap around.
std::string CutToWidth(std::string_view text, size_t width) {
  if (DisplayWidth(text) <= width) return std::string(text);
  if (width == 0) return "";
  return std::string(FittingStart(text, width - 1)) + std::string(kCutMark);
}

// Gives at least one line, an empty one for an empty text. `hang` only makes the lines after the
// first narrower; the caller puts the indent before them.
std::vector<std::string> WrapToWidth(std::string_view text, size_t width,
                                     size_t hang) {
  std::vector<std::string> lines;
  const size_t later = width > hang ? width - hang : 1;
  width = std::max<size_t>(width, 1);
  // "one two three" at width 7 with a hang of 2 gives "one two", then "three" in the 5 columns
  // left. What fits at last is added behind the loop.
  for (; DisplayWidth(text) > width; width = later) {
    std::string_view line = FittingStart(text, width);
    const size_t blank = line.find_last_of(' ');
    // A blank right behind the line breaks there as well as one inside it.
    if (text.size() > line.size() && text[line.size()] == ' ') {
      // The blank at the break is dropped, but just that one: further blanks begin the next line.
      text.remove_prefix(line.size() + 1);
    } else if (blank != std::string_view::npos && blank > 0) {
      // A blank at position 0 is no place to break, as it would give an empty line: " abcdef" at
      // width 4 is split into " abc" and "def".
      line = line.substr(0, blank);
      text.remove_prefix(blank + 1);
    } else {
      // One word wider than a line, or a wide character that fits no line
      // of one column: at least one character per line.
      if (line.empty()) line = NextCharacter(text);
      text.remove_prefix(line.size());
    }
    lines.emplace_back(line);
  }
  lines.emplace_back(text);
  return lines;
}

}  // namespace balvore::inspect
