// The terminal rendering: the screen drawn on a terminal in frames.
//
// The console operations are followed on a TerminalPicture, what the
// terminal would show after each operation's control sequences. A frame
// sends the difference between that picture and the one last sent, then the
// cursor, in one write (FrameEncoder). A frame goes out when a console
// operation completes and 1/60 s has passed since the last one, when the run
// is about to wait (ShowNow), before the run-time error message, and at the
// end of the run, which then selects the terminal's own colours again.
//
// While it is in use, the terminal (when it is the program's own, in the
// foreground) echoes no keys and keeps its output on Ctrl-C: only what the
// console sends reaches the screen, so the break shows "^C" once, where the
// next screen write would go. Finish and the destructor restore the
// terminal's modes.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/frame_encoder.h"
#include "console/terminal_picture.h"
#include "platform/standard_output.h"

namespace balvore {

class TerminalRendering : public Rendering {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::nanoseconds kFrameInterval{1'000'000'000 / 60};

  struct Options {
    // False (NO_COLOR): no colour is ever selected; cursor placement stays.
    bool colour = true;
    Clock clock = std::chrono::steady_clock::now;
  };

  // Writes to `output` (the standard output in the program).
  explicit TerminalRendering(std::unique_ptr<StandardOutput> output);
  TerminalRendering(std::unique_ptr<StandardOutput> output, Options options);
  ~TerminalRendering() override;
  TerminalRendering(const TerminalRendering&) = delete;
  TerminalRendering& operator=(const TerminalRendering&) = delete;

  void ClearScreen(const Screen& screen) override;
  void MoveCursor(const Screen& screen) override;
  void SetForeground(const Screen& screen) override;
  void SetBackground(const Screen& screen) override;
  void WriteText(const Screen& screen, std::string_view cp437) override;
  void EndLine(const Screen& screen) override;
  void ClearToLineEnd(const Screen& screen) override;
  void RunTimeMessage(const Screen& screen, std::string_view text) override;
  void Finish(const Screen& screen, bool after_run_time_error) override;

  bool FrameDue() const override;
  void Tick() override;
  void ShowNow() override;

  // What the terminal shows once the pending frame is sent (for tests).
  const TerminalPicture& picture() const { return picture_; }

 private:
  void SendFrame();
  void Send(std::string_view bytes);

  std::unique_ptr<StandardOutput> output_;
  Options options_;
  TerminalPicture picture_;
  FrameEncoder encoder_;
  bool cleared_once_ = false;
  bool framed_once_ = false;
  bool message_sent_ = false;
  std::chrono::steady_clock::time_point last_frame_;
};

}  // namespace balvore
