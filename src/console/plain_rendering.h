// The plain rendering, for a standard output that is not a terminal (a pipe,
// a file, a batch log): no control sequence is written; the screen is
// printed once, as it stands, when the run ends.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "platform/standard_output.h"

namespace balvore {

class PlainRendering : public Rendering {
 public:
  explicit PlainRendering(std::unique_ptr<StandardOutput> output)
      : output_(std::move(output)) {}

  void ClearScreen(const Screen&) override {}
  void MoveCursor(const Screen&) override {}
  void SetForeground(const Screen&) override {}
  void SetBackground(const Screen&) override {}
  void WriteText(const Screen&, std::string_view) override {}
  void EndLine(const Screen&) override {}
  void ClearToLineEnd(const Screen&) override {}
  void RunTimeMessage(const Screen&, std::string_view text) override {
    message_ = text;
  }
  void Finish(const Screen& screen, bool after_run_time_error) override;

  // The text Finish prints: rows 1 to the last row that holds any text, each
  // without trailing blanks and ended by "\n". After a run-time error: rows 1
  // to the cursor's row, that row cut at the cursor and followed directly by
  // the message.
  static std::string Render(const Screen& screen, bool after_run_time_error,
                            std::string_view message);

 private:
  std::unique_ptr<StandardOutput> output_;
  std::string message_;
};

}  // namespace balvore
