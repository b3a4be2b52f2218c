#include "inspect/csv_output.h"

#include <algorithm>

#include "inspect/text_output.h"

namespace balvore::inspect {
namespace {

// Bytes gathered before they go out.
constexpr size_t kFlushAt = 64 * 1024;

// A cell a spreadsheet program would take for a formula.
bool LooksLikeFormula(std::string_view cell) {
  return !cell.empty() &&
         std::string_view("=+-@\t\r").find(cell[0]) != std::string_view::npos;
}

// Printable leaves printable ASCII as it is; only other text needs it.
bool PlainAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char ch) { return ch >= 0x20 && ch < 0x7F; });
}

void AppendCell(std::string& out, std::string_view shown, bool formula) {
  const bool quoted = shown.find_first_of(",\"\r\n") != std::string_view::npos;
  if (quoted) out += '"';
  if (formula) out += '\'';
  for (const char ch : shown) {
    if (quoted && ch == '"') out += '"';
    out += ch;
  }
  if (quoted) out += '"';
}

}  // namespace

void PrintCsvRow(std::ostream& out, const std::vector<std::string>& cells) {
  CsvWriter csv(out);
  for (const std::string& cell : cells) csv.Cell(cell);
  csv.EndRow();
}

void CsvWriter::Cell(std::string_view text) {
  if (row_started_) buffer_ += ',';
  row_started_ = true;
  const bool formula = LooksLikeFormula(text);
  if (PlainAscii(text)) {
    AppendCell(buffer_, text, formula);
  } else {
    AppendCell(buffer_, Printable(text), formula);
  }
}

void CsvWriter::EndRow() {
  buffer_ += "\r\n";
  row_started_ = false;
  if (buffer_.size() >= kFlushAt) Flush();
}

void CsvWriter::Flush() {
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
}

}  // namespace balvore::inspect
