#include "inspect/csv_output.h"

#include <string_view>

#include "inspect/text_output.h"

namespace balvore::inspect {
namespace {

// A cell a spreadsheet program would take for a formula.
bool LooksLikeFormula(std::string_view cell) {
  return !cell.empty() && std::string_view("=+-@\t\r").find(cell[0]) !=
                              std::string_view::npos;
}

}  // namespace

void PrintCsvRow(std::ostream& out, const std::vector<std::string>& cells) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i != 0) out << ',';
    const std::string cell =
        (LooksLikeFormula(cells[i]) ? "'" : "") + Printable(cells[i]);
    if (cell.find_first_of(",\"\r\n") == std::string::npos) {
      out << cell;
      continue;
    }
    out << '"';
    for (char ch : cell) {
      if (ch == '"') out << '"';
      out << ch;
    }
    out << '"';
  }
  out << "\r\n";
}

}  // namespace balvore::inspect
