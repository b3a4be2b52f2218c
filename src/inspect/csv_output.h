// How balvore-inspect writes CSV.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace balvore::inspect {

// One CSV line (RFC 4180: a cell with a comma, quote, CR or LF is quoted,
// quotes doubled), ended by CR LF. Every cell is shown as Printable gives
// it. A cell that starts with '=', '+', '-', '@', a tab or a CR gets a
// leading "'", so that a spreadsheet program shows it as text and never
// takes it for a formula.
void PrintCsvRow(std::ostream& out, const std::vector<std::string>& cells);

}  // namespace balvore::inspect
