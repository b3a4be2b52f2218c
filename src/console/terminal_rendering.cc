#include "console/terminal_rendering.h"

#include <string>
#include <utility>

#include "common/run_end.h"
#include "console/cp437.h"
#include "platform/dos_error.h"

namespace balvore {
namespace {

// The text palette numbers its colours blue, green, cyan, red, ...; the
// terminal's SGR colours run red, green, yellow, blue, ...
constexpr int kSgrColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// SGR: foreground 0-7 as 30-37 and 8-15 (the bright ones) as 90-97,
// background 0-7 as 40-47.
std::string ForegroundSequence(const Screen& screen) {
  const int fg = screen.Foreground();
  const int code = (fg < 8 ? 30 : 90) + kSgrColour[fg & 7];
  return "\x1b[" + std::to_string(code) + "m";
}

std::string BackgroundSequence(const Screen& screen) {
  return "\x1b[" + std::to_string(40 + kSgrColour[screen.Background() & 7]) + "m";
}

}  // namespace

// The keyboard stays quiet while the rendering is in use: the terminal
// shows only what the console sends.
TerminalRendering::TerminalRendering(std::unique_ptr<StandardOutput> output)
    : output_(std::move(output)) {
  output_->QuietKeyboard();
}

TerminalRendering::~TerminalRendering() { output_->RestoreKeyboard(); }

// The first clear uses the terminal's own colours; a later one the current.
void TerminalRendering::ClearScreen(const Screen& screen) {
  const std::string colours =
      cleared_once_ ? ForegroundSequence(screen) + BackgroundSequence(screen)
                    : "\x1b[0m";
  cleared_once_ = true;
  Send(colours + "\x1b[2J\x1b[H");
}

void TerminalRendering::MoveCursor(const Screen& screen) {
  Send("\x1b[" + std::to_string(screen.CursorRow()) + ";" +
       std::to_string(screen.CursorColumn()) + "H");
}

void TerminalRendering::SetForeground(const Screen& screen) {
  Send(ForegroundSequence(screen));
}

void TerminalRendering::SetBackground(const Screen& screen) {
  Send(BackgroundSequence(screen));
}

void TerminalRendering::WriteText(const Screen&, int start_column,
                                  std::string_view cp437) {
  Send(TextSequence(start_column, cp437));
}

std::string TerminalRendering::TextSequence(int start_column,
                                            std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() + 8);
  int column = start_column;
  while (!cp437.empty()) {
    const size_t room = static_cast<size_t>(Screen::kColumns - column + 1);
    const std::string_view piece = cp437.substr(0, room);
    AppendCp437AsUtf8(out, piece);
    cp437.remove_prefix(piece.size());
    column += static_cast<int>(piece.size());
    if (column > Screen::kColumns) {
      out += "\r\n";
      column = 1;
    }
  }
  return out;
}

void TerminalRendering::EndLine(const Screen&) { Send("\r\n"); }

void TerminalRendering::ClearToLineEnd(const Screen&) { Send("\x1b[K"); }

void TerminalRendering::RunTimeMessage(const Screen&, std::string_view text) {
  Send(text);
}

void TerminalRendering::Finish(const Screen&, bool) {
  output_->RestoreKeyboard();
}

// One write per operation. A screen that cannot be written to ends the run;
// there is nowhere left to show a message.
// One write per operation. A screen that cannot be written to ends the run;
// there is nowhere left to show a message.
void TerminalRendering::Send(std::string_view bytes) {
  if (!output_->Write(bytes)) throw RunEnd{dos::kGeneralFailure.number()};
}

}  // namespace balvore
