// POSIX implementation of StandardOutput: a descriptor, and the terminal
// behind it through termios.
#include "platform/posix_standard_output.h"

#include <cerrno>
#include <csignal>

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace balvore {
namespace {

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
  // background at this call.
  void RestoreKeyboard() override {
    if (!saved_) return;
    sigset_t tty_output, previous;
    sigemptyset(&tty_output);
    sigaddset(&tty_output, SIGTTOU);
    sigprocmask(SIG_BLOCK, &tty_output, &previous);
    tcsetattr(fd_, TCSANOW, &saved_modes_);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    saved_ = false;
  }

  bool Write(std::string_view bytes) override {
    while (!bytes.empty()) {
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
};

}  // namespace

std::unique_ptr<StandardOutput> StandardOutputOnDescriptor(int fd) {
  return std::make_unique<DescriptorOutput>(fd);
}

std::unique_ptr<StandardOutput> OpenStandardOutput() {
  return StandardOutputOnDescriptor(STDOUT_FILENO);
}

}  // namespace balvore
