// A termination request during a run on a terminal: the program restores the
// terminal's modes, as a normal end does, and ends by the signal.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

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

TEST(TerminationTest, SigtermDuringARunRestoresTheModesAndEndsByTheSignal) {
  Installation installation;
  WriteStandardInstallation(installation, {"IMPORTAKA"});

  const PseudoTerminal pty = OpenPseudoTerminal();
  const int keyboard = pty.keyboard;
  // The test's own look at the terminal's modes.
  const int observer = open(pty.terminal_name.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(observer, 0);
  termios before;
  ASSERT_EQ(tcgetattr(observer, &before), 0);
  before.c_lflag |= ECHO;
  ASSERT_EQ(tcsetattr(observer, TCSANOW, &before), 0);
  // The terminal takes no output from before the run begins (as after
  // Ctrl-S, but at once): the run's first frame waits, whatever the
  // machine's speed, until the signal has come.
  ASSERT_EQ(tcflow(observer, TCOOFF), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(60);
    const int terminal = StartSessionOn(pty.terminal_name);
    if (terminal < 0) _exit(120);
    for (int fd = 0; fd <= 2; ++fd) dup2(terminal, fd);
    if (chdir(installation.path().c_str()) != 0) _exit(121);
    execl(BALVORE_PROGRAM, BALVORE_PROGRAM, kSettingsFile,
          static_cast<char*>(nullptr));
    _exit(122);
  }

  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!WaitsInOutputWrite(child) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(WaitsInOutputWrite(child)) << "the run never waited on its output";
  termios during;
  ASSERT_EQ(tcgetattr(observer, &during), 0);
  EXPECT_EQ(during.c_lflag & ECHO, 0u) << "the run did not quiet the keyboard";
  ASSERT_EQ(kill(child, SIGTERM), 0);
  ASSERT_EQ(tcflow(observer, TCOON), 0);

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

// A run of the program on a pseudo terminal of the test's own, whose modes
// the test looks at through a descriptor of its own.
class RunOnTerminal {
 public:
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

  void Start() {
    child_ = fork();
    if (child_ < 0) throw std::runtime_error("fork failed");
    if (child_ == 0) {
      alarm(60);
      const int terminal = StartSessionOn(pty_.terminal_name);
      if (terminal < 0) _exit(120);
      for (int fd = 0; fd <= 2; ++fd) dup2(terminal, fd);
      if (chdir(installation_.path().c_str()) != 0) _exit(121);
      execl(BALVORE_PROGRAM, BALVORE_PROGRAM, kSettingsFile,
            static_cast<char*>(nullptr));
      _exit(122);
    }
  }

  // The terminal sends nothing more, as after Ctrl-S, until the test ends.
  void StopOutput() const { tcflow(observer_, TCOOFF); }

  termios Modes() const {
    termios modes = {};
    tcgetattr(observer_, &modes);
    return modes;
  }
  const termios& ModesBefore() const { return before_; }
  bool EchoOff() const { return (Modes().c_lflag & ECHO) == 0; }

  // Waits until `condition` holds, reading what the terminal lets through;
  // false if it does not hold within `patience`.
  template <typename Condition>
  bool Await(Condition condition, std::chrono::seconds patience) const {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      ReadSome(pty_.keyboard, std::chrono::milliseconds(1));
    }
    return true;
  }

  // The child's status once it has ended, or none if it is still running
  // after `patience`.
  std::optional<int> End(std::chrono::seconds patience) {
    int status = 0;
    const bool ended = Await(
        [&] { return waitpid(child_, &status, WNOHANG) == child_; }, patience);
    if (!ended) return std::nullopt;
    child_ = 0;
    return status;
  }

  pid_t child() const { return child_; }
  std::filesystem::path PathOf(const char* relative) const {
    return installation_.path() / relative;
  }

 private:
  Installation installation_;
  PseudoTerminal pty_;
  int observer_ = -1;
  termios before_ = {};
  pid_t child_ = 0;
};

// The process must end by `signal` well within this, on any machine; it
// takes about a second (the terminal's time to take the last frame).
constexpr auto kEndPatience = std::chrono::seconds(20);

void ExpectEndedBy(RunOnTerminal& run, int signal) {
  const std::optional<int> status = run.End(kEndPatience);
  ASSERT_TRUE(status.has_value()) << "the process did not end";
  ASSERT_TRUE(WIFSIGNALED(*status)) << "ended with exit code "
                                    << WEXITSTATUS(*status);
  EXPECT_EQ(WTERMSIG(*status), signal);
  const termios after = run.Modes();
  EXPECT_NE(after.c_lflag & ECHO, 0u) << "echo stayed off";
  EXPECT_EQ(after.c_lflag, run.ModesBefore().c_lflag);
}

class StoppedOutputTest : public ::testing::TestWithParam<int> {};

// The terminal takes no output from before the run begins and never again:
// the run's first frame waits on it when the request comes.
TEST_P(StoppedOutputTest, RequestEndsARunWaitingOnTheTerminal) {
  RunOnTerminal run(1);
  run.StopOutput();
  run.Start();
  ASSERT_TRUE(run.Await([&] { return run.EchoOff(); }, kEndPatience))
      << "the run did not quiet the keyboard";
  // Time for the run to reach its first write.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(kill(run.child(), GetParam()), 0);
  ExpectEndedBy(run, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Requests, StoppedOutputTest,
                         ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) {
                           return info.param == SIGTERM ? "Sigterm" : "Sighup";
                         });

// The request comes while the run works, and the terminal stops before the
// run has shown its screen: the run must not wait on it for good.
TEST(StoppedOutputTest, TerminalStoppedAfterTheRequestEndsTheRun) {
  RunOnTerminal run(2000);
  run.Start();
  // The run is held while it writes MAREAS.TMP, between two frames.
  const std::filesystem::path mareas_tmp = run.PathOf(kMareasTmp);
  ASSERT_TRUE(run.Await(
      [&] {
        std::error_code error;
        return std::filesystem::file_size(mareas_tmp, error) > 0 && !error;
      },
      kEndPatience))
      << "MAREAS.TMP never grew";
  ASSERT_EQ(kill(run.child(), SIGSTOP), 0);
  int status = 0;
  ASSERT_EQ(waitpid(run.child(), &status, WUNTRACED), run.child());
  ASSERT_TRUE(WIFSTOPPED(status)) << "the run ended before it was held";
  run.StopOutput();
  ASSERT_EQ(kill(run.child(), SIGTERM), 0);
  ASSERT_EQ(kill(run.child(), SIGCONT), 0);
  ExpectEndedBy(run, SIGTERM);
}

}  // namespace
}  // namespace balvore::test
