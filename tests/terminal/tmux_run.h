// Running a program in a real terminal: a tmux server of the test's own, on a
// socket in a scratch directory, with one 80 x 25 pane and no status line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "terminal/captured_screen.h"

namespace balvore::test {

// tmux from the PATH, or nothing when it is not installed.
std::optional<std::filesystem::path> FindTmux();

// How the pane is set up for the program.
struct TerminalSetup {
  int columns = 80;
  int rows = 25;
  // Variables set for the program, as "NAME=value".
  std::vector<std::string> environment;
  // The terminal takes the program's first write only after a while: its
  // output is stopped (Ctrl-S) before the program starts and started again
  // (Ctrl-Q) 200 ms later.
  bool slow_first_frame = false;
};

struct TerminalRun {
  int exit_code = -1;
  // Where the cursor stood when the program had ended (column and row from 1).
  int cursor_column = 0;
  int cursor_row = 0;
  std::vector<CapturedRow> rows;  // the rows of the pane, with colours
  // Every line the pane showed, scrolled away or not, with wrapped lines
  // joined and without colours, up to the last one that holds any text.
  std::vector<std::string> lines;
};

// Runs `program` with `arguments` in `directory` inside tmux, waits (at most
// a few seconds for each step) for it to end and reads the pane back. The
// server lives on a socket in `socket_directory` and is killed before the
// function returns, also when it throws. Throws when tmux fails or a wait
// runs out.
TerminalRun RunInTerminal(const std::filesystem::path& tmux,
                          const std::filesystem::path& program,
                          const std::vector<std::string>& arguments,
                          const std::filesystem::path& directory,
                          const std::filesystem::path& socket_directory,
                          const TerminalSetup& setup = {});

}  // namespace balvore::test
