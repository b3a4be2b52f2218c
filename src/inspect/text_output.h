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
  // `text` wrapped in the tone's SGR sequence when colour is on.
  std::string Paint(Tone tone, std::string_view text) const;

 private:
  bool colour_;
};

// Code page 437 bytes as UTF-8 (control bytes as their glyphs, NUL a blank).
std::string Utf8(std::string_view cp437);

// The number of characters of a UTF-8 text, as a terminal shows them.
size_t DisplayWidth(std::string_view utf8);

using Row = std::vector<std::string>;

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
// quotes doubled), ended by CR LF.
void PrintCsvRow(std::ostream& out, const Row& cells);

}  // namespace balvore::inspect
