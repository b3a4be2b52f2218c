// A local user against a run of the built program: one who opens the files
// the run creates before they have their final mode, and one who owns the
// parent of a target directory and swaps that directory for a symbolic link
// to another (a root-only one) while the run is held still.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "child.h"
#include "installation.h"
#include "kept_promise.h"
#include "support/process_state.h"
#include "support/scratch_dir.h"

namespace balvore {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Child;
using test::Differences;
using test::FileTree;
using test::kConfigDat;
using test::kMareasDat;
using test::ReadTree;

#define REQUIRE_STRACE()                                       \
  do {                                                         \
    if (std::string_view(BALVORE_STRACE).empty()) {            \
      if (std::getenv("CI") != nullptr) FAIL() << "no strace"; \
      GTEST_SKIP() << "strace is not installed";               \
    }                                                          \
  } while (false)

// The program under strace with `options`, in `dir`, with the argument
// BALVORE.CFG. LeakSanitizer cannot work in a traced process.
std::vector<std::string> Traced(const std::vector<std::string>& options) {
  std::vector<std::string> command = {BALVORE_STRACE, "-qq", "-E",
                                      "ASAN_OPTIONS=detect_leaks=0"};
  command.insert(command.end(), options.begin(), options.end());
  command.insert(command.end(), {BALVORE_PROGRAM, "BALVORE.CFG"});
  return command;
}

// The lines strace writes for the calls `calls` of one run in `dir`, which
// is left as the run leaves it.
std::vector<std::string> TraceLines(const test::ScratchDir& dir,
                                    const std::string& calls,
                                    const std::vector<std::string>& options) {
  test::ScratchDir log_dir;
  std::vector<std::string> traced = {"-o", (log_dir / "trace").string(), "-y",
                                     "-e", "trace=" + calls};
  traced.insert(traced.end(), options.begin(), options.end());
  Child child(dir, Traced(traced));
  EXPECT_TRUE(child.Finish());
  EXPECT_EQ(child.exit_code(), 0) << child.output();
  std::vector<std::string> lines;
  std::ifstream log(log_dir / "trace");
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  return lines;
}

// Sets the umask for the children started meanwhile.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
  ~ScopedUmask() { umask(old_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t old_;
};

struct Status {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  friend bool operator==(const Status&, const Status&) = default;
};

std::ostream& operator<<(std::ostream& out, const Status& s) {
  return out << "owner " << s.uid << ":" << s.gid << " mode 0" << std::oct
             << s.mode << std::dec;
}

Status StatusOf(const struct stat& st) {
  return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

// The installation of these tests, its data files given to other users
// when the test runs as root (CI does), with modes that differ from a new
// file's.
void WriteInstallation(const test::Installation& installation,
                       const test::ScratchDir& dir) {
  installation.WriteTo(dir);
  const bool root = geteuid() == 0;
  const struct {
    const char* name;
    uid_t uid;
    gid_t gid;
    mode_t mode;
  } models[] = {{kConfigDat, 1234, 2345, 0640}, {kMareasDat, 3456, 4567, 0660}};
  for (const auto& model : models) {
    const fs::path path = dir / model.name;
    if (!fs::exists(path)) continue;
    if (root) {
      ASSERT_EQ(chown(path.c_str(), model.uid, model.gid), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), model.mode), 0);
  }
}

// The inodes of the files below `root`.
std::set<ino_t> InodesBelow(const fs::path& root) {
  std::set<ino_t> inodes;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat st = {};
    if (lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      inodes.insert(st.st_ino);
    }
  }
  return inodes;
}

// A series of runs of one kind.
struct Series {
  const char* name;
  std::vector<std::string> options;  // for strace, how the file system acts
  bool first_migration;              // no MAREAS.DAT yet
};

void PrintTo(const Series& s, std::ostream* out) { *out << s.name; }

const Series kSeries[] = {
    {"WithHardLinks", {}, false},
    // The backups are copies: new files too.
    {"NoHardLinks", {"-e", "inject=link,linkat:error=EPERM"}, false},
    // MAREAS.TMP has no model: it gets the mode of a new file.
    {"FirstMigration", {}, true},
};

// The points of a run where a file it creates can be met: its fchown and
// fchmod calls, and the first write into each file (strace -y names the
// file). Each as the strace option that kills the run there.
std::vector<std::string> KillPoints(const std::vector<std::string>& lines) {
  std::vector<std::string> points;
  std::map<std::string, int> seen;
  std::set<std::string> written;
  for (const std::string& line : lines) {
    const std::string name = line.substr(0, line.find('('));
    const int occurrence = ++seen[name];
    bool first_write = false;
    if (name == "write") {
      const size_t open = line.find('<');
      const size_t close = line.find('>', open);
      const std::string file =
          open == std::string::npos || close == std::string::npos
              ? ""
              : line.substr(open + 1, close - open - 1);
      first_write = file.starts_with("/") && written.insert(file).second;
    }
    if (name == "fchown" || name == "fchmod" || first_write) {
      points.push_back("inject=" + name +
                       ":signal=KILL:when=" + std::to_string(occurrence));
    }
  }
  return points;
}

class NewFileTest : public ::testing::TestWithParam<Series> {};

// Killed at each point where a new file can be met (which is when a local
// user could open it), every file the run has made is either still empty
// and its owner's alone, or has already the owner, group and mode it keeps
// (those of the file it replaces; of a new file when there is none). No
// one can hold a handle that gives more than the finished file will.
TEST_P(NewFileTest, IsOwnerOnlyUntilItHasItsFinalModeAndEmptyTillThen) {
  REQUIRE_STRACE();
  const Series& series = GetParam();
  test::Installation installation = test::MakeInstallation(4);
  if (series.first_migration) installation.Remove(kMareasDat);
  // A umask that lets the group write: the mode a file made 0666 has.
  const ScopedUmask group_writes(002);

  std::map<std::string, Status> final_status;  // by directory, CF and MA
  std::vector<std::string> points;
  {
    test::ScratchDir dir;
    WriteInstallation(installation, dir);
    points = KillPoints(TraceLines(dir, "fchown,fchmod,write", series.options));
    for (const char* name : {kConfigDat, kMareasDat}) {
      struct stat st = {};
      ASSERT_EQ(lstat((dir / name).c_str(), &st), 0);
      final_status[fs::path(name).parent_path().string()] = StatusOf(st);
    }
  }
  ASSERT_GE(points.size(), 4u) << "the run made no new files";
  if (series.first_migration) {
    EXPECT_EQ(final_status["MA"].mode, 0664u);
  }

  for (const std::string& point : points) {
    SCOPED_TRACE("killed at " + point);
    test::ScratchDir dir;
    WriteInstallation(installation, dir);
    const std::set<ino_t> old_files = InodesBelow(dir.path());
    std::vector<std::string> options = {"-o", "/dev/null"};
    options.insert(options.end(), series.options.begin(), series.options.end());
    options.insert(options.end(), {"-e", point});
    Child child(dir, Traced(options));
    ASSERT_TRUE(child.Finish());
    ASSERT_EQ(child.signal(), SIGKILL) << child.output();
    for (const char* directory : {"CF", "MA"}) {
      for (const auto& entry : fs::directory_iterator(dir / directory)) {
        struct stat st = {};
        ASSERT_EQ(lstat(entry.path().c_str(), &st), 0);
        if (!S_ISREG(st.st_mode) || old_files.contains(st.st_ino)) continue;
        SCOPED_TRACE(entry.path().filename().string());
        const Status status = StatusOf(st);
        const bool owner_only_and_empty =
            st.st_size == 0 && (status.mode & 077) == 0;
        EXPECT_TRUE(owner_only_and_empty || status == final_status[directory])
            << status << ", size " << st.st_size << "; final "
            << final_status[directory];
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, NewFileTest, ::testing::ValuesIn(kSeries),
                         [](const auto& info) { return info.param.name; });

// No wait of these tests takes longer, even on a slow sanitizer build.
constexpr auto kPatience = std::chrono::seconds(60);

// Waits until strace's log at `log` says that the program it traces has
// stopped on a SIGSTOP (a tracee is also in a tracing stop at each of its
// traced calls, so the state in /proc does not tell), or `tracer` ends.
bool WaitUntilStopped(Child& tracer, const fs::path& log) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline && !tracer.Ended()) {
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)),
                           std::istreambuf_iterator<char>());
    if (text.find("--- stopped by SIGSTOP ---") != std::string::npos) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

// Where the run is held still while its directories are swapped.
struct SwapPoint {
  const char* name;
  // The call that stops the run: the first call of `call` whose line holds
  // `naming`, or with an empty `naming` the last call of `call`.
  const char* call;
  const char* naming;
  int exit_code;
};

void PrintTo(const SwapPoint& s, std::ostream* out) { *out << s.name; }

const SwapPoint kSwapPoints[] = {
    // Both target directories are locked: the run carries on in them, now
    // under the names they were moved to.
    {"AfterTheLocks", "flock", "", 0},
    // MAREAS.DAT has been looked at, the locks are not taken yet: the lock
    // finds its directory name leading elsewhere and the run ends before
    // it writes a byte.
    {"BeforeTheLocks", "openat", "MA/MAREAS.DAT", 5},
};

// The option that stops the run at `point`, from the calls of one run.
std::string StopOption(const std::vector<std::string>& lines,
                       const SwapPoint& point) {
  int occurrence = 0;
  int chosen = 0;
  for (const std::string& line : lines) {
    if (line.substr(0, line.find('(')) != point.call) continue;
    ++occurrence;
    if (std::string_view(point.naming).empty()) {
      chosen = occurrence;
    } else if (chosen == 0 && line.find(point.naming) != std::string::npos) {
      chosen = occurrence;
    }
  }
  EXPECT_NE(chosen, 0) << "no such call";
  return std::string("inject=") + point.call +
         ":signal=STOP:when=" + std::to_string(chosen);
}

class SwappedDirectoryTest : public ::testing::TestWithParam<SwapPoint> {};

// Held still, the run's CF and MA are moved aside and replaced by symbolic
// links to ROOT, a directory with CONCORD files of its own. ROOT stays byte
// for byte as it was; the run's work, if it goes on, is done in the
// directories it locked, as an undisturbed run would have done it.
TEST_P(SwappedDirectoryTest, LinkTargetStaysUntouched) {
  REQUIRE_STRACE();
  const SwapPoint& point = GetParam();
  const test::Installation installation = test::MakeInstallation(4);
  FileTree finished;
  std::string stop;
  {
    test::ScratchDir dir;
    installation.WriteTo(dir);
    stop = StopOption(TraceLines(dir, point.call, {}), point);
    finished = ReadTree(dir.path());
  }
  test::ScratchDir dir;
  installation.WriteTo(dir);
  for (const char* name :
       {"CONFIG.DAT", "CONFIG.BAK", "MAREAS.DAT", "MAREAS.BAK"}) {
    dir.Write(std::string("ROOT/") + name, std::string("root's ") + name);
  }
  const FileTree root_before = ReadTree(dir / "ROOT");

  test::ScratchDir log_dir;
  const fs::path log = log_dir / "trace";
  Child tracer(dir, Traced({"-o", log.string(), "-e",
                            std::string("trace=") + point.call, "-e", stop}));
  ASSERT_TRUE(WaitUntilStopped(tracer, log)) << "the run did not stop";
  const std::optional<pid_t> program =
      test::ChildNamed(tracer.pid(), "balvore");
  ASSERT_TRUE(program.has_value());
  // A run that this test leaves stopped would stay so after strace is gone;
  // while it is stopped its number is still its own.
  struct KillUnlessResumed {
    pid_t pid;
    bool resumed = false;
    ~KillUnlessResumed() {
      if (!resumed) kill(pid, SIGKILL);
    }
  } stopped{*program};
  for (const char* name : {"CF", "MA"}) {
    fs::rename(dir / name, dir / (std::string(name) + ".MOVED"));
    fs::create_directory_symlink("ROOT", dir / name);
  }
  ASSERT_EQ(kill(*program, SIGCONT), 0);
  stopped.resumed = true;
  ASSERT_TRUE(tracer.Finish());

  EXPECT_EQ(tracer.exit_code(), point.exit_code) << tracer.output();
  EXPECT_EQ(Differences(root_before, ReadTree(dir / "ROOT")),
            std::vector<std::string>{});
  // The run's own directories, under their new names, hold what an
  // undisturbed run leaves, or the installation's files untouched.
  FileTree expected;
  for (const auto& [name, bytes] :
       point.exit_code == 0 ? finished : installation.written()) {
    if (name.starts_with("CF/") || name.starts_with("MA/")) {
      expected[name.substr(0, 2) + ".MOVED" + name.substr(2)] = bytes;
    }
  }
  FileTree moved;
  for (const auto& [name, bytes] : ReadTree(dir.path())) {
    if (name.starts_with("CF.MOVED/") || name.starts_with("MA.MOVED/")) {
      moved[name] = bytes;
    }
  }
  EXPECT_EQ(Differences(expected, moved), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(HeldStill, SwappedDirectoryTest,
                         ::testing::ValuesIn(kSwapPoints),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace balvore
