#include "child.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

namespace balvore::test {
namespace {

using Clock = std::chrono::steady_clock;

// No run of these tests takes longer, even in the sanitizer build on a
// loaded two-core machine, where a run of thousands of areas has taken
// over half a minute.
constexpr auto kPatience = std::chrono::minutes(5);

}  // namespace

Child::Child(const ScratchDir& dir, std::optional<rlim_t> file_size_limit) {
  Start(dir, {BALVORE_PROGRAM, "BALVORE.CFG"}, file_size_limit, false);
}

Child::Child(const ScratchDir& dir, const std::vector<std::string>& command) {
  Start(dir, command, std::nullopt, false);
}

Child::Child(const ScratchDir& dir, FullOutput) {
  Start(dir, {BALVORE_PROGRAM, "BALVORE.CFG"}, std::nullopt, true);
}

void Child::Start(const ScratchDir& dir,
                  const std::vector<std::string>& command,
                  std::optional<rlim_t> file_size_limit, bool full_output) {
  std::vector<char*> argv;
  std::vector<std::string> words = command;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  int pipe_fds[2];
  if (argv.size() < 2 || pipe(pipe_fds) != 0) return;
  if (full_output) {
    // One write of the pipe's whole capacity fills the empty pipe.
    const int capacity = fcntl(pipe_fds[1], F_GETPIPE_SZ);
    const std::string filler(capacity > 0 ? static_cast<size_t>(capacity) : 0,
                             '.');
    if (filler.empty() || write(pipe_fds[1], filler.data(), filler.size()) !=
                              static_cast<ssize_t>(filler.size())) {
      close(pipe_fds[0]);
      close(pipe_fds[1]);
      return;
    }
    filler_ = filler.size();
  }
  const std::string directory = dir.path().string();
  pid_ = fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls between fork and exec. The child leads a
    // process group of its own: see Stop.
    setpgid(0, 0);
    const int null_fd = open("/dev/null", O_RDONLY);
    if (chdir(directory.c_str()) != 0 || null_fd < 0) _exit(126);
    dup2(null_fd, STDIN_FILENO);
    dup2(pipe_fds[1], STDOUT_FILENO);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    if (file_size_limit) {
      struct sigaction ignore = {};
      ignore.sa_handler = SIG_IGN;
      const rlimit limit = {*file_size_limit, *file_size_limit};
      if (sigaction(SIGXFSZ, &ignore, nullptr) != 0 ||
          setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        _exit(126);
      }
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  // Also here, so the group exists once the constructor returns; after the
  // child's exec this fails, the child having made it already.
  if (pid_ > 0) setpgid(pid_, pid_);
  close(pipe_fds[1]);
  output_fd_ = pipe_fds[0];
}

Child::~Child() {
  if (pid_ > 0 && !ended_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  if (output_fd_ >= 0) close(output_fd_);
}

bool Child::Ended() {
  if (!ended_ && pid_ > 0) ended_ = waitpid(pid_, &status_, WNOHANG) == pid_;
  return ended_;
}

// The whole process group is stopped and resumed: a program under Wine runs
// in a process of its own below the wrapper that is the child, and stopping
// the wrapper alone would let it go on converting while the test judges how
// far it got.
bool Child::Stop() {
  if (Ended() || kill(-pid_, SIGSTOP) != 0) return false;
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid_, &status, WUNTRACED);
  } while (got < 0 && errno == EINTR);
  if (got != pid_) return false;
  if (WIFSTOPPED(status)) return true;
  ended_ = true;
  status_ = status;
  return false;
}

void Child::Resume() { kill(-pid_, SIGCONT); }

bool Child::Finish() {
  const auto deadline = Clock::now() + kPatience;
  char buffer[4096];
  while (output_fd_ >= 0 && Clock::now() < deadline) {
    pollfd ready = {output_fd_, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    const ssize_t got = read(output_fd_, buffer, sizeof buffer);
    if (got <= 0) break;
    output_.append(buffer, static_cast<size_t>(got));
  }
  output_.erase(0, std::min(filler_, output_.size()));
  filler_ = 0;
  while (!Ended() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return Ended();
}

}  // namespace balvore::test
