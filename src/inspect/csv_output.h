// How balvore-inspect writes CSV.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace balvore::inspect {

// One CSV line (RFC 4180: a cell with a comma, quote, CR or LF is quoted,
// quotes doubled), ended by CR LF. Every cell is shown as Printable gives
// it. A cell that starts with '=', '+', '-', '@', a tab or a CR gets a
// leading "'", so that a spreadsheet program shows it as text and never
// takes it for a formula.
void PrintCsvRow(std::ostream& out, const std::vector<std::string>& cells);

// Writes CSV lines cell by cell, each as PrintCsvRow writes it, gathered in
// blocks of some kilobytes; the rest goes out when the writer goes.
class CsvWriter {
 public:
  explicit CsvWriter(std::ostream& out) : out_(out) {}
  ~CsvWriter() { Flush(); }
  CsvWriter(const CsvWriter&) = delete;
  CsvWriter& operator=(const CsvWriter&) = delete;

  void Cell(std::string_view text);
  void EndRow();
  void Flush();

 private:
  std::ostream& out_;
  std::string buffer_;
  bool row_started_ = false;
};

}  // namespace balvore::inspect
