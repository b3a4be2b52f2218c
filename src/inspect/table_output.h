// How balvore-inspect shows findings as text tables: aligned columns of
// UTF-8 cells, and "name  value" lists.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/text_output.h"

namespace balvore::inspect {

using Row = std::vector<std::string>;

// Both printers show their cells as Printable gives them.

// Columns padded to their widest cell (headers included), two blanks apart;
// the last cell of a row is not padded, so no line ends in blanks. The header
// row is painted as a heading; `tones`, when given, paints each body row.
void PrintTable(std::ostream& out, const Style& style, const Row& headers,
                const std::vector<Row>& rows,
                const std::vector<Tone>& tones = {});

// The same table when its rows are too many to hold: every body row is
// measured first, then the header and the rows are printed one by one, each
// exactly as PrintTable prints it.
class TablePrinter {
 public:
  explicit TablePrinter(const Row& headers);
  // A body row; all of them before the first is printed.
  void Measure(const Row& row);
  void PrintHeaders(std::ostream& out, const Style& style) const;
  void Print(std::ostream& out, const Style& style, const Row& row,
             Tone tone = Tone::kPlain) const;

 private:
  Row headers_;  // as Printable gives them
  std::vector<size_t> widths_;
};

// "name  value" pairs, names padded to the longest.
void PrintFields(std::ostream& out, const std::vector<Row>& pairs,
                 std::string_view indent = "");

}  // namespace balvore::inspect
