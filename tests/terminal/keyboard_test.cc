// The terminal rendering on a pseudo terminal with the host's own standard
// output: what the keyboard does while the console draws.
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "common/run_end.h"
#include "console/console.h"
#include "console/terminal_rendering.h"
#include "platform/posix_standard_output.h"
#include "platform/signals.h"
#include "terminal/pseudo_terminal.h"

namespace balvore {
namespace {

// The text of terminal output: the bytes without the control sequences
// (ESC [ parameters final) that place the cursor and select colours.
std::string WithoutSequences(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') {
      text += bytes[i];
      continue;
    }
    i += 2;
    while (i < bytes.size() &&
           (bytes[i] == ';' ||
            std::isdigit(static_cast<unsigned char>(bytes[i])))) {
      ++i;
    }
  }
  return text;
}

// A child on a pseudo terminal of its own, as a program started from a shell
// runs on its terminal: Ctrl-C and a typed key go in at the keyboard side,
// and the screen side must show only what the console sent, "^C" once.
TEST(TerminalRenderingTest, KeyboardIsNotEchoedAndCtrlCShowsOnlyTheBreakMark) {
  const test::PseudoTerminal pty = test::OpenPseudoTerminal();
  const int keyboard = pty.keyboard;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(60);
    const int terminal = test::StartSessionOn(pty.terminal_name);
    if (terminal < 0) _exit(10);
    termios before;
    tcgetattr(terminal, &before);
    InstallSignalHandlers();
    int ended_with = 0;
    bool quiet_during_run = false;
    {
      Console console(std::make_unique<TerminalRendering>(
          StandardOutputOnDescriptor(terminal)));
      termios during;
      tcgetattr(terminal, &during);
      quiet_during_run = !(during.c_lflag & ECHO) && (during.c_lflag & NOFLSH);
      console.WriteText("before");
      char line[16];
      // The key's line arrives after the Ctrl-C in front of it was handled.
      if (read(terminal, line, sizeof line) != 2) _exit(12);
      try {
        console.WriteText("never shown");
      } catch (const RunEnd& end) {
        ended_with = end.exit_code;
      }
      console.Finish();
      termios after;
      tcgetattr(terminal, &after);
      if (after.c_lflag != before.c_lflag) _exit(13);
    }
    if (!quiet_during_run) _exit(11);
    _exit(ended_with == 255 ? 0 : 14);
  }
  // The child's "before" shows that its console is set up.
  std::string shown;
  char buffer[256];
  while (shown.find("before") == std::string::npos) {
    const ssize_t n = read(keyboard, buffer, sizeof buffer);
    if (n <= 0) break;
    shown.append(buffer, static_cast<size_t>(n));
  }
  ASSERT_EQ(write(keyboard, "\x03x\n", 3), 3);
  for (ssize_t n; (n = read(keyboard, buffer, sizeof buffer)) > 0;) {
    shown.append(buffer, static_cast<size_t>(n));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(keyboard);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The terminal's own output processing makes the LF of "\r\n" a CR LF.
  EXPECT_EQ(WithoutSequences(shown), "before^C\r\r\n");
}

}  // namespace
}  // namespace balvore
