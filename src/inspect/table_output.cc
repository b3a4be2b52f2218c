#include "inspect/table_output.h"

#include <algorithm>

namespace balvore::inspect {
namespace {

// Pads `cell` with blanks to `width` characters.
std::string Padded(const std::string& cell, size_t width) {
  const size_t shown = DisplayWidth(cell);
  return shown >= width ? cell : cell + std::string(width - shown, ' ');
}

Row PrintableRow(const Row& row) {
  Row shown;
  shown.reserve(row.size());
  for (const std::string& cell : row) shown.push_back(Printable(cell));
  return shown;
}

// One line of the table: every cell but the last padded, no blanks at the end.
std::string TableLine(const Row& row, const std::vector<size_t>& widths) {
  std::string text;
  for (size_t i = 0; i < row.size(); ++i) {
    if (i != 0) text += "  ";
    text += i + 1 == row.size() ? row[i] : Padded(row[i], widths[i]);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace

void PrintTable(std::ostream& out, const Style& style, const Row& headers,
                const std::vector<Row>& rows, const std::vector<Tone>& tones) {
  TablePrinter table(headers);
  for (const Row& row : rows) table.Measure(row);
  table.PrintHeaders(out, style);
  for (size_t r = 0; r < rows.size(); ++r) {
    table.Print(out, style, rows[r], r < tones.size() ? tones[r] : Tone::kPlain);
  }
}

TablePrinter::TablePrinter(const Row& headers)
    : headers_(PrintableRow(headers)), widths_(headers.size(), 0) {
  for (size_t i = 0; i < headers_.size(); ++i) widths_[i] = DisplayWidth(headers_[i]);
}

// Each column as wide as its widest cell, the header's included.
void TablePrinter::Measure(const Row& row) {
  for (size_t i = 0; i < row.size() && i < widths_.size(); ++i) {
    widths_[i] = std::max(widths_[i], DisplayWidth(Printable(row[i])));
  }
}

void TablePrinter::PrintHeaders(std::ostream& out, const Style& style) const {
  out << style.Paint(Tone::kHeading, TableLine(headers_, widths_)) << '\n';
}

void TablePrinter::Print(std::ostream& out, const Style& style, const Row& row,
                         Tone tone) const {
  out << style.Paint(tone, TableLine(PrintableRow(row), widths_)) << '\n';
}

void PrintFields(std::ostream& out, const std::vector<Row>& pairs,
                 std::string_view indent) {
  size_t width = 0;
  for (const Row& pair : pairs) {
    width = std::max(width, DisplayWidth(Printable(pair[0])));
  }
  for (const Row& pair : pairs) {
    std::string text = std::string(indent) + Padded(Printable(pair[0]), width);
    if (pair.size() > 1 && !pair[1].empty()) text += "  " + Printable(pair[1]);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out << text << '\n';
  }
}

}  // namespace balvore::inspect
