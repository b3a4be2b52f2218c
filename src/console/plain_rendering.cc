/*
 * Turns the finished screen into plain UTF-8 text and writes it to standard output in one go at
 * the end of the run.
 */
#include "console/plain_rendering.h"

#include "console/cp437.h"

namespace balvore {

std::string PlainRendering::Render(const Screen& screen,
                                   bool after_run_time_error,
                                   std::string_view message) {
  std::string out;
  if (after_run_time_error) {
    for (int row = 1; row < screen.CursorRow(); ++row) {
      AppendCp437AsUtf8(out, screen.TrimmedRowText(row));
      out += '\n';
    }
    // The untrimmed text keeps blanks before the cursor; with the cursor in column 25, the first
    // 24 characters are printed.
    const std::string cursor_row = screen.RowText(screen.CursorRow());
    AppendCp437AsUtf8(
        out, std::string_view(cursor_row)
                 .substr(0, static_cast<size_t>(screen.CursorColumn() - 1)));
    out += message;
    return out;
  }
  // Stays 0 on a blank screen, so nothing is printed; blank rows above the last text become empty
  // lines.
  int last_row = 0;
  for (int row = 1; row <= Screen::kRows; ++row) {
    if (!screen.TrimmedRowText(row).empty()) last_row = row;
  }
  for (int row = 1; row <= last_row; ++row) {
    AppendCp437AsUtf8(out, screen.TrimmedRowText(row));
    out += '\n';
  }
  return out;
}

// The run is over, so a failed write has no one left to tell.
void PlainRendering::Finish(const Screen& screen, bool after_run_time_error) {
  static_cast<void>(
      output_->Write(Render(screen, after_run_time_error, message_)));
}

}  // namespace balvore
