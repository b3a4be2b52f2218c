// Console: the console operations over one Screen model, and their rendering.
//
// Every operation changes the Screen model. A Rendering, chosen once at
// start-up, shows the operations: the terminal rendering draws them in
// frames, at most 60 a second and always before the run waits or ends; the
// plain rendering prints the screen once, as it stands, when the run ends.
// Tests use no rendering and read the model.
//
// Texts are code page 437 bytes. Every screen write first notices a pending
// user break (platform/signals.h): it then shows "^C" and a line break and
// ends the run (exit code 255).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace balvore {

// How the console operations reach the user. Each call is one operation
// that has already been applied to the model.
class Rendering {
 public:
  virtual ~Rendering() = default;
  virtual void ClearScreen(const Screen& screen) = 0;
  virtual void MoveCursor(const Screen& screen) = 0;
  virtual void SetForeground(const Screen& screen) = 0;
  virtual void SetBackground(const Screen& screen) = 0;
  // `start_column` is where the text began; the model has the text already.
  virtual void WriteText(const Screen& screen, int start_column,
                         std::string_view cp437) = 0;
  virtual void EndLine(const Screen& screen) = 0;
  virtual void ClearToLineEnd(const Screen& screen) = 0;
  // The run-time error message, written where the cursor stands.
  virtual void RunTimeMessage(const Screen& screen, std::string_view text) = 0;
  // The run is over; `after_run_time_error` tells how it ended.
  virtual void Finish(const Screen& screen, bool after_run_time_error) = 0;

  // Frames, for a rendering that draws in them. Tick: a console operation
  // is complete, so a frame may go out now. FrameDue: whether Tick would
  // send one. ShowNow: the run is about to wait; whatever is not shown yet
  // goes out at once.
  virtual void Tick(const Screen&) {}
  virtual bool FrameDue() const { return false; }
  virtual void ShowNow(const Screen&) {}
};

class Console {
 public:
  // Without a rendering the console only keeps the model (tests).
  explicit Console(std::unique_ptr<Rendering> rendering = nullptr);

  void ClearScreen();
  void MoveCursor(int column, int row);
  int CursorRow() const { return screen_.CursorRow(); }
  void SetForeground(uint8_t colour);
  void SetBackground(uint8_t colour);
  void WriteText(std::string_view cp437);
  void WriteNumber(int64_t number);
  void EndLine();
  void ClearToLineEnd();

  // Writes the run-time error message at the cursor, outside the console
  // operations (it goes to standard output as it stands).
  void WriteRunTimeMessage(std::string_view text);
  // Shows at once what is not shown yet: the run is about to wait.
  void ShowNow();
  // Called once by Run when the run is over, whichever way it ended. A
  // screen that cannot be written to then ends the run (RunEnd).
  void Finish();

  const Screen& screen() const { return screen_; }
  // The run-time error message, when one was written (for tests).
  const std::string& run_time_message() const { return run_time_message_; }

 private:
  void NoticeUserBreak();
  // The end of every console operation: a frame may go out.
  void Tick();

  Screen screen_;
  std::unique_ptr<Rendering> rendering_;
  std::string run_time_message_;
  bool finished_ = false;
};

}  // namespace balvore
