#include "inspect/table_output.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace balvore::inspect {
namespace {

// No column is narrowed below its header, nor below this many columns.
constexpr size_t kNarrowest = 8;
constexpr size_t kGap = 2;   // blanks between two columns
constexpr size_t kHang = 2;  // the further lines of a value, indented

// Pads `cell` with blanks to `width` columns.
std::string Padded(const std::string& cell, size_t width) {
  const size_t shown = DisplayWidth(cell);
  return shown >= width ? cell : cell + std::string(width - shown, ' ');
}

void TrimEnd(std::string& text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
}

Row PrintableRow(const Row& row) {
  Row shown;
  shown.reserve(row.size());
  for (const std::string& cell : row) shown.push_back(Printable(cell));
  return shown;
}

size_t TableWidth(const std::vector<size_t>& widths) {
  if (widths.empty()) return 0;
  return std::accumulate(widths.begin(), widths.end(), size_t{0}) +
         kGap * (widths.size() - 1);
}

// Each column at most `cap` wide, but none below its least width.
std::vector<size_t> Capped(const std::vector<size_t>& widths,
                           const std::vector<size_t>& least, size_t cap) {
  std::vector<size_t> capped(widths.size());
  for (size_t i = 0; i < widths.size(); ++i) {
    capped[i] = std::max(least[i], std::min(widths[i], cap));
  }
  return capped;
}

// The columns narrowed, widest first, until the table takes at most `limit`
// columns or every column is down to its least width.
std::vector<size_t> Narrowed(const Row& headers,
                             const std::vector<size_t>& widths, size_t limit) {
  std::vector<size_t> least(widths.size());
  for (size_t i = 0; i < widths.size(); ++i) {
    least[i] =
        std::min(widths[i], std::max(DisplayWidth(headers[i]), kNarrowest));
  }
  size_t cap = *std::max_element(widths.begin(), widths.end());
  while (cap > 0 && TableWidth(Capped(widths, least, cap)) > limit) --cap;
  return Capped(widths, least, cap);
}

// One line of the table: every cell but the last padded, no blanks at the end.
std::string TableLine(const Row& row, const std::vector<size_t>& widths) {
  std::string text;
  for (size_t i = 0; i < row.size(); ++i) {
    if (i != 0) text += std::string(kGap, ' ');
    text += i + 1 == row.size() ? row[i] : Padded(row[i], widths[i]);
  }
  TrimEnd(text);
  return text;
}

// The lines of one row, its cells fitted to `widths`: a cut cell in one
// line, a wrapped one in as many as it needs.
std::vector<std::string> RowLines(const Row& row,
                                  const std::vector<size_t>& widths,
                                  const std::vector<size_t>& wrapped) {
  std::vector<std::vector<std::string>> cells;
  size_t height = 1;
  for (size_t i = 0; i < row.size(); ++i) {
    const size_t width = i < widths.size() ? widths[i] : DisplayWidth(row[i]);
    const bool wraps =
        std::find(wrapped.begin(), wrapped.end(), i) != wrapped.end();
    cells.push_back(wraps
                        ? WrapToWidth(row[i], width)
                        : std::vector<std::string>{CutToWidth(row[i], width)});
    height = std::max(height, cells.back().size());
  }
  std::vector<std::string> lines;
  for (size_t k = 0; k < height; ++k) {
    Row line;
    for (const auto& cell : cells)
      line.push_back(k < cell.size() ? cell[k] : "");
    lines.push_back(TableLine(line, widths));
  }
  return lines;
}

}  // namespace

void PrintParagraph(std::ostream& out, const Style& style, Tone tone,
                    std::string_view text, std::string_view indent) {
  const size_t used = DisplayWidth(Printable(indent));
  std::vector<std::string> lines{Printable(text)};
  if (style.width() && *style.width() > used) {
    lines = WrapToWidth(lines[0], *style.width() - used);
  }
  for (const std::string& line : lines) {
    out << style.PaintLine(tone, std::string(indent) + line) << '\n';
  }
}

void PrintTable(std::ostream& out, const Style& style, const Row& headers,
                const std::vector<Row>& rows, const std::vector<Tone>& tones,
                const std::vector<size_t>& wrapped) {
  TablePrinter table(headers, wrapped);
  for (const Row& row : rows) table.Measure(row);
  table.PrintHeaders(out, style);
  for (size_t r = 0; r < rows.size(); ++r) {
    table.Print(out, style, rows[r],
                r < tones.size() ? tones[r] : Tone::kPlain);
  }
}

TablePrinter::TablePrinter(const Row& headers, std::vector<size_t> wrapped)
    : headers_(PrintableRow(headers)),
      header_widths_(headers.size(), 0),
      wrapped_(std::move(wrapped)) {
  for (size_t i = 0; i < headers_.size(); ++i)
    header_widths_[i] = DisplayWidth(headers_[i]);
  widths_ = header_widths_;
}

void TablePrinter::Restart() { widths_ = header_widths_; }

// Each column as wide as its widest cell, the header's included.
void TablePrinter::Measure(const Row& row) {
  for (size_t i = 0; i < row.size() && i < widths_.size(); ++i) {
    widths_[i] = std::max(widths_[i], PrintableWidth(row[i]));
  }
}

void TablePrinter::Measure(std::span<const std::string_view> row) {
  for (size_t i = 0; i < row.size() && i < widths_.size(); ++i) {
    widths_[i] = std::max(widths_[i], PrintableWidth(row[i]));
  }
}

size_t TablePrinter::PrintableWidth(std::string_view cell) {
  // Printable ASCII, the usual cell, is as wide as it is long.
  if (std::all_of(cell.begin(), cell.end(), [](char ch) {
        return static_cast<uint8_t>(ch) >= 0x20 &&
               static_cast<uint8_t>(ch) < 0x7F;
      })) {
    return cell.size();
  }
  line_.clear();
  AppendPrintable(line_, cell);
  return DisplayWidth(line_);
}

void TablePrinter::PrintHeaders(std::ostream& out, const Style& style) {
  if (style.width() && !widths_.empty() &&
      TableWidth(widths_) > *style.width()) {
    widths_ = Narrowed(headers_, widths_, *style.width());
  }
  PrintLine(out, style, headers_, Tone::kHeading);
}

void TablePrinter::Print(std::ostream& out, const Style& style, const Row& row,
                         Tone tone) {
  shown_.resize(std::max(shown_.size(), row.size()));
  for (size_t i = 0; i < row.size(); ++i) {
    shown_[i].clear();
    AppendPrintable(shown_[i], row[i]);
  }
  PrintLine(out, style, std::span(shown_).first(row.size()), tone);
}

void TablePrinter::Print(std::ostream& out, const Style& style,
                         std::span<const std::string_view> row, Tone tone) {
  shown_.resize(std::max(shown_.size(), row.size()));
  for (size_t i = 0; i < row.size(); ++i) {
    shown_[i].clear();
    AppendPrintable(shown_[i], row[i]);
  }
  PrintLine(out, style, std::span(shown_).first(row.size()), tone);
}

void TablePrinter::PrintLine(std::ostream& out, const Style& style,
                             std::span<const std::string> cells, Tone tone) {
  // The usual row: every cell within its column and the line within the
  // style's width, so that nothing is cut or wrapped. Padded and joined as
  // TableLine does, and painted as PaintLine does (the cells are printable
  // already, so the line is as well).
  bool fits = cells.size() <= widths_.size();
  line_.clear();
  size_t columns = 0;  // of line_
  for (size_t i = 0; fits && i < cells.size(); ++i) {
    const bool last = i + 1 == cells.size();
    // Without a width the last cell is neither padded nor cut, so it may
    // stand unmeasured.
    const size_t width = last && !style.width() ? 0 : DisplayWidth(cells[i]);
    fits = width <= widths_[i];
    if (!fits) break;
    const size_t pad = last ? 0 : widths_[i] - width;
    if (i != 0) line_.append(kGap, ' ');
    line_ += cells[i];
    line_.append(pad, ' ');
    columns += (i != 0 ? kGap : 0) + width + pad;
  }
  const size_t untrimmed = line_.size();
  TrimEnd(line_);
  columns -= untrimmed - line_.size();
  if (fits && (!style.width() || columns <= *style.width())) {
    style.Write(out, tone, line_);
    out << '\n';
    return;
  }
  const Row row(cells.begin(), cells.end());
  for (const std::string& line : RowLines(row, widths_, wrapped_)) {
    out << style.PaintLine(tone, line) << '\n';
  }
}

void PrintFields(std::ostream& out, const Style& style,
                 const std::vector<Row>& pairs, std::string_view indent) {
  size_t width = 0;
  for (const Row& pair : pairs) {
    width = std::max(width, DisplayWidth(Printable(pair[0])));
  }
  // The further lines of a value start kHang columns behind its first.
  const std::string further =
      std::string(indent) + std::string(width + kGap + kHang, ' ');
  for (const Row& pair : pairs) {
    const std::string lead = std::string(indent) +
                             Padded(Printable(pair[0]), width) +
                             std::string(kGap, ' ');
    const std::string value = pair.size() > 1 ? Printable(pair[1]) : "";
    const size_t used = DisplayWidth(lead);
    std::vector<std::string> lines{value};
    if (style.width() && *style.width() > used) {
      lines = WrapToWidth(value, *style.width() - used, kHang);
    }
    for (size_t k = 0; k < lines.size(); ++k) {
      std::string text = (k == 0 ? lead : further) + lines[k];
      TrimEnd(text);
      out << style.Fitted(text) << '\n';
    }
  }
}

}  // namespace balvore::inspect
