// Safe replacement, through the built program: killed at each of its
// renames, links, deletes, writes, flushes and changes of owner and mode and
// then run again; a data file that fails to open for a passing reason; symbolic
// links planted in place of the data files; two runs started at once; the owner
// and mode of the files it replaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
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
#include "traced_run.h"

namespace balvore {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Child;
using test::Differences;
using test::FileTree;
using test::kConfigBak;
using test::kConfigDat;
using test::kConfigOrg;
using test::kMareasBak;
using test::kMareasDat;
using test::kMareasOrg;
using test::ReadTree;

constexpr size_t kRecordSize = 344;

using test::Call;
using test::Conditions;
using test::kConditions;
using test::RunTraced;
using test::TraceCalls;
using test::Traced;

// The kill series of a run: the replacement stage's promise.
void KillAtEveryChange(const test::Installation& installation,
                       const Conditions& conditions, const FileTree& finished) {
  test::KillAtEveryChange(
      installation, conditions, finished, [&](const FileTree& tree) {
        return test::BrokenPromises(tree, installation, finished);
      });
}

// The files one uninterrupted run under `conditions` leaves.
FileTree FinishedRun(const test::Installation& installation,
                     const Conditions& conditions) {
  test::ScratchDir dir;
  installation.WriteTo(dir);
  const Traced run = RunTraced(dir, conditions.options);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  return ReadTree(dir.path());
}

class KilledRunTest : public ::testing::TestWithParam<Conditions> {};

TEST_P(KilledRunTest, RerunAfterAKillAtAnyChangeFinishesTheJob) {
  REQUIRE_STRACE();
  const test::Installation installation = test::MakeInstallation(4);
  const FileTree finished = FinishedRun(installation, GetParam());
  ASSERT_EQ(finished.at(kConfigBak), installation.File(kConfigDat));
  ASSERT_EQ(finished.at(kMareasBak), installation.File(kMareasDat));
  ASSERT_EQ(finished.at(kConfigOrg), installation.File(kConfigDat));
  ASSERT_EQ(finished.at(kMareasOrg), installation.File(kMareasDat));
  KillAtEveryChange(installation, GetParam(), finished);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, KilledRunTest,
                         ::testing::ValuesIn(kConditions),
                         [](const auto& info) { return info.param.name; });

// A first migration, with no MAREAS.DAT yet, on a file system that knows no
// rename without replace: MAREAS.TMP gets its name by a link and an unlink,
// or, without hard links too, by a plain rename. Killed at each call:
// MAREAS.DAT is absent or the whole new file and MAREAS.BAK stays; a rerun
// (without KEEPAREA, which would then carry records over from the new file)
// finishes the job.
struct FirstMigration {
  const Conditions* conditions;
  // The calls, by their names on one host or another, of which one gives
  // MAREAS.TMP its new name.
  std::vector<std::string> renaming_calls;
};

void PrintTo(const FirstMigration& c, std::ostream* out) {
  *out << c.conditions->name;
}

class FirstMigrationTest : public ::testing::TestWithParam<FirstMigration> {};

TEST_P(FirstMigrationTest, KilledAtAnyChangeThenRunAgain) {
  REQUIRE_STRACE();
  test::Installation installation = test::MakeInstallation(4);
  installation.Remove(kMareasDat);
  const Bytes settings = installation.File("BALVORE.CFG");
  std::string text(settings.begin(), settings.end());
  text.erase(text.find("KEEPAREA 2\r\n"), 12);
  installation.Write("BALVORE.CFG", text);
  const Conditions& conditions = *GetParam().conditions;
  const FileTree finished = FinishedRun(installation, conditions);
  ASSERT_EQ(finished.at(kMareasBak), installation.File(kMareasBak));
  const std::vector<Call> calls = TraceCalls(installation, conditions.options);
  const std::vector<std::string>& renaming = GetParam().renaming_calls;
  ASSERT_TRUE(std::ranges::any_of(
      calls,
      [&](const Call& call) {
        return std::ranges::count(renaming, call.name) != 0 &&
               call.line.find("MAREAS.TMP") != std::string::npos;
      }))
      << "MAREAS.TMP was not renamed by " << renaming.front();
  KillAtEveryChange(installation, conditions, finished);
}

INSTANTIATE_TEST_SUITE_P(
    WithoutRenameWithoutReplace, FirstMigrationTest,
    ::testing::Values(FirstMigration{&kConditions[1], {"link", "linkat"}},
                      FirstMigration{&kConditions[3], {"rename", "renameat"}}),
    [](const auto& info) { return info.param.conditions->name; });

// A data file that is there and writable but fails to open, as the host
// may refuse it for a passing reason (an I/O error, a security module, no
// free descriptor): the run ends with that run-time error at its presence
// check, before it writes anything. Taken as missing, a MAREAS.DAT would
// lose its KEEPAREA records to the new file and end up as MAREAS.BAK.
TEST(PassingFailureToOpenTest, IsItsRunTimeErrorAndChangesNothing) {
  REQUIRE_STRACE();
  const test::Installation installation = test::MakeInstallation(4);
  const std::vector<Call> opens = TraceCalls(installation, {}, "openat");
  struct Case {
    const char* file;
    const char* error;
    int exit_code;
  };
  for (const Case& c :
       {Case{"MAREAS.DAT", "EIO", 162}, Case{"MAREAS.DAT", "EACCES", 5},
        Case{"MAREAS.DAT", "EMFILE", 4}, Case{"CONFIG.DAT", "EIO", 162},
        Case{"IMAIL.AR", "EPERM", 5}}) {
    SCOPED_TRACE(std::string(c.file) + " refused with " + c.error);
    // The presence check is the first open of the file.
    const auto first = std::ranges::find_if(opens, [&](const Call& call) {
      return call.line.find(std::string(c.file) + "\"") != std::string::npos;
    });
    ASSERT_NE(first, opens.end());
    test::ScratchDir dir;
    installation.WriteTo(dir);
    const Traced run =
        RunTraced(dir, {"-e", "trace=openat", "-o", "/dev/null", "-e",
                        "inject=openat:error=" + std::string(c.error) +
                            ":when=" + std::to_string(first->occurrence)});
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output;
    char message[32];
    std::snprintf(message, sizeof message, "Runtime error %03d at ",
                  c.exit_code);
    EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
    EXPECT_EQ(Differences(installation.written(), ReadTree(dir.path())),
              std::vector<std::string>{});
  }
}

// A flush makes a file's owner and mode durable with its data: the run
// flushes with fsync, never with fdatasync, which need not write them, so a
// power cut cannot leave a new MAREAS.DAT with the mode it was created with.
TEST(DurabilityTest, FilesAreFlushedWithTheirOwnerAndMode) {
  REQUIRE_STRACE();
  const std::vector<Call> calls =
      TraceCalls(test::MakeInstallation(4), {}, "fsync,fdatasync");
  EXPECT_EQ(std::ranges::count(calls, std::string("fdatasync"), &Call::name),
            0);
  // CONFIG.TMP, MAREAS.TMP and the directories after each backup and rename.
  EXPECT_EQ(std::ranges::count(calls, std::string("fsync"), &Call::name), 6);
}

struct FileStatus {
  Bytes bytes;
  mode_t mode = 0;
  uid_t uid = 0;
  gid_t gid = 0;
  struct timespec modified = {};

  bool operator==(const FileStatus& other) const {
    return bytes == other.bytes && mode == other.mode && uid == other.uid &&
           gid == other.gid && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
  }
};

void PrintTo(const FileStatus& s, std::ostream* out) {
  *out << s.bytes.size() << " bytes, mode " << std::oct << s.mode << std::dec
       << ", owner " << s.uid << ":" << s.gid << ", modified "
       << s.modified.tv_sec << "." << s.modified.tv_nsec;
}

FileStatus StatusOf(const fs::path& path) {
  struct stat st = {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return {test::ReadFileBytes(path), st.st_mode, st.st_uid, st.st_gid,
          st.st_mtim};
}

// A symbolic link planted in place of a data file, pointing at a file that
// a run as root could read or overwrite through it.
struct PlantedLink {
  const char* name;
  // The file the link points at: an installation file (moved away and
  // replaced by the link when it is the link's own name).
  const char* target;
  int exit_code;
};

// The links of input files and of old CONCORD files point at the moved
// original, so a run that followed them would succeed. Links of the
// temporary files point at IMAIL's files, which a run must never write.
const PlantedLink kPlantedLinks[] = {
    {"IM/IMAIL.CF", "IM/IMAIL.CF", 2},
    {"IM/IMAIL.AR", "IM/IMAIL.AR", 3},
    {"CF/CONFIG.DAT", "CF/CONFIG.DAT", 1},
    // A link is no backup that can be deleted; making the backup finds the
    // name taken.
    {"CF/CONFIG.BAK", "CF/CONFIG.BAK", 5},
    {"MA/MAREAS.BAK", "MA/MAREAS.BAK", 5},
    // No MAREAS.DAT: nothing is carried over, and the final rename finds
    // the name taken.
    {"MA/MAREAS.DAT", "MA/MAREAS.DAT", 4},
    // A .ORG is never replaced, and a link there is no .ORG to make: the
    // run leaves it and goes on.
    {"CF/CONFIG.ORG", "IM/IMAIL.CF", 0},
    {"MA/MAREAS.ORG", "IM/IMAIL.AR", 0},
    // A temporary file is always made anew: the link is removed.
    {"CF/CONFIG.TMP", "IM/IMAIL.CF", 0},
    {"MA/MAREAS.TMP", "IM/IMAIL.AR", 0},
};

void PrintTo(const PlantedLink& c, std::ostream* out) { *out << c.name; }

class PlantedLinkTest : public ::testing::TestWithParam<PlantedLink> {};

TEST_P(PlantedLinkTest, NothingIsReadOrWrittenThroughTheLink) {
  const PlantedLink& c = GetParam();
  const test::Installation installation = test::MakeInstallation(4);
  test::ScratchDir dir;
  installation.WriteTo(dir);
  fs::path target = dir / c.target;
  if (std::string_view(c.name) == c.target) {
    dir.MakeDirectory("ELSEWHERE");
    const fs::path moved = dir / "ELSEWHERE" / fs::path(c.target).filename();
    fs::rename(target, moved);
    target = moved;
  }
  // A file only its owner may read and write, as a victim of a run as root.
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  fs::create_symlink(target, dir / c.name);
  const FileStatus before = StatusOf(target);

  Child child(dir, {BALVORE_PROGRAM, "BALVORE.CFG"});
  ASSERT_TRUE(child.Finish());

  EXPECT_EQ(child.exit_code(), c.exit_code) << child.output();
  EXPECT_EQ(StatusOf(target), before) << "the link's target changed";
  const bool temporary = std::string_view(c.name).ends_with(".TMP");
  EXPECT_EQ(fs::is_symlink(fs::symlink_status(dir / c.name)), !temporary);
  if (!temporary) {
    EXPECT_EQ(fs::read_symlink(dir / c.name), target);
  }
  if (std::string_view(c.name) == "MA/MAREAS.DAT") {
    // Three converted records and none carried over from the link's target.
    EXPECT_EQ(dir.Read("MA/MAREAS.TMP").size(), 3 * kRecordSize);
  }
  if (c.exit_code == 0) {
    EXPECT_EQ(dir.Read(kConfigBak), installation.File(kConfigDat));
    EXPECT_EQ(dir.Read(kMareasBak), installation.File(kMareasDat));
    EXPECT_EQ(dir.Read(kMareasDat).size(), 5 * kRecordSize);
  }
}

INSTANTIATE_TEST_SUITE_P(DataFiles, PlantedLinkTest,
                         ::testing::ValuesIn(kPlantedLinks),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::ranges::replace_if(
                               name,
                               [](char c) { return c == '/' || c == '.'; },
                               '_');
                           return name;
                         });

// The two names the sysop gives the program himself, the argument and
// BALVORE.CFG, may be symbolic links to his files elsewhere; the link's
// target must still be a file that the name itself would have to be.
struct SysopLink {
  const char* name;    // the link, made in the top directory
  const char* target;  // where it points, relative to the top directory
  const char* argument;
  int exit_code;
};

const SysopLink kSysopLinks[] = {
    {"ARGUMENT", "BALVORE.CFG", "ARGUMENT", 0},
    // The settings file kept elsewhere, a link in its place.
    {"BALVORE.CFG", "ELSEWHERE/BALVORE.CFG", "BALVORE.CFG", 0},
    // A link to a directory is no file, as the directory is not.
    {"ARGUMENT", "ELSEWHERE", "ARGUMENT", 255},
};

void PrintTo(const SysopLink& c, std::ostream* out) {
  *out << c.name << " -> " << c.target;
}

class SysopLinkTest : public ::testing::TestWithParam<SysopLink> {};

TEST_P(SysopLinkTest, RunsAsWithoutTheLink) {
  const SysopLink& c = GetParam();
  const test::Installation installation = test::MakeInstallation(4);
  test::ScratchDir plain;
  installation.WriteTo(plain);
  Child plain_run(plain, {BALVORE_PROGRAM, "BALVORE.CFG"});
  ASSERT_TRUE(plain_run.Finish());
  ASSERT_EQ(plain_run.exit_code(), 0) << plain_run.output();
  FileTree expected =
      c.exit_code == 0 ? ReadTree(plain.path()) : installation.written();

  test::ScratchDir dir;
  installation.WriteTo(dir);
  dir.MakeDirectory("ELSEWHERE");
  if (std::string_view(c.name) == "BALVORE.CFG") {
    fs::rename(dir / "BALVORE.CFG", dir / c.target);
    expected[c.target] = expected.extract("BALVORE.CFG").mapped();
  }
  fs::create_symlink(fs::relative(dir / c.target, dir.path()), dir / c.name);

  Child child(dir, {BALVORE_PROGRAM, c.argument});
  ASSERT_TRUE(child.Finish());

  EXPECT_EQ(child.exit_code(), c.exit_code) << child.output();
  if (c.exit_code == 0) {
    EXPECT_EQ(child.output(), plain_run.output());
  }
  EXPECT_EQ(Differences(expected, ReadTree(dir.path())),
            std::vector<std::string>{});
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / c.name)));
}

INSTANTIATE_TEST_SUITE_P(
    SettingsAndArgument, SysopLinkTest, ::testing::ValuesIn(kSysopLinks),
    [](const auto& info) {
      std::string name = std::string(info.param.name) + "_to_" +
                         std::string(info.param.target);
      std::ranges::replace_if(
          name,
          [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
          '_');
      return name;
    });

// No wait of these tests takes longer, even on a slow sanitizer build.
constexpr auto kPatience = std::chrono::seconds(60);

// True once the process `pid` holds an flock() lock, as /proc/locks
// lists it ("1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF").
bool HoldsLock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  std::string line;
  const std::string owner = " " + std::to_string(pid) + " ";
  while (std::getline(locks, line)) {
    if (line.find("FLOCK") != std::string::npos &&
        line.find(owner) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The second of two runs in `dir`, started while the first is held still
// after it has taken its locks: it ends with run-time error 32 and changes
// no file.
void ExpectSecondRunRefused(const test::ScratchDir& dir) {
  const FileTree held = ReadTree(dir.path());
  Child second(dir, std::nullopt);
  ASSERT_TRUE(second.Finish());
  EXPECT_EQ(second.exit_code(), 32) << second.output();
  EXPECT_NE(second.output().find("Runtime error 032 at "), std::string::npos)
      << second.output();
  EXPECT_EQ(Differences(held, ReadTree(dir.path())),
            std::vector<std::string>{});
}

// Waits, within kPatience, until `done` holds or `child` has ended.
template <typename Done>
void WaitFor(Child& child, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done() && !child.Ended() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// Two runs in one installation: the first is held still at some moment
// after it has taken its locks, so the second meets them and is refused
// (ExpectSecondRunRefused); then the first goes on and converts as if
// alone. First it is held by its screen: its standard output is a pipe that
// is full already, so it waits in its one write, at the end, with every file
// replaced and its locks still held, on any machine. Then it is stopped
// (SIGSTOP) a few times in the middle of its work; a stop that comes after
// the run has let go of its locks (a fast machine converts the areas in
// less time than a delay) is no collision, and the run just finishes.
TEST(TwoRunsTest, OneConvertsAndTheOtherEndsWithError32) {
  const test::Installation installation = test::MakeInstallation(4000);
  FileTree finished;
  {
    test::ScratchDir dir;
    installation.WriteTo(dir);
    Child child(dir, std::nullopt);
    ASSERT_TRUE(child.Finish());
    ASSERT_EQ(child.exit_code(), 0) << child.output();
    finished = ReadTree(dir.path());
  }
  {
    SCOPED_TRACE("held in its write of the screen");
    test::ScratchDir dir;
    installation.WriteTo(dir);
    Child first(dir, Child::FullOutput{});
    WaitFor(first, [&] { return test::WaitsInOutputWrite(first.pid()); });
    ASSERT_TRUE(test::WaitsInOutputWrite(first.pid()))
        << "the run did not wait on its output";
    ASSERT_TRUE(HoldsLock(first.pid()));
    ExpectSecondRunRefused(dir);
    ASSERT_TRUE(first.Finish());
    EXPECT_EQ(first.exit_code(), 0) << first.output();
    EXPECT_EQ(Differences(finished, ReadTree(dir.path())),
              std::vector<std::string>{});
  }
  for (const auto delay : {0, 1, 2, 5}) {
    SCOPED_TRACE("stopped " + std::to_string(delay) + " ms after its lock");
    test::ScratchDir dir;
    installation.WriteTo(dir);
    Child first(dir, std::nullopt);
    WaitFor(first, [&] { return HoldsLock(first.pid()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    if (!first.Stop()) continue;  // done before it could be stopped
    // Stopped, the run neither takes nor lets go of a lock.
    if (HoldsLock(first.pid())) ExpectSecondRunRefused(dir);
    first.Resume();
    ASSERT_TRUE(first.Finish());
    EXPECT_EQ(first.exit_code(), 0) << first.output();
    EXPECT_EQ(Differences(finished, ReadTree(dir.path())),
              std::vector<std::string>{});
  }
}

// As root, the new CONFIG.DAT and MAREAS.DAT keep the owner, group and mode
// of the files they replace, and so do the .BAK and .ORG files; a
// MAREAS.DAT without a predecessor gets the mode of a new file.
TEST(OwnerAndModeTest, NewFilesTakeThoseOfTheFilesTheyReplace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
  const test::Installation installation = test::MakeInstallation(4);
  test::ScratchDir dir;
  installation.WriteTo(dir);
  ASSERT_EQ(chown((dir / kConfigDat).c_str(), 1234, 2345), 0);
  ASSERT_EQ(chmod((dir / kConfigDat).c_str(), 0600), 0);
  ASSERT_EQ(chown((dir / kMareasDat).c_str(), 3456, 4567), 0);
  ASSERT_EQ(chmod((dir / kMareasDat).c_str(), 0640), 0);

  Child child(dir, std::nullopt);
  ASSERT_TRUE(child.Finish());
  ASSERT_EQ(child.exit_code(), 0) << child.output();

  struct Expected {
    const char* name;
    uid_t uid;
    gid_t gid;
    mode_t mode;
  };
  for (const Expected& e : {Expected{kConfigDat, 1234, 2345, 0600},
                            Expected{kConfigBak, 1234, 2345, 0600},
                            Expected{kConfigOrg, 1234, 2345, 0600},
                            Expected{kMareasDat, 3456, 4567, 0640},
                            Expected{kMareasBak, 3456, 4567, 0640},
                            Expected{kMareasOrg, 3456, 4567, 0640}}) {
    SCOPED_TRACE(e.name);
    const FileStatus status = StatusOf(dir / e.name);
    EXPECT_EQ(status.uid, e.uid);
    EXPECT_EQ(status.gid, e.gid);
    EXPECT_EQ(status.mode & 07777, e.mode);
  }
  EXPECT_NE(dir.Read(kConfigDat), installation.File(kConfigDat));
  EXPECT_EQ(dir.Read(kMareasDat).size(), 5 * kRecordSize);

  // A first run: no MAREAS.DAT to take anything from.
  fs::remove(dir / kMareasDat);
  const mode_t mask = umask(0);
  umask(mask);
  Child first_run(dir, std::nullopt);
  ASSERT_TRUE(first_run.Finish());
  ASSERT_EQ(first_run.exit_code(), 0) << first_run.output();
  const FileStatus created = StatusOf(dir / kMareasDat);
  EXPECT_EQ(created.mode & 07777, 0666 & ~mask);
  EXPECT_EQ(created.uid, geteuid());
}

}  // namespace
}  // namespace balvore
