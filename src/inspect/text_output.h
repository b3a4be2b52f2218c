// How balvore-inspect shows text: UTF-8 from code page 437, every character
// a terminal could take for a command escaped, and colour only on a terminal
// that wants it.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace balvore::inspect {

// The colours the inspector uses; each only where it helps a reader.
enum class Tone { kPlain, kHeading, kGood, kBad, kWarning, kDim };

// Decided once at start-up: colour on a terminal, unless NO_COLOR is set.
class Style {
 public:
  explicit Style(bool colour = false) : colour_(colour) {}
  bool colour() const { return colour_; }
  // Printable(`text`), wrapped in the tone's SGR sequence when colour is on.
  std::string Paint(Tone tone, std::string_view text) const;

 private:
  bool colour_;
};

// Code page 437 bytes as UTF-8 (control bytes as their glyphs, NUL a blank).
std::string Utf8(std::string_view cp437);

// `text` as it may reach a terminal: every control character (C0, DEL and
// the C1 characters U+0080 to U+009F) and every byte that is no part of a
// UTF-8 character is written as \xNN, one escape per byte, so that a file
// name cannot move the cursor or change colours. With `keep_line_ends`, line
// feeds stay as they are (a message of several lines).
std::string Printable(std::string_view text, bool keep_line_ends = false);

// The number of characters of a UTF-8 text, as a terminal shows them.
size_t DisplayWidth(std::string_view utf8);

// Where a command writes: results to `out`, errors to `err`; `style` was
// chosen once from whether `out` is a terminal.
struct Output {
  std::ostream& out;
  std::ostream& err;
  Style style;
};

}  // namespace balvore::inspect
