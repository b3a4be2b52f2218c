/*
 * Splits CSV text into rows and cells in one pass, with `quoted` telling whether commas and line
 * ends are data or separators, and throws on text outside the format.
 */
#include "support/inspect_run.h"

#include <stdexcept>

namespace balvore::inspect {

std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (quoted) {
      if (ch != '"') {
        cell += ch;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        // A doubled quote stands for one, and the second is skipped: "a""b" in quotes yields a"b.
        cell += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (ch == '"' && cell.empty()) {
      quoted = true;
    } else if (ch == ',') {
      row.push_back(std::move(cell));
      // A moved-from string has no guaranteed contents, so it is cleared before reuse.
      cell.clear();
    } else if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      row.push_back(std::move(cell));
      cell.clear();
      rows.push_back(std::move(row));
      row.clear();
      ++i;
    } else if (ch == '"' || ch == '\r' || ch == '\n') {
      throw std::runtime_error("not CSV at offset " + std::to_string(i));
    } else {
      cell += ch;
    }
  }
  // Leftovers mean an open quote or a last row without its CR LF.
  if (quoted || !cell.empty() || !row.empty()) {
    throw std::runtime_error("CSV ends inside a row");
  }
  return rows;
}

}  // namespace balvore::inspect
