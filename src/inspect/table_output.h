// How balvore-inspect shows findings as text tables: aligned columns of
// UTF-8 cells, and "name  value" lists, each line within the style's width.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/text_output.h"

namespace balvore::inspect {

using Row = std::vector<std::string>;

// Both printers show their cells as Printable gives them, and keep every
// line within style.width() columns when it has one.

// Columns padded to their widest cell (headers included), two blanks apart;
// the last cell of a row is not padded, so no line ends in blanks. The header
// row is painted as a heading; `tones`, when given, paints each body row.
// A table too wide for the style's width has its widest columns narrowed
// until it fits, no column below its header or 8 columns: a cell of a
// narrowed column is cut (CutToWidth), unless its column is one of
// `wrapped`, whose cells take further lines (WrapToWidth). A table that
// does not fit even so has each line cut.
void PrintTable(std::ostream& out, const Style& style, const Row& headers,
                const std::vector<Row>& rows,
                const std::vector<Tone>& tones = {},
                const std::vector<size_t>& wrapped = {});

// The same table when its rows are too many to hold: every body row is
// measured first, then the header and the rows are printed one by one, each
// exactly as PrintTable prints it. A row of cells that fit their columns is
// printed through buffers the printer keeps, without an allocation once
// they have grown.
class TablePrinter {
 public:
  explicit TablePrinter(const Row& headers, std::vector<size_t> wrapped = {});
  // A body row; all of them before the header is printed. Where the style
  // sets no width, nothing is cut or wrapped and the last cell of a row
  // need not be measured.
  void Measure(const Row& row);
  void Measure(std::span<const std::string_view> row);
  // Narrows the columns to the style's width, as PrintTable does, and prints
  // the header.
  void PrintHeaders(std::ostream& out, const Style& style);
  void Print(std::ostream& out, const Style& style, const Row& row,
             Tone tone = Tone::kPlain);
  void Print(std::ostream& out, const Style& style,
             std::span<const std::string_view> row, Tone tone = Tone::kPlain);
  // Starts another table of the same headers: every column as wide as its
  // header again, nothing measured.
  void Restart();

 private:
  // The columns Printable(`cell`) takes.
  size_t PrintableWidth(std::string_view cell);
  // `cells`, as Printable gives them, in one line.
  void PrintLine(std::ostream& out, const Style& style,
                 std::span<const std::string> cells, Tone tone);

  Row headers_;  // as Printable gives them
  std::vector<size_t> header_widths_;
  std::vector<size_t> widths_;
  std::vector<size_t> wrapped_;
  std::vector<std::string> shown_;  // the cells of the row being printed
  std::string line_;
};

// "name  value" pairs, names padded to the longest; a value too long for
// the style's width takes further lines, below itself.
void PrintFields(std::ostream& out, const Style& style,
                 const std::vector<Row>& pairs, std::string_view indent = "");

// `text` as a paragraph in lines within the style's width, broken at blanks,
// each line after `indent` and painted in `tone`.
void PrintParagraph(std::ostream& out, const Style& style, Tone tone,
                    std::string_view text, std::string_view indent = "");

}  // namespace balvore::inspect
