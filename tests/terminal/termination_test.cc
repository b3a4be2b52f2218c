// A termination request during a run on a terminal: the program restores the
// terminal's modes, as a normal end does, and ends by the signal.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "e2e/standard_installation.h"
#include "terminal/pseudo_terminal.h"

namespace balvore::test {
namespace {

constexpr char kStopOutput = '\x13';   // Ctrl-S
constexpr char kStartOutput = '\x11';  // Ctrl-Q

// Reads what the program sent, waiting up to `wait` for the first bytes.
std::string ReadSome(int keyboard, std::chrono::milliseconds wait) {
  pollfd ready = {keyboard, POLLIN, 0};
  if (poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return "";
  char buffer[4096];
  const ssize_t n = read(keyboard, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

TEST(TerminationTest, SigtermDuringARunRestoresTheModesAndEndsByTheSignal) {
  Installation installation;
  WriteStandardInstallation(installation, {"IMPORTAKA"});
  // Enough areas that the run is still going when the signal comes.
  std::vector<ImailArea> areas;
  for (int i = 0; i < 500; ++i) {
    for (const ImailArea& area : StandardAreas()) areas.push_back(area);
  }
  installation.Write(kImailArFile, ImailArFile(areas));

  const PseudoTerminal pty = OpenPseudoTerminal();
  const int keyboard = pty.keyboard;
  // The test's own look at the terminal's modes.
  const int observer = open(pty.terminal_name.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(observer, 0);
  termios before;
  ASSERT_EQ(tcgetattr(observer, &before), 0);
  before.c_lflag |= ECHO;
  before.c_iflag |= IXON;  // Ctrl-S stops the output, so the run waits
  ASSERT_EQ(tcsetattr(observer, TCSANOW, &before), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);
    const int terminal = StartSessionOn(pty.terminal_name);
    if (terminal < 0) _exit(120);
    for (int fd = 0; fd <= 2; ++fd) dup2(terminal, fd);
    if (chdir(installation.path().c_str()) != 0) _exit(121);
    execl(BALVORE_PROGRAM, BALVORE_PROGRAM, kSettingsFile,
          static_cast<char*>(nullptr));
    _exit(122);
  }

  // The first frame shows that the run has begun; the next one then waits
  // on the stopped output while the signal comes.
  const std::string first = ReadSome(keyboard, std::chrono::seconds(10));
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(write(keyboard, &kStopOutput, 1), 1);
  termios during;
  ASSERT_EQ(tcgetattr(observer, &during), 0);
  EXPECT_EQ(during.c_lflag & ECHO, 0u) << "the run did not quiet the keyboard";
  ASSERT_EQ(kill(child, SIGTERM), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(write(keyboard, &kStartOutput, 1), 1);

  int status = 0;
  for (;;) {
    ReadSome(keyboard, std::chrono::milliseconds(10));
    const pid_t ended = waitpid(child, &status, WNOHANG);
    ASSERT_GE(ended, 0);
    if (ended == child) break;
  }
  termios after;
  ASSERT_EQ(tcgetattr(observer, &after), 0);
  close(observer);
  close(keyboard);
  ASSERT_TRUE(WIFSIGNALED(status)) << "ended with exit code "
                                   << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_NE(after.c_lflag & ECHO, 0u) << "echo stayed off";
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

}  // namespace
}  // namespace balvore::test
