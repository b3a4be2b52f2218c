#include "console/console.h"

#include <string>

#include "common/run_end.h"
#include "platform/signals.h"

namespace balvore {

Console::Console(std::unique_ptr<Rendering> rendering)
    : rendering_(std::move(rendering)) {}

// A termination request ends the run at the next screen write, showing
// nothing; the process then ends by the request (main). A user break shows
// "^C" and a line break there and ends the run with exit code 255.
void Console::NoticeUserBreak() {
  if (PendingTermination() != 0) throw RunEnd{255};
  if (!TakeUserBreak()) return;
  WriteText("^C");
  EndLine();
  throw RunEnd{255};
}

void Console::ClearScreen() {
  NoticeUserBreak();
  screen_.Clear();
  if (rendering_) rendering_->ClearScreen(screen_);
  Tick();
}

void Console::MoveCursor(int column, int row) {
  NoticeUserBreak();
  if (screen_.MoveCursor(column, row) && rendering_) {
    rendering_->MoveCursor(screen_);
  }
  Tick();
}

void Console::SetForeground(uint8_t colour) {
  NoticeUserBreak();
  screen_.SetForeground(colour);
  if (rendering_) rendering_->SetForeground(screen_);
  Tick();
}

void Console::SetBackground(uint8_t colour) {
  NoticeUserBreak();
  screen_.SetBackground(colour);
  if (rendering_) rendering_->SetBackground(screen_);
  Tick();
}

void Console::WriteText(std::string_view cp437) {
  NoticeUserBreak();
  const int start_column = screen_.CursorColumn();
  screen_.Write(cp437);
  if (rendering_) rendering_->WriteText(screen_, start_column, cp437);
  Tick();
}

void Console::WriteNumber(int64_t number) { WriteText(std::to_string(number)); }

void Console::EndLine() {
  NoticeUserBreak();
  screen_.EndLine();
  if (rendering_) rendering_->EndLine(screen_);
  Tick();
}

void Console::ClearToLineEnd() {
  NoticeUserBreak();
  screen_.ClearToLineEnd();
  if (rendering_) rendering_->ClearToLineEnd(screen_);
  Tick();
}

void Console::WriteRunTimeMessage(std::string_view text) {
  run_time_message_ = text;
  if (rendering_) rendering_->RunTimeMessage(screen_, text);
}

void Console::Tick() {
  if (rendering_) rendering_->Tick(screen_);
}

void Console::ShowNow() {
  if (rendering_) rendering_->ShowNow(screen_);
}

void Console::Finish() {
  if (finished_) return;
  finished_ = true;
  if (rendering_) rendering_->Finish(screen_, !run_time_message_.empty());
}

}  // namespace balvore
