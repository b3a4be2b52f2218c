// Console: the console operations over one Screen model, and their rendering.
//
// Every operation changes the Screen model. A Rendering, chosen once at
// start-up, shows the operations: the terminal rendering draws them in
// frames, at most 60 a second and always before the run waits or ends; the
// plain rendering prints the screen once, as it stands, when the run ends.
// Tests use no rendering and read the model.
//
// Progress (the area progress row, the indicator) is held back: the
// console keeps only its latest state and draws it into the model when
// anything reads or renders the screen, so a run can show a state per
// record at almost no cost.
//
// Texts are code page 437 bytes. Every screen write, the progress ones
// included, first notices a pending user break (platform/signals.h): it then
// shows "^C" and a line break and ends the run (exit code 255).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/counted_text.h"
#include "console/screen.h"

namespace balvore {

class Console;

// One state of a progress display, drawn by `draw` through the console
// operations. `reach` counts the cells it writes in each of its two places
// (a name and a count, say). A newer state of the same display replaces a
// held one when it reaches at least as far in both places, so it writes
// every cell the held one would have; otherwise the held one is drawn first.
// Either way the model ends as if every state had been drawn in turn.
struct Progress {
  void (*draw)(Console& console, const Progress& progress) = nullptr;
  std::array<uint8_t, 2> reach{};
  CountedText<51> text;
  int32_t number = 0;
  uint16_t total = 0;
};

// How the console operations reach the user. Each call is one operation
// that has already been applied to the model.
class Rendering {
 public:
  virtual ~Rendering() = default;
  virtual void ClearScreen(const Screen& screen) = 0;
  virtual void MoveCursor(const Screen& screen) = 0;
  virtual void SetForeground(const Screen& screen) = 0;
  virtual void SetBackground(const Screen& screen) = 0;
  virtual void WriteText(const Screen& screen, std::string_view cp437) = 0;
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
  virtual void Tick() {}
  virtual bool FrameDue() const { return false; }
  virtual void ShowNow() {}
};

class Console {
 public:
  // Without a rendering the console only keeps the model (tests).
  explicit Console(std::unique_ptr<Rendering> rendering = nullptr);

  void ClearScreen();
  void MoveCursor(int column, int row);
  int CursorRow() { return screen().CursorRow(); }
  void SetForeground(uint8_t colour);
  void SetBackground(uint8_t colour);
  void WriteText(std::string_view cp437);
  void WriteNumber(int64_t number);
  void EndLine();
  void ClearToLineEnd();
  // Holds `progress` as the latest state of its display (see Progress). It
  // is drawn at once when the rendering would send a frame now.
  void ShowProgress(const Progress& progress);

  // Writes the run-time error message at the cursor, outside the console
  // operations (it goes to standard output as it stands).
  void WriteRunTimeMessage(std::string_view text);
  // Shows at once what is not shown yet: the run is about to wait.
  void ShowNow();
  // Called once by Run when the run is over, whichever way it ended. A
  // screen that cannot be written to then ends the run (RunEnd).
  void Finish();

  // The model as it stands, held progress drawn.
  const Screen& screen() {
    DrawHeldProgress();
    return screen_;
  }
  // The run-time error message, when one was written (for tests).
  const std::string& run_time_message() const { return run_time_message_; }

 private:
  // The start of every console operation: held progress is drawn, then a
  // user break noticed.
  void BeginOperation();
  void NoticeUserBreak();
  // The end of every console operation: a frame may go out.
  void Tick();
  void DrawHeldProgress();

  Screen screen_;
  std::unique_ptr<Rendering> rendering_;
  std::string run_time_message_;
  bool finished_ = false;
  Progress held_;         // no draw: nothing held
  bool drawing_ = false;  // held progress is being drawn
};

}  // namespace balvore
