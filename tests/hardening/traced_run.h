// A program of the build run under strace, for the tests that kill it at
// chosen system calls: in place of each call that changes a file in turn,
// and again after the kill, to show that nothing is lost and that running
// it again finishes the job.
#pragma once

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "support/file_tree.h"
#include "support/installation.h"
#include "support/scratch_dir.h"

namespace balvore::test {

// strace runs the program for the kill tests; without it they are skipped,
// except on the CI machine, which installs it.
bool HaveStrace();

#define REQUIRE_STRACE()                                       \
  do {                                                         \
    if (!::balvore::test::HaveStrace()) {                      \
      if (std::getenv("CI") != nullptr) FAIL() << "no strace"; \
      GTEST_SKIP() << "strace is not installed";               \
    }                                                          \
  } while (false)

// A program and its arguments.
using Command = std::vector<std::string>;

// balvore with the argument BALVORE.CFG.
const Command& BalvoreCommand();

// How one traced run ended.
struct Traced {
  int exit_code = -1;
  int signal = 0;
  std::string output;
};

// Runs `command` in `dir` under strace, with strace's `options` before it.
Traced RunTraced(const ScratchDir& dir, const std::vector<std::string>& options,
                 const Command& command = BalvoreCommand());

// The system calls that change directory entries, write or flush data, or
// set a file's owner and mode.
inline constexpr char kChangeCalls[] =
    "rename,renameat,renameat2,link,linkat,unlink,unlinkat,fsync,fdatasync,"
    "write,fchown,fchmod";

// A call of a run: its name and which call of that name it is, from 1.
struct Call {
  std::string name;
  int occurrence = 0;
  std::string line;  // as strace wrote it
};

// The calls of `traced` that one run of `command` on a fresh copy of
// `installation` makes, in order, under the strace options `conditions`.
std::vector<Call> TraceCalls(const Installation& installation,
                             const std::vector<std::string>& conditions,
                             std::string_view traced = kChangeCalls,
                             const Command& command = BalvoreCommand());

// How the file system behaves in one series of kills, as strace options.
struct Conditions {
  const char* name;
  std::vector<std::string> options;
  // The calls that fail here anyway; a kill there is a kill at the next.
  std::vector<std::string> failing;
};

void PrintTo(const Conditions& c, std::ostream* out);

// The host's file system; one without rename without replace; one without
// hard links; one with neither.
extern const Conditions kConditions[4];

// Every way the files a killed run left break a promise (empty: none).
using Promises = std::function<std::vector<std::string>(const FileTree&)>;

// Kills `command` in place of each call of kChangeCalls in turn (strace
// delivers SIGKILL when the call is entered, so it is not made), on a fresh
// copy of `installation`, under the file system `conditions`, then runs it
// again under the same conditions: the killed run's files keep `promises`,
// and the second run ends with 0, leaving exactly the files `finished` of
// one uninterrupted run.
void KillAtEveryChange(const Installation& installation,
                       const Conditions& conditions, const FileTree& finished,
                       const Promises& promises,
                       const Command& command = BalvoreCommand());

}  // namespace balvore::test
