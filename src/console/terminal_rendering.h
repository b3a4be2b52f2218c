// The terminal rendering: every console operation is sent at once as
// terminal control sequences, one write per operation.
//
// While it is in use, the terminal (when it is the program's own, in the
// foreground) echoes no keys and keeps its output on Ctrl-C: only what the
// console sends reaches the screen, so the break shows "^C" once, where the
// next screen write would go. Finish and the destructor restore the
// terminal's modes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/standard_output.h"

namespace balvore {

class TerminalRendering : public Rendering {
 public:
  // Writes to `output` (the standard output in the program).
  explicit TerminalRendering(std::unique_ptr<StandardOutput> output);
  ~TerminalRendering() override;
  TerminalRendering(const TerminalRendering&) = delete;
  TerminalRendering& operator=(const TerminalRendering&) = delete;

  void ClearScreen(const Screen& screen) override;
  void MoveCursor(const Screen& screen) override;
  void SetForeground(const Screen& screen) override;
  void SetBackground(const Screen& screen) override;
  void WriteText(const Screen& screen, int start_column,
                 std::string_view cp437) override;
  void EndLine(const Screen& screen) override;
  void ClearToLineEnd(const Screen& screen) override;
  void RunTimeMessage(const Screen& screen, std::string_view text) override;
  void Finish(const Screen& screen, bool after_run_time_error) override;

  // The control sequences of one text write: the text as UTF-8, with CR LF
  // wherever the screen wraps after column 80.
  static std::string TextSequence(int start_column, std::string_view cp437);

 private:
  void Send(std::string_view bytes);

  std::unique_ptr<StandardOutput> output_;
  bool cleared_once_ = false;
};

}  // namespace balvore
