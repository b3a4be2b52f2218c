// The cell rendering, for a console that is written cell by cell (the
// Windows console): after each console operation, the cells of the Screen
// model that differ from what the console shows are written, and the cursor
// is put where the model has it.
//
// As with the terminal rendering, the first clear leaves the console in its
// own colours, and a later one uses the current colours. The run-time
// message is written as text at the cursor; at the end, the current colours
// stay set for whatever runs next.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "console/console.h"
#include "platform/cell_console.h"

namespace balvore {

class CellRendering : public Rendering {
 public:
  // Without `colour` every cell is shown in the console's own colours.
  explicit CellRendering(std::unique_ptr<CellConsole> console,
                         bool colour = true);

  void ClearScreen(const Screen& screen) override;
  void MoveCursor(const Screen& screen) override { Show(screen); }
  void SetForeground(const Screen& screen) override { Show(screen); }
  void SetBackground(const Screen& screen) override { Show(screen); }
  void WriteText(const Screen& screen, std::string_view) override {
    Show(screen);
  }
  void EndLine(const Screen& screen) override { Show(screen); }
  void ClearToLineEnd(const Screen& screen) override { Show(screen); }
  void RunTimeMessage(const Screen& screen, std::string_view text) override;
  void Finish(const Screen& screen, bool after_run_time_error) override;

  // The console attributes of a cell's colours, or the console's own
  // without colour.
  uint16_t Attributes(uint8_t foreground, uint8_t background) const;

 private:
  // Brings the console to the model: the changed cells, then the cursor.
  void Show(const Screen& screen);
  // A console call that failed: the screen cannot be written to, which ends
  // the run; there is nowhere left to show a message.
  static void Check(bool done);

  std::unique_ptr<CellConsole> console_;
  // The model's cells as the console shows them.
  std::array<std::array<Cell, Screen::kColumns>, Screen::kRows> shown_;
  int cursor_column_ = 0;  // where the console's cursor is; 0 when unknown
  int cursor_row_ = 0;
  bool colour_;
  bool cleared_once_ = false;
};

}  // namespace balvore
