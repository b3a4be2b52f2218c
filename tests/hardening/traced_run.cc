/*
 * Runs a command under strace and uses strace's fault injection to kill it at one file-changing
 * call after another. TraceCalls logs an uninterrupted run and numbers its calls;
 * KillAtEveryChange then repeats the run for the logged calls, each time in a fresh scratch
 * directory with a SIGKILL injected at that call, checks the tree left behind and runs again to
 * finish the job. This needs repeatable runs: the same installation and conditions must give the
 * same calls in the same order.
 */
#include "traced_run.h"

#include <algorithm>
#include <map>

#include <signal.h>

#include "child.h"
#include "kept_promise.h"

namespace balvore::test {

bool HaveStrace() { return std::string_view(BALVORE_STRACE) != ""; }

const Command& BalvoreCommand() {
  static const Command command = {BALVORE_PROGRAM, "BALVORE.CFG"};
  return command;
}

Traced RunTraced(const ScratchDir& dir, const std::vector<std::string>& options,
                 const Command& command) {
  // LeakSanitizer cannot work in a traced process (a sanitizer build would
  // end with its complaint and exit code 1); the other checks stay on.
  std::vector<std::string> line = {BALVORE_STRACE, "-qq", "-E",
                                   "ASAN_OPTIONS=detect_leaks=0"};
  // The options must come before the command, as strace takes the first word that is no option as
  // the program to run.
  line.insert(line.end(), options.begin(), options.end());
  line.insert(line.end(), command.begin(), command.end());
  Child child(dir, line);
  if (!child.Finish()) return {};
  return {child.exit_code(), child.signal(), child.output()};
}

std::vector<Call> TraceCalls(const Installation& installation,
                             const std::vector<std::string>& conditions,
                             std::string_view traced, const Command& command) {
  ScratchDir dir;
  installation.WriteTo(dir);
  // A directory of its own keeps the log out of the installation the program works on.
  ScratchDir log_dir;
  const std::string log = (log_dir / "trace").string();
  std::vector<std::string> options = {"-o", log, "-e",
                                      "trace=" + std::string(traced)};
  options.insert(options.end(), conditions.begin(), conditions.end());
  const Traced run = RunTraced(dir, options, command);
  // A failure is recorded but does not stop here, since ASSERT cannot be used in a function that
  // returns a value.
  EXPECT_EQ(run.exit_code, 0) << run.output;
  std::vector<Call> calls;
  std::map<std::string, int> seen;
  const Bytes text = log_dir.Read("trace");
  std::string line;
  for (const uint8_t byte : text) {
    if (byte != '\n') {
      line.push_back(static_cast<char>(byte));
      continue;
    }
    const std::string name = line.substr(0, line.find('('));
    // Occurrences count from 1 for each name, as strace's when= does: link, fsync, link become
    // link 1, fsync 1, link 2.
    calls.push_back({name, ++seen[name], line});
    line.clear();
  }
  return calls;
}

void PrintTo(const Conditions& c, std::ostream* out) { *out << c.name; }

// Tests pick entries by index, so the order matters. The last list names the calls that the
// options make fail.
const Conditions kConditions[4] = {
    {"HostRenamesWithoutReplace", {}, {}},
    // A file system that knows no rename without replace: the link and
    // unlink fallback.
    {"NoRenameWithoutReplace",
     {"-e", "inject=renameat2:error=EINVAL"},
     {"renameat2"}},
    // Without hard links every backup is a copy.
    {"NoHardLinks",
     {"-e", "inject=link,linkat:error=EPERM"},
     {"link", "linkat"}},
    // Neither (some FUSE file systems): a plain rename onto a free name,
    // under the run's own directory lock.
    {"NoRenameWithoutReplaceNorHardLinks",
     {"-e", "inject=renameat2:error=EINVAL", "-e",
      "inject=link,linkat:error=EPERM"},
     {"renameat2", "link", "linkat"}},
};

void KillAtEveryChange(const Installation& installation,
                       const Conditions& conditions, const FileTree& finished,
                       const Promises& promises, const Command& command) {
  const std::vector<Call> calls =
      TraceCalls(installation, conditions.options, kChangeCalls, command);
  // Without this check an empty trace would pass with nothing tested.
  ASSERT_FALSE(calls.empty());
  for (const Call& call : calls) {
    // A call made to fail by injection changes no file, so a kill there would leave no new state.
    if (std::ranges::count(conditions.failing, call.name) != 0) continue;
    SCOPED_TRACE("killed at " + call.line);
    ScratchDir dir;
    installation.WriteTo(dir);
    std::vector<std::string> options = conditions.options;
    // For the second fsync this gives inject=fsync:signal=KILL:when=2.
    options.insert(options.end(),
                   {"-e", "inject=" + call.name + ":signal=KILL:when=" +
                              std::to_string(call.occurrence)});
    const Traced killed = RunTraced(dir, options, command);
    ASSERT_EQ(killed.signal, SIGKILL) << "exit " << killed.exit_code;
    EXPECT_EQ(promises(ReadTree(dir.path())), std::vector<std::string>{});

    // The rerun starts from what the killed run left, under the same conditions but without the
    // kill.
    const Traced rerun = RunTraced(dir, conditions.options, command);
    EXPECT_EQ(rerun.exit_code, 0) << rerun.output;
    EXPECT_EQ(Differences(finished, ReadTree(dir.path())),
              std::vector<std::string>{});
  }
}

}  // namespace balvore::test
