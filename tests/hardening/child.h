// The built program running as a child process in a scratch directory, with
// standard input from /dev/null and standard output into a pipe. Several
// children can run at once.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <optional>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace balvore::test {

class Child {
 public:
  // Starts the program in `dir` with the argument BALVORE.CFG. With a
  // `file_size_limit`, the child's files cannot grow beyond it, and a write
  // past it fails instead of raising SIGXFSZ.
  Child(const ScratchDir& dir, std::optional<rlim_t> file_size_limit);
  // Starts `command` (a program and its arguments) in `dir`.
  Child(const ScratchDir& dir, const std::vector<std::string>& command);
  // Starts the program in `dir` with the argument BALVORE.CFG and its
  // standard output a pipe that is full already: its first write waits
  // until Finish reads the pipe.
  struct FullOutput {};
  Child(const ScratchDir& dir, FullOutput);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // True when the child has ended; its status is then kept.
  bool Ended();
  // Stops the child and every process it started (SIGSTOP to its process
  // group) and waits until it is stopped. False when it ended first; its
  // status is then kept.
  bool Stop();
  // Lets a stopped child and its processes go on.
  void Resume();
  // Reads the output to its end and waits for the child, both bounded.
  // Returns false (and kills the child) when it did not end in time.
  bool Finish();

  // The exit code, or -1 when a signal ended the child.
  int exit_code() const {
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }
  // The signal that ended the child, or 0.
  int signal() const { return WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }
  const std::string& output() const { return output_; }

 private:
  void Start(const ScratchDir& dir, const std::vector<std::string>& command,
             std::optional<rlim_t> file_size_limit, bool full_output);

  pid_t pid_ = -1;
  int output_fd_ = -1;
  size_t filler_ = 0;  // bytes in the pipe before the child's output
  bool ended_ = false;
  int status_ = 0;
  std::string output_;
};

}  // namespace balvore::test
