#include "console/cell_rendering.h"

#include <string>
#include <utility>
#include <vector>

#include "common/run_end.h"
#include "console/cp437.h"
#include "platform/dos_error.h"

namespace balvore {

CellRendering::CellRendering(std::unique_ptr<CellConsole> console, bool colour)
    : console_(std::move(console)), colour_(colour) {
  for (auto& row : shown_) row.fill(Cell{});
}

uint16_t CellRendering::Attributes(uint8_t foreground,
                                   uint8_t background) const {
  if (!colour_) return console_->OriginalAttributes();
  return static_cast<uint16_t>((foreground & 0x0F) | (background & 0x07) << 4);
}

void CellRendering::Check(bool done) {
  if (!done) {
    throw RunEnd{dos::kGeneralFailure.number(), RunEndKind::kRunTimeError};
  }
}

// The first clear uses the console's own colours; a later one the current.
// Either way the console then shows the model's blank screen.
void CellRendering::ClearScreen(const Screen& screen) {
  const uint16_t attributes =
      cleared_once_ ? Attributes(screen.Foreground(), screen.Background())
                    : console_->OriginalAttributes();
  cleared_once_ = true;
  Check(console_->Clear(attributes));
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      shown_[row - 1][column - 1] = screen.At(column, row);
    }
  }
  cursor_column_ = 0;
  Show(screen);
}

void CellRendering::Show(const Screen& screen) {
  std::vector<ConsoleCell> run;
  for (int row = 1; row <= Screen::kRows; ++row) {
    auto& shown = shown_[row - 1];
    int column = 1;
    while (column <= Screen::kColumns) {
      if (screen.At(column, row) == shown[column - 1]) {
        ++column;
        continue;
      }
      // One write for each run of changed cells.
      const int start = column;
      run.clear();
      for (; column <= Screen::kColumns &&
             !(screen.At(column, row) == shown[column - 1]);
           ++column) {
        const Cell& cell = screen.At(column, row);
        run.push_back({Cp437ToUnicode(cell.ch), Attributes(cell.fg, cell.bg)});
        shown[column - 1] = cell;
      }
      Check(console_->WriteCells(start, row, run));
    }
  }
  if (screen.CursorColumn() != cursor_column_ ||
      screen.CursorRow() != cursor_row_) {
    // A console smaller than the screen has no place for the cursor there;
    // the cells outside it were dropped the same way.
    if (console_->MoveCursor(screen.CursorColumn(), screen.CursorRow())) {
      cursor_column_ = screen.CursorColumn();
      cursor_row_ = screen.CursorRow();
    }
  }
}

void CellRendering::RunTimeMessage(const Screen& screen,
                                   std::string_view text) {
  Show(screen);
  // The message is a stream with its own line break: ASCII, CR and LF stay
  // as they are.
  std::u16string wide;
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    wide.push_back(byte < 0x80 ? char16_t{byte} : Cp437ToUnicode(byte));
  }
  Check(console_->SetAttributes(
      Attributes(screen.Foreground(), screen.Background())));
  Check(console_->WriteText(wide));
  cursor_column_ = 0;  // the console moved it
}

void CellRendering::Finish(const Screen& screen, bool after_run_time_error) {
  if (after_run_time_error) return;  // the message set the colours already
  Show(screen);
  Check(console_->SetAttributes(
      Attributes(screen.Foreground(), screen.Background())));
}

}  // namespace balvore
