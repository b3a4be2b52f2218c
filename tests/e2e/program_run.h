// Running a program as a child process, as a batch file or a shell would.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace balvore::test {

struct ProgramResult {
  // The exit code; 128 + the signal number when a signal ended the process.
  int exit_code = -1;
  std::string output;  // everything the program wrote to standard output
  std::string errors;  // everything it wrote to standard error
};

// Runs `program` with `arguments` in `directory`, standard input from
// /dev/null, standard output into a pipe (so not a terminal), standard error
// into a temporary file outside `directory` (and passed on to the test's own
// standard error once the program has ended, for the test log), and waits
// for it to end. Throws when it cannot be started.
ProgramResult RunProgram(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const std::filesystem::path& directory);

}  // namespace balvore::test
