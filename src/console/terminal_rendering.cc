#include "console/terminal_rendering.h"

#include <string>
#include <utility>

#include "common/run_end.h"
#include "platform/dos_error.h"

namespace balvore {

TerminalRendering::TerminalRendering(std::unique_ptr<StandardOutput> output)
    : TerminalRendering(std::move(output), Options{}) {}

// The keyboard stays quiet while the rendering is in use: the terminal
// shows only what the console sends.
TerminalRendering::TerminalRendering(std::unique_ptr<StandardOutput> output,
                                     Options options)
    : output_(std::move(output)),
      options_(std::move(options)),
      encoder_(options_.colour) {
  output_->QuietKeyboard();
}

TerminalRendering::~TerminalRendering() { output_->RestoreKeyboard(); }

// The first clear uses the terminal's own colours; a later one the current.
void TerminalRendering::ClearScreen(const Screen& screen) {
  picture_.Clear(cleared_once_
                     ? TerminalColours{static_cast<int8_t>(screen.Foreground()),
                                       static_cast<int8_t>(screen.Background())}
                     : TerminalColours{});
  cleared_once_ = true;
}

void TerminalRendering::MoveCursor(const Screen& screen) {
  picture_.MoveCursor(screen.CursorColumn(), screen.CursorRow());
}

void TerminalRendering::SetForeground(const Screen& screen) {
  picture_.SetColours(
      {static_cast<int8_t>(screen.Foreground()), picture_.Colours().bg});
}

void TerminalRendering::SetBackground(const Screen& screen) {
  picture_.SetColours(
      {picture_.Colours().fg, static_cast<int8_t>(screen.Background())});
}

void TerminalRendering::WriteText(const Screen&, std::string_view cp437) {
  picture_.Write(cp437);
}

void TerminalRendering::EndLine(const Screen&) { picture_.EndLine(); }

void TerminalRendering::ClearToLineEnd(const Screen&) {
  picture_.ClearToLineEnd();
}

// The message goes out as it stands, after the screen and in the colours
// in effect, where the cursor stands; nothing is drawn after it.
void TerminalRendering::RunTimeMessage(const Screen&, std::string_view text) {
  std::string bytes = encoder_.Frame(picture_);
  bytes += encoder_.SelectColours(picture_.Colours());
  bytes += text;
  message_sent_ = true;
  Send(bytes);
}

// The modes come back also when the last writes fail: the process may end
// by a termination request right after the run, before any destructor.
void TerminalRendering::Finish(const Screen&, bool) {
  try {
    if (!message_sent_) SendFrame();
    message_sent_ = true;  // the screen is final
    if (options_.colour) Send("\x1b[0m");
  } catch (const RunEnd&) {
    output_->RestoreKeyboard();
    throw;
  }
  output_->RestoreKeyboard();
}

bool TerminalRendering::FrameDue() const {
  return !message_sent_ &&
         (!framed_once_ || options_.clock() - last_frame_ >= kFrameInterval);
}

void TerminalRendering::Tick() {
  if (FrameDue()) SendFrame();
}

void TerminalRendering::ShowNow() {
  if (!message_sent_) SendFrame();
}

// A frame that finds nothing changed sends nothing, and still counts: the
// next comparison waits for the next interval.
void TerminalRendering::SendFrame() {
  framed_once_ = true;
  last_frame_ = options_.clock();
  const std::string frame = encoder_.Frame(picture_);
  if (!frame.empty()) Send(frame);
}

// A screen that cannot be written to ends the run; there is nowhere left to
// show a message.
void TerminalRendering::Send(std::string_view bytes) {
  if (!output_->Write(bytes)) {
    throw RunEnd{dos::kGeneralFailure.number(), RunEndKind::kRunTimeError};
  }
}

}  // namespace balvore
