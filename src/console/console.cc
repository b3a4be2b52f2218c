#include "console/console.h"

#include <string>

#include "common/run_end.h"
#include "platform/signals.h"

namespace balvore {

Console::Console(std::unique_ptr<Rendering> rendering)
    : rendering_(std::move(rendering)) {}

void Console::BeginOperation() {
  DrawHeldProgress();
  NoticeUserBreak();
}

// A termination request ends the run at the next screen write, showing
// nothing; the process then ends by the request (main). A user break shows
// "^C" and a line break there and ends the run with exit code 255. Both
// wait while held progress is drawn, so "^C" follows the whole of it.
void Console::NoticeUserBreak() {
  if (drawing_) return;
  if (PendingTermination() != 0)
    throw RunEnd{exit_codes::kUserBreak, RunEndKind::kUserBreak};
  if (!TakeUserBreak()) return;
  DrawHeldProgress();
  WriteText("^C");
  EndLine();
  throw RunEnd{exit_codes::kUserBreak, RunEndKind::kUserBreak};
}

void Console::ShowProgress(const Progress& progress) {
  NoticeUserBreak();
  const bool covers = held_.draw == progress.draw &&
                      progress.reach[0] >= held_.reach[0] &&
                      progress.reach[1] >= held_.reach[1];
  if (!covers) DrawHeldProgress();
  held_ = progress;
  if (rendering_ && rendering_->FrameDue()) {
    DrawHeldProgress();
    Tick();
  }
}

// Through the console operations, so that a rendering follows them; no
// frame goes out in the middle of the drawing.
void Console::DrawHeldProgress() {
  if (drawing_ || held_.draw == nullptr) return;
  const Progress progress = held_;
  held_ = Progress{};
  drawing_ = true;
  progress.draw(*this, progress);
  drawing_ = false;
}

void Console::ClearScreen() {
  BeginOperation();
  screen_.Clear();
  if (rendering_) rendering_->ClearScreen(screen_);
  Tick();
}

void Console::MoveCursor(int column, int row) {
  BeginOperation();
  if (screen_.MoveCursor(column, row) && rendering_) {
    rendering_->MoveCursor(screen_);
  }
  Tick();
}

void Console::SetForeground(uint8_t colour) {
  BeginOperation();
  screen_.SetForeground(colour);
  if (rendering_) rendering_->SetForeground(screen_);
  Tick();
}

void Console::SetBackground(uint8_t colour) {
  BeginOperation();
  screen_.SetBackground(colour);
  if (rendering_) rendering_->SetBackground(screen_);
  Tick();
}

void Console::WriteText(std::string_view cp437) {
  BeginOperation();
  screen_.Write(cp437);
  if (rendering_) rendering_->WriteText(screen_, cp437);
  Tick();
}

void Console::WriteNumber(int64_t number) { WriteText(std::to_string(number)); }

void Console::EndLine() {
  BeginOperation();
  screen_.EndLine();
  if (rendering_) rendering_->EndLine(screen_);
  Tick();
}

void Console::ClearToLineEnd() {
  BeginOperation();
  screen_.ClearToLineEnd();
  if (rendering_) rendering_->ClearToLineEnd(screen_);
  Tick();
}

void Console::WriteRunTimeMessage(std::string_view text) {
  DrawHeldProgress();
  run_time_message_ = text;
  if (rendering_) rendering_->RunTimeMessage(screen_, text);
}

void Console::Tick() {
  if (rendering_ && !drawing_) rendering_->Tick();
}

void Console::ShowNow() {
  DrawHeldProgress();
  if (rendering_) rendering_->ShowNow();
}

void Console::Finish() {
  if (finished_) return;
  DrawHeldProgress();
  finished_ = true;
  if (rendering_) rendering_->Finish(screen_, !run_time_message_.empty());
}

}  // namespace balvore
