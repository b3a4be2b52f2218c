// A termination request during a run on a terminal: the program restores the
// terminal's modes, as a normal end does, and ends by the signal, also when
// the terminal takes no output.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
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
#include "support/process_state.h"
#include "terminal/pseudo_terminal.h"

namespace balvore::test {
namespace {

using sample::ImailArea;
using sample::ImailArFile;

// No wait of these tests takes longer, even on a slow sanitizer build.
constexpr auto kPatience = std::chrono::seconds(60);

// Reads what the program sent, waiting up to `wait` for the first bytes.
std::string ReadSome(int keyboard, std::chrono::milliseconds wait) {
  pollfd ready = {keyboard, POLLIN, 0};
  if (poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return "";
  char buffer[4096];
  const ssize_t n = read(keyboard, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

// A run of the program on a pseudo terminal of the test's own, whose modes
// the test looks at through a descriptor of its own.
class RunOnTerminal {
 public:
  // IMAIL.AR holds the standard areas `area_copies` times.
  explicit RunOnTerminal(int area_copies) {
    WriteStandardInstallation(installation_, {"IMPORTAKA"});
    std::vector<ImailArea> areas;
    for (int i = 0; i < area_copies; ++i) {
      for (const ImailArea& area : StandardAreas()) areas.push_back(area);
    }
    installation_.Write(kImailArFile, ImailArFile(areas));
    installation_.dir();  // made now, not by the child
    pty_ = OpenPseudoTerminal();
    observer_ = open(pty_.terminal_name.c_str(), O_RDWR | O_NOCTTY);
    if (observer_ < 0 || tcgetattr(observer_, &before_) != 0) {
      throw std::runtime_error("cannot look at the pseudo terminal");
    }
    before_.c_lflag |= ECHO;
    tcsetattr(observer_, TCSANOW, &before_);
  }
  ~RunOnTerminal() {
    if (child_ > 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    close(observer_);
    close(pty_.keyboard);
  }
  RunOnTerminal(const RunOnTerminal&) = delete;
  RunOnTerminal& operator=(const RunOnTerminal&) = delete;

  // The program, in colour, on a session of its own.
  void Start() {
    child_ = fork();
    if (child_ < 0) throw std::runtime_error("fork failed");
    if (child_ == 0) {
      alarm(60);
      const int terminal = StartSessionOn(pty_.terminal_name);
      if (terminal < 0) _exit(120);
      for (int fd = 0; fd <= 2; ++fd) dup2(terminal, fd);
      if (chdir(installation_.path().c_str()) != 0) _exit(121);
      setenv("TERM", "xterm", 1);
      unsetenv("NO_COLOR");
      execl(BALVORE_PROGRAM, BALVORE_PROGRAM, kSettingsFile,
            static_cast<char*>(nullptr));
      _exit(122);
    }
  }

  // The terminal takes no output, as after Ctrl-S, until StartOutput.
  void StopOutput() const { ASSERT_EQ(tcflow(observer_, TCOOFF), 0); }
  void StartOutput() const { ASSERT_EQ(tcflow(observer_, TCOON), 0); }

  termios Modes() const {
    termios modes = {};
    tcgetattr(observer_, &modes);
    return modes;
  }
  const termios& ModesBefore() const { return before_; }
  bool EchoOff() const { return (Modes().c_lflag & ECHO) == 0; }

  // Waits until `condition` holds, reading what the terminal lets through;
  // false if it does not hold within kPatience.
  template <typename Condition>
  bool Await(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      shown_ += ReadSome(pty_.keyboard, std::chrono::milliseconds(1));
    }
    return true;
  }

  // The child's status once it has ended, or none if it has not.
  std::optional<int> End() {
    int status = 0;
    if (!Await([&] { return waitpid(child_, &status, WNOHANG) == child_; })) {
      return std::nullopt;
    }
    child_ = 0;
    while (true) {
      const std::string more =
          ReadSome(pty_.keyboard, std::chrono::milliseconds(0));
      if (more.empty()) break;
      shown_ += more;
    }
    return status;
  }

  // True once the child has ended; it is left to be reaped by End or Hold.
  bool Ended() const {
    siginfo_t info = {};
    return waitid(P_PID, static_cast<id_t>(child_), &info,
                  WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == child_;
  }

  // Stops the child (SIGSTOP) and waits until it stands still. False when
  // it ended first.
  bool Hold() {
    if (kill(child_, SIGSTOP) != 0) return false;
    int status = 0;
    pid_t got;
    do {
      got = waitpid(child_, &status, WUNTRACED);
    } while (got < 0 && errno == EINTR);
    if (got == child_ && WIFSTOPPED(status)) return true;
    child_ = 0;  // ended, and reaped
    return false;
  }

  pid_t child() const { return child_; }
  // Everything the program sent that the terminal let through.
  const std::string& shown() const { return shown_; }
  std::filesystem::path PathOf(const char* relative) const {
    return installation_.path() / relative;
  }

 private:
  Installation installation_;
  PseudoTerminal pty_;
  int observer_ = -1;
  termios before_ = {};
  pid_t child_ = 0;
  std::string shown_;
};

// The process ends by `signal` (within kPatience; it takes a second at most
// after the request), the terminal's modes as before the run.
void ExpectEndedBy(RunOnTerminal& run, int signal) {
  const std::optional<int> status = run.End();
  ASSERT_TRUE(status.has_value()) << "the process did not end";
  ASSERT_TRUE(WIFSIGNALED(*status))
      << "ended with exit code " << WEXITSTATUS(*status);
  EXPECT_EQ(WTERMSIG(*status), signal);
  const termios after = run.Modes();
  EXPECT_NE(after.c_lflag & ECHO, 0u) << "echo stayed off";
  EXPECT_EQ(after.c_lflag, run.ModesBefore().c_lflag);
}

// The terminal takes no output from before the run begins (as after Ctrl-S,
// but at once): the run's first frame waits, whatever the machine's speed,
// until the signal has come.
void StartWaitingOnTheTerminal(RunOnTerminal& run) {
  run.StopOutput();
  run.Start();
  ASSERT_TRUE(run.Await([&] { return WaitsInOutputWrite(run.child()); }))
      << "the run never waited on its output";
  EXPECT_TRUE(run.EchoOff()) << "the run did not quiet the keyboard";
}

TEST(TerminationTest, SigtermDuringARunRestoresTheModesAndEndsByTheSignal) {
  RunOnTerminal run(1);
  StartWaitingOnTheTerminal(run);
  ASSERT_EQ(kill(run.child(), SIGTERM), 0);
  run.StartOutput();
  ExpectEndedBy(run, SIGTERM);
}

// The terminal never takes output again: the request still ends the run.
class StoppedOutputTest : public ::testing::TestWithParam<int> {};

TEST_P(StoppedOutputTest, RequestEndsARunWaitingOnTheTerminal) {
  RunOnTerminal run(1);
  StartWaitingOnTheTerminal(run);
  ASSERT_EQ(kill(run.child(), GetParam()), 0);
  ExpectEndedBy(run, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Requests, StoppedOutputTest,
                         ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) {
                           return info.param == SIGTERM ? "Sigterm" : "Sighup";
                         });

// The request comes while the run works (held by SIGSTOP while it writes
// MAREAS.TMP, between two frames); then the terminal takes its output or
// has stopped. A terminal that takes it shows the last frame, the colours
// put back after it; a stopped one must not hold the end up. A run that the
// machine let get past its work before the hold took effect is tried afresh.
class RequestWhileWorkingTest : public ::testing::TestWithParam<bool> {};

TEST_P(RequestWhileWorkingTest, EndsByTheSignal) {
  const bool output_stopped = GetParam();
  constexpr int kAttempts = 5;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    RunOnTerminal run(2000);
    run.Start();
    const std::filesystem::path mareas_tmp = run.PathOf(kMareasTmp);
    // A loaded machine may let the whole run go by between two looks, with
    // MAREAS.TMP renamed away: then the hold finds it ended.
    ASSERT_TRUE(run.Await([&] {
      std::error_code error;
      return (std::filesystem::file_size(mareas_tmp, error) > 0 && !error) ||
             run.Ended();
    })) << "MAREAS.TMP never grew";
    if (!run.Hold()) continue;  // ended before the hold
    if (!std::filesystem::exists(mareas_tmp)) {
      // Past the renames, perhaps past its last look at the request: let
      // it end.
      ASSERT_EQ(kill(run.child(), SIGCONT), 0);
      ASSERT_TRUE(run.End().has_value());
      continue;
    }
    if (output_stopped) {
      run.StopOutput();
    }
    ASSERT_EQ(kill(run.child(), SIGTERM), 0);
    ASSERT_EQ(kill(run.child(), SIGCONT), 0);
    ExpectEndedBy(run, SIGTERM);
    if (!output_stopped) {
      EXPECT_TRUE(run.shown().ends_with("\x1b[0m")) << "no last frame";
    }
    return;
  }
  FAIL() << "no run of " << kAttempts << " was still working when held";
}

INSTANTIATE_TEST_SUITE_P(Terminals, RequestWhileWorkingTest, ::testing::Bool(),
                         [](const auto& info) {
                           return info.param ? "OutputStopped" : "OutputTaken";
                         });

// Standard output a pipe that nobody reads, full before the run begins: the
// run, done with its files, waits in its one write of the screen when the
// request comes, and the process still ends by it, the screen unsent.
TEST(TerminationTest, SigtermEndsARunWaitingOnAFullPipe) {
  Installation installation;
  WriteStandardInstallation(installation, {"IMPORTAKA"});
  installation.dir();  // made now, not by the child
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  const char filler = 0;
  while (write(ends[1], &filler, 1) == 1) {
  }
  ASSERT_EQ(fcntl(ends[1], F_SETFL, 0), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(60);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[0]);
    close(ends[1]);
    if (chdir(installation.path().c_str()) != 0) _exit(121);
    execl(BALVORE_PROGRAM, BALVORE_PROGRAM, kSettingsFile,
          static_cast<char*>(nullptr));
    _exit(122);
  }
  close(ends[1]);
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!WaitsInOutputWrite(child) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(WaitsInOutputWrite(child))
      << "the run never waited on its output";
  ASSERT_EQ(kill(child, SIGTERM), 0);
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(child, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (ended != child) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  close(ends[0]);
  ASSERT_EQ(ended, child) << "the process did not end";
  ASSERT_TRUE(WIFSIGNALED(status))
      << "ended with exit code " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
}  // namespace balvore::test
