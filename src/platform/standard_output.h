// StandardOutput: the program's standard output, where its screen goes.
//
// It is a terminal or anything else (a pipe, a file, a batch log); the
// console asks once, at start-up, and chooses its rendering by the answer.
// OpenStandardOutput gives the host's own; tests give the renderings one
// that records the bytes.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

namespace balvore {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

class StandardOutput {
 public:
  virtual ~StandardOutput() = default;

  // True when the output is a terminal.
  virtual bool IsTerminal() const = 0;
  // The terminal's size in character cells; none when the output is not a
  // terminal or the terminal does not tell.
  virtual std::optional<TerminalSize> Size() const = 0;

  // Sets the terminal's modes for a screen that only the program draws: keys
  // typed are not echoed, and the output already sent is kept when Ctrl-C is
  // pressed. Only on the program's own terminal while the program is in the
  // foreground; anywhere else nothing changes.
  virtual void QuietKeyboard() = 0;
  // Puts back the modes QuietKeyboard changed, once; also from a program
  // moved to the background meanwhile. Does nothing when none were changed.
  virtual void RestoreKeyboard() = 0;

  // Writes every byte, going on after partial and interrupted writes. False
  // when the output takes no more; how much of `bytes` it took is unknown.
  // A pending termination request (signals.h) bounds the wait on an output
  // that takes nothing, such as a stopped terminal: the write is then false.
  [[nodiscard]] virtual bool Write(std::string_view bytes) = 0;
};

// The host's standard output.
std::unique_ptr<StandardOutput> OpenStandardOutput();

// Makes the C and C++ streams of standard output and standard error pass
// their bytes as they are. On Windows they would otherwise write "\r\n" for
// each "\n"; elsewhere they already do, and nothing changes.
void UseBinaryStandardStreams();

}  // namespace balvore
