// POSIX implementation of StandardOutput: a descriptor, and the terminal
// behind it through termios.
#include "platform/posix_standard_output.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <optional>

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/signals.h"

namespace balvore {
namespace {

// What the output gets, after a termination request, to take what is still
// to be shown: a terminal that does not take it by then is stopped (Ctrl-S)
// or no longer read, and the process ends without showing it.
constexpr int64_t kTerminationWait = 1'000'000'000;  // nanoseconds

int64_t Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// A host without POSIX timers (macOS) has no Interrupter that can be armed.
#if defined(_POSIX_TIMERS) && _POSIX_TIMERS > 0
// The interval at which the timer fires again once the wait is over, should
// a write have begun only after its first firing.
constexpr int64_t kTimerRepeat = 100'000'000;

timespec AsTimespec(int64_t nanoseconds) {
  return {static_cast<time_t>(nanoseconds / 1'000'000'000),
          static_cast<long>(nanoseconds % 1'000'000'000)};
}

// A timer that sends `signal` to the process at the monotonic time `at` and
// every kTimerRepeat after it, while the object lives. The termination
// handler only notes the request again, and being installed without
// SA_RESTART it makes a write that waits return EINTR.
class Interrupter {
 public:
  Interrupter(int signal, int64_t at) {
    sigevent event = {};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = signal;
    if (timer_create(CLOCK_MONOTONIC, &event, &timer_) != 0) return;
    const itimerspec when = {AsTimespec(kTimerRepeat), AsTimespec(at)};
    armed_ = timer_settime(timer_, TIMER_ABSTIME, &when, nullptr) == 0;
    if (!armed_) timer_delete(timer_);
  }
  ~Interrupter() {
    if (armed_) timer_delete(timer_);
  }
  Interrupter(const Interrupter&) = delete;
  Interrupter& operator=(const Interrupter&) = delete;

  bool armed() const { return armed_; }

 private:
  timer_t timer_ = {};
  bool armed_ = false;
};
#else
class Interrupter {
 public:
  Interrupter(int, int64_t) {}
  bool armed() const { return false; }
};
#endif

class DescriptorOutput : public StandardOutput {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd), is_terminal_(isatty(fd) == 1) {}
  ~DescriptorOutput() override { RestoreKeyboard(); }
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

  bool IsTerminal() const override { return is_terminal_; }

  std::optional<TerminalSize> Size() const override {
    winsize size = {};
    if (!is_terminal_ || ioctl(fd_, TIOCGWINSZ, &size) != 0 ||
        size.ws_col == 0 || size.ws_row == 0) {
      return std::nullopt;
    }
    return TerminalSize{size.ws_col, size.ws_row};
  }

  // Without this the terminal itself echoes a Ctrl-C as "^C" wherever its
  // cursor happens to be (over an area name, say), echoes any key typed
  // during the run into the screen map, and may discard output not yet shown
  // when the break signal is raised. Typed keys stay queued for whatever
  // reads the terminal next. A program in the background leaves the modes
  // alone.
  void QuietKeyboard() override {
    termios modes;
    if (saved_) return;
    if (tcgetpgrp(fd_) != getpgrp() || tcgetattr(fd_, &modes) != 0) return;
    saved_modes_ = modes;
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    modes.c_lflag |= NOFLSH;
    saved_ = tcsetattr(fd_, TCSANOW, &modes) == 0;
  }

  // Blocks SIGTTOU, which would otherwise stop a program moved to the
  // background at this call. TCSANOW: the modes change without waiting for
  // queued output, which a stopped terminal would hold back.
  void RestoreKeyboard() override {
    if (!saved_) return;
    sigset_t tty_output, previous;
    sigemptyset(&tty_output);
    sigaddset(&tty_output, SIGTTOU);
    sigprocmask(SIG_BLOCK, &tty_output, &previous);
    while (tcsetattr(fd_, TCSANOW, &saved_modes_) != 0 && errno == EINTR) {
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    saved_ = false;
  }

  // Once a termination request is pending, every write is bounded: the
  // request itself interrupts a write already waiting (EINTR or a short
  // count), and from the first write after it the output gets
  // kTerminationWait to take the rest before an Interrupter ends the wait.
  bool Write(std::string_view bytes) override {
    std::optional<Interrupter> interrupter;
    while (!bytes.empty()) {
      if (const int request = PendingTermination(); request != 0) {
        if (!give_up_at_) give_up_at_ = Now() + kTerminationWait;
        if (Now() >= *give_up_at_) return false;
        if (!interrupter) interrupter.emplace(request, *give_up_at_);
        // Without a timer nothing would end a wait: nothing more is sent.
        if (!interrupter->armed()) return false;
      }
      const ssize_t written = write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
  }

 private:
  int fd_;
  bool is_terminal_;
  // The terminal's modes before QuietKeyboard, while they are changed.
  bool saved_ = false;
  termios saved_modes_ = {};
  // When the output has had its time after a termination request.
  std::optional<int64_t> give_up_at_;
};

}  // namespace

std::unique_ptr<StandardOutput> StandardOutputOnDescriptor(int fd) {
  return std::make_unique<DescriptorOutput>(fd);
}

std::unique_ptr<StandardOutput> OpenStandardOutput() {
  return StandardOutputOnDescriptor(STDOUT_FILENO);
}

void UseBinaryStandardStreams() {}

}  // namespace balvore
