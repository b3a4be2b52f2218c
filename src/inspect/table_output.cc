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

// The width of each column: its widest cell, the header's included.
std::vector<size_t> ColumnWidths(const Row& headers, const std::vector<Row>& rows) {
  std::vector<size_t> widths(headers.size(), 0);
  auto measure = [&widths](const Row& row) {
    for (size_t i = 0; i < row.size() && i < widths.size(); ++i) {
      widths[i] = std::max(widths[i], DisplayWidth(row[i]));
    }
  };
  measure(headers);
  for (const Row& row : rows) measure(row);
  return widths;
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

void PrintTable(std::ostream& out, const Style& style, const Row& given_headers,
                const std::vector<Row>& given_rows, const std::vector<Tone>& tones) {
  const Row headers = PrintableRow(given_headers);
  std::vector<Row> rows;
  rows.reserve(given_rows.size());
  for (const Row& row : given_rows) rows.push_back(PrintableRow(row));
  const std::vector<size_t> widths = ColumnWidths(headers, rows);
  out << style.Paint(Tone::kHeading, TableLine(headers, widths)) << '\n';
  for (size_t r = 0; r < rows.size(); ++r) {
    const Tone tone = r < tones.size() ? tones[r] : Tone::kPlain;
    out << style.Paint(tone, TableLine(rows[r], widths)) << '\n';
  }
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
