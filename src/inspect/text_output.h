// How balvore-inspect shows text: UTF-8 from code page 437, every character
// a terminal could take for a command escaped, and colour only on a terminal
// that wants it.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/standard_output.h"

namespace balvore::inspect {

// The colours the inspector uses; each only where it helps a reader.
enum class Tone { kPlain, kHeading, kGood, kBad, kWarning, kDim };

// Decided once at start-up: colour on a terminal, unless NO_COLOR is set,
// and the display columns a line of a table may take (none: no limit).
class Style {
 public:
  explicit Style(bool colour = false,
                 std::optional<size_t> width = std::nullopt)
      : colour_(colour), width_(width) {}
  bool colour() const { return colour_; }
  std::optional<size_t> width() const { return width_; }
  // --wide: lines as long as they come.
  void Unlimit() { width_.reset(); }
  // Printable(`text`), wrapped in the tone's SGR sequence when colour is on.
  std::string Paint(Tone tone, std::string_view text) const;
  // Printable(`line`) cut to the width (CutToWidth), for a line that is no
  // table.
  std::string Fitted(std::string_view line) const;
  // Paint(tone, `printable`) written to `out`, for a text that Printable
  // gave already, without making a string of it.
  void Write(std::ostream& out, Tone tone, std::string_view printable) const;
  // Fitted(`line`), painted.
  std::string PaintLine(Tone tone, std::string_view line) const {
    return Paint(tone, Fitted(line));
  }

 private:
  bool colour_;
  std::optional<size_t> width_;
};

// The width tables get: a terminal's own, else COLUMNS (a terminal that
// does not tell its size), else 80; no limit when standard output is no
// terminal, whatever COLUMNS says, so a pipe or a file gets every line whole.
std::optional<size_t> LineWidth(bool is_terminal,
                                std::optional<TerminalSize> size,
                                const char* columns);

// Code page 437 bytes as UTF-8 (control bytes as their glyphs, NUL a blank).
std::string Utf8(std::string_view cp437);
// The same appended to `out`.
void AppendUtf8(std::string& out, std::string_view cp437);

// The length of the UTF-8 character at the start of `text` (not empty), or
// 0 when its first byte starts none (a stray continuation byte, an overlong
// form, a surrogate, a code point past U+10FFFF, a sequence cut short).
size_t Utf8CharacterLength(std::string_view text);

// `text` as it may reach a terminal: every control character (C0, DEL and
// the C1 characters U+0080 to U+009F) and every byte that is no part of a
// UTF-8 character is written as \xNN, one escape per byte, so that a file
// name cannot move the cursor or change colours. With `keep_line_ends`, line
// feeds stay as they are (a message of several lines).
std::string Printable(std::string_view text, bool keep_line_ends = false);
// Printable(`text`) appended to `out`.
void AppendPrintable(std::string& out, std::string_view text,
                     bool keep_line_ends = false);

// The columns a UTF-8 text takes on a terminal: two for an East Asian wide
// character or an emoji, none for a combining mark or a zero-width
// character, one for any other character (and for a byte that starts none).
size_t DisplayWidth(std::string_view utf8);

// What ends a text that was cut to fit.
inline constexpr std::string_view kCutMark = "\xe2\x80\xa6";  // U+2026 "…"

// `text` in at most `width` columns: whole characters, a wide one never
// split, a combining mark kept with its character; when anything was left
// out the text ends in kCutMark.
std::string CutToWidth(std::string_view text, size_t width);

// `text` in lines of at most `width` columns, those after the first `hang`
// columns narrower (for a caller that indents them), broken at blanks; a
// word wider than a line is broken between two characters. Never empty: an
// empty text is one empty line.
std::vector<std::string> WrapToWidth(std::string_view text, size_t width,
                                     size_t hang = 0);

// Where a command writes: results to `out`, errors to `err`; `style` was
// chosen once from whether `out` is a terminal.
struct Output {
  std::ostream& out;
  std::ostream& err;
  Style style;
};

}  // namespace balvore::inspect
