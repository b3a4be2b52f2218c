#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "common/run_end.h"

#include "console/console.h"
#include "console/cp437.h"
#include "console/plain_rendering.h"
#include "console/terminal_rendering.h"

namespace balvore {
namespace {

// Runs `draw` on a console with a terminal rendering into a pipe and returns
// what reached the pipe.
template <typename Draw>
std::string TerminalBytes(Draw draw) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  {
    Console console(std::make_unique<TerminalRendering>(fds[1]));
    draw(console);
    console.Finish();
  }
  close(fds[1]);
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  close(fds[0]);
  return bytes;
}

TEST(Cp437Test, BlockCornerAndControlCodesBecomePrintableUtf8) {
  EXPECT_EQ(Cp437ToUtf8("\xFE"), "\u25A0");
  EXPECT_EQ(Cp437ToUtf8("\xC0"), "\u2514");
  EXPECT_EQ(Cp437ToUtf8("a\x81z"), "a\u00FCz");
  EXPECT_EQ(Cp437ToUtf8("\x1B[2J"), "\u2190[2J");  // no escape reaches a terminal
  EXPECT_EQ(Cp437ToUtf8(std::string(1, '\0')), " ");
}

TEST(TerminalRenderingTest, EachOperationIsSentAsItsControlSequence) {
  const std::string bytes = TerminalBytes([](Console& console) {
    console.ClearScreen();
    console.SetForeground(9);
    console.SetForeground(4);
    console.SetBackground(1);
    console.MoveCursor(24, 1);
    console.WriteText(" \xFE ok");
    console.MoveCursor(0, 3);  // outside the screen: nothing is sent
    console.EndLine();
    console.ClearToLineEnd();
  });
  EXPECT_EQ(bytes,
            "\x1b[0m\x1b[2J\x1b[H"  // the first clear: the terminal's colours
            "\x1b[94m\x1b[31m\x1b[44m"  // light blue, red, blue
            "\x1b[1;24H \u25A0 ok"
            "\r\n\x1b[K");
}

TEST(TerminalRenderingTest, AWrapIsSentAsCrLf) {
  EXPECT_EQ(TerminalRendering::TextSequence(78, "abcd"), "abc\r\nd");
  EXPECT_EQ(TerminalRendering::TextSequence(80, "x"), "x\r\n");
  EXPECT_EQ(TerminalRendering::TextSequence(1, std::string(81, 'y')),
            std::string(80, 'y') + "\r\ny");
}

TEST(TerminalRenderingTest, RunTimeMessageFollowsWhereTheCursorStands) {
  const std::string bytes = TerminalBytes([](Console& console) {
    console.WriteText("row");
    console.WriteRunTimeMessage("Runtime error 002 at 0000:0001.\r\n");
  });
  EXPECT_EQ(bytes, "rowRuntime error 002 at 0000:0001.\r\n");
}

// A child on a pseudo terminal of its own, as a program started from a shell
// runs on its terminal: Ctrl-C and a typed key go in at the keyboard side,
// and the screen side must show only what the console sent, "^C" once.
TEST(TerminalRenderingTest, KeyboardIsNotEchoedAndCtrlCShowsOnlyTheBreakMark) {
  const int keyboard = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(keyboard, 0);
  ASSERT_EQ(grantpt(keyboard), 0);
  ASSERT_EQ(unlockpt(keyboard), 0);
  const std::string terminal_name = ptsname(keyboard);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(10);
    setsid();
    const int terminal = open(terminal_name.c_str(), O_RDWR);
    if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) _exit(10);
    termios before;
    tcgetattr(terminal, &before);
    InstallUserBreakHandler();
    int ended_with = 0;
    bool quiet_during_run = false;
    {
      Console console(std::make_unique<TerminalRendering>(terminal));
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
  EXPECT_EQ(shown, "before^C\r\r\n");
}

TEST(PlainRenderingTest, PrintsRowsUpToTheLastTextWithoutTrailingBlanks) {
  Screen screen;
  screen.MoveCursor(3, 1);
  screen.Write("first  ");
  screen.MoveCursor(1, 4);
  screen.Write(" \xFE fourth");
  screen.MoveCursor(1, 10);
  EXPECT_EQ(PlainRendering::Render(screen, false, ""),
            "  first\n\n\n \u25A0 fourth\n");
}

TEST(PlainRenderingTest, AfterARunTimeErrorTheMessageFollowsTheCursor) {
  Screen screen;
  screen.Write("banner");
  screen.MoveCursor(1, 3);
  screen.Write(" \xFE Reading Configuration");
  screen.MoveCursor(1, 5);
  screen.Write("below the cursor");
  screen.MoveCursor(25, 3);
  EXPECT_EQ(PlainRendering::Render(screen, true, "Runtime error 002 at 1234:00AB.\r\n"),
            "banner\n\n \u25A0 Reading ConfigurationRuntime error 002 at 1234:00AB.\r\n");
}

TEST(PlainRenderingTest, BlankScreenPrintsNothing) {
  EXPECT_EQ(PlainRendering::Render(Screen(), false, ""), "");
}

}  // namespace
}  // namespace balvore
