/*
 * Runs a program by fork and execv and collects its output, errors and exit code. RunProgram
 * builds the argument array before the fork; StartChild then connects the descriptors, changes
 * directory and replaces the process image. The parent drains the pipe to its end, reaps the child
 * and only then reads the error file, and it relies on that order.
 */
#include "e2e/program_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/json_documents.h"

namespace balvore::test {
namespace {

// The child's side of the fork: only async-signal-safe calls until exec.
[[noreturn]] void StartChild(const char* program, char* const argv[],
                             const char* directory, int output_fd,
                             int errors_fd) {
  const int null_fd = open("/dev/null", O_RDONLY);
  // dup2's copies stay open across exec although the pipe's own descriptors are close-on-exec. The
  // directory changes before execv, so a relative program path would be looked up from there.
  if (null_fd < 0 || dup2(null_fd, STDIN_FILENO) < 0 ||
      dup2(output_fd, STDOUT_FILENO) < 0 ||
      dup2(errors_fd, STDERR_FILENO) < 0 || chdir(directory) != 0) {
    // _exit leaves alone the stdio buffers copied from the parent, which exit would write a second
    // time.
    _exit(127);
  }
  execv(program, argv);
  _exit(127);
}

// The whole of a file from its start.
std::string ReadFromStart(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, got);
  }
  return text;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(buffer, static_cast<size_t>(got));
  }
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  // waitpid without WUNTRACED reports only ended children, so whatever is not an exit is a signal:
  // SIGKILL, 9, gives 137.
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}

}  // namespace

ProgramResult RunProgram(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const std::filesystem::path& directory) {
  const std::string program_text = program.string();
  const std::string directory_text = directory.string();
  std::vector<std::string> words = {program_text};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into `words`, which must stay unchanged until execv.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::FILE* errors = std::tmpfile();
  if (errors == nullptr) throw std::runtime_error("tmpfile failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    StartChild(program_text.c_str(), argv.data(), directory_text.c_str(),
               pipe_fds[1], fileno(errors));
  }
  // While the parent holds a write end, ReadAll would never see the end of the pipe.
  close(pipe_fds[1]);
  ProgramResult result;
  // Read before waiting: a child that has filled the pipe blocks until it is read, and would never
  // end.
  result.output = ReadAll(pipe_fds[0]);
  close(pipe_fds[0]);
  result.exit_code = WaitFor(pid);
  result.errors = ReadFromStart(errors);
  std::fclose(errors);
  std::fwrite(result.errors.data(), 1, result.errors.size(), stderr);
  // balvore-inspect's JSON, also when a shell starts it, for the schema test.
  const auto inspect = [](const std::string& word) {
    return word.find("balvore-inspect") != std::string::npos;
  };
  if (inspect(program_text) ||
      std::any_of(arguments.begin(), arguments.end(), inspect)) {
    KeepJsonDocument(arguments, result.output);
  }
  return result;
}

}  // namespace balvore::test
