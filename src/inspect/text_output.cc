#include "inspect/text_output.h"

#include <algorithm>

#include <fmt/core.h>

#include "console/cp437.h"

namespace balvore::inspect {
namespace {

std::string_view Sgr(Tone tone) {
  switch (tone) {
    case Tone::kHeading:
      return "1";
    case Tone::kGood:
      return "32";
    case Tone::kBad:
      return "31";
    case Tone::kWarning:
      return "33";
    case Tone::kDim:
      return "2";
    case Tone::kPlain:
      break;
  }
  return "";
}

// Pads `cell` with blanks to `width` characters.
std::string Padded(const std::string& cell, size_t width) {
  const size_t shown = DisplayWidth(cell);
  return shown >= width ? cell : cell + std::string(width - shown, ' ');
}

}  // namespace

std::string Style::Paint(Tone tone, std::string_view text) const {
  const std::string_view sgr = Sgr(tone);
  if (!colour_ || sgr.empty()) return std::string(text);
  return fmt::format("\x1b[{}m{}\x1b[0m", sgr, text);
}

std::string Utf8(std::string_view cp437) { return Cp437ToUtf8(cp437); }

size_t DisplayWidth(std::string_view utf8) {
  // Every byte but a continuation byte starts a character.
  return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  }));
}

void PrintTable(std::ostream& out, const Style& style, const Row& headers,
                const std::vector<Row>& rows, const std::vector<Tone>& tones) {
  std::vector<size_t> widths(headers.size(), 0);
  auto measure = [&widths](const Row& row) {
    for (size_t i = 0; i < row.size() && i < widths.size(); ++i) {
      widths[i] = std::max(widths[i], DisplayWidth(row[i]));
    }
  };
  measure(headers);
  for (const Row& row : rows) measure(row);

  auto line = [&widths](const Row& row) {
    std::string text;
    for (size_t i = 0; i < row.size(); ++i) {
      if (i != 0) text += "  ";
      text += i + 1 == row.size() ? row[i] : Padded(row[i], widths[i]);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  };
  out << style.Paint(Tone::kHeading, line(headers)) << '\n';
  for (size_t r = 0; r < rows.size(); ++r) {
    const Tone tone = r < tones.size() ? tones[r] : Tone::kPlain;
    out << style.Paint(tone, line(rows[r])) << '\n';
  }
}

void PrintFields(std::ostream& out, const std::vector<Row>& pairs,
                 std::string_view indent) {
  size_t width = 0;
  for (const Row& pair : pairs) width = std::max(width, DisplayWidth(pair[0]));
  for (const Row& pair : pairs) {
    std::string text = std::string(indent) + Padded(pair[0], width);
    if (pair.size() > 1 && !pair[1].empty()) text += "  " + pair[1];
    while (!text.empty() && text.back() == ' ') text.pop_back();
    out << text << '\n';
  }
}

void PrintCsvRow(std::ostream& out, const Row& cells) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i != 0) out << ',';
    const std::string& cell = cells[i];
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
