// How balvore-inspect shows its findings as text: aligned tables of UTF-8
// cells, CSV rows, and colour only on a terminal that wants it.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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

using Row = std::vector<std::string>;

// Every text printer below shows its cells as Printable gives them.

// Columns padded to their widest cell (headers included), two blanks apart;
// the last cell of a row is not padded, so no line ends in blanks. The header
// row is painted as a heading; `tones`, when given, paints each body row.
void PrintTable(std::ostream& out, const Style& style, const Row& headers,
                const std::vector<Row>& rows,
                const std::vector<Tone>& tones = {});

// "name  value" pairs, names padded to the longest.
void PrintFields(std::ostream& out, const std::vector<Row>& pairs,
                 std::string_view indent = "");

// One CSV line (RFC 4180: a cell with a comma, quote, CR or LF is quoted,
// quotes doubled), ended by CR LF. A cell that starts with '=', '+', '-',
// '@', a tab or a CR gets a leading "'", so that a spreadsheet program shows
// it as text and never takes it for a formula.
void PrintCsvRow(std::ostream& out, const Row& cells);

}  // namespace balvore::inspect
