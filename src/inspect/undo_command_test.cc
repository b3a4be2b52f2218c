// undo, run as a process in installations that balvore has converted: it
// gives back the files from before the migration, byte for byte, with their
// owner and mode, after any number of runs; it refuses, changing nothing,
// when a file is missing, of the wrong kind or changed since the run.
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "e2e/program_run.h"
#include "e2e/standard_installation.h"
#include "platform/host_file_system.h"
#include "support/case_name.h"

namespace balvore::test {
namespace {

namespace fs = std::filesystem;

ProgramResult Undo(const Installation& installation,
                   std::vector<std::string> options = {}) {
  options.insert(options.begin(), "undo");
  return RunProgram(BALVORE_INSPECT, options, installation.path());
}

// The standard installation after a run with IMPORTAKA and KEEPAREA 2.
void Converted(Installation& installation) {
  WriteStandardInstallation(installation, {"IMPORTAKA", "KEEPAREA 2"});
  ASSERT_EQ(RunBalvore(installation, {kSettingsFile}).exit_code, 0);
}

#if !defined(_WIN32)
// The owner, group and mode of a file, as text.
std::string OwnerAndMode(const fs::path& path) {
  struct stat st = {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " +
         std::to_string(st.st_mode & 07777);
}

// Modes no new file has, and where the test may give files away (as root)
// owners of their own.
void GiveOwnersAndModes(const Installation& installation) {
  const bool as_root = geteuid() == 0;
  ASSERT_EQ(chmod((installation.path() / kConfigDat).c_str(), 0640), 0);
  ASSERT_EQ(chmod((installation.path() / kMareasDat).c_str(), 0604), 0);
  if (as_root) {
    ASSERT_EQ(chown((installation.path() / kConfigDat).c_str(), 1234, 2345), 0);
    ASSERT_EQ(chown((installation.path() / kMareasDat).c_str(), 3456, 4567), 0);
  }
}
#endif

// Undo after one, two and three runs, each with other settings than the one
// before (addresses imported or not, KEEPAREA shrinking and growing, other
// filters): CONFIG.DAT and MAREAS.DAT are again the files from before the
// first run, byte for byte, with their owner and mode; the files they
// replace are the .BAK files; the .ORG files are as the first run made them.
// A second undo finds nothing left to do.
TEST(UndoTest, GivesBackTheFilesFromBeforeTheFirstRun) {
  const std::vector<std::vector<std::string>> settings = {
      {"IMPORTAKA", "KEEPAREA 2"},
      {"NONET"},
      {"IMPORTAKA", "KEEPAREA 1", "EXCLUDEGROUP 2"}};
  for (size_t runs = 1; runs <= settings.size(); ++runs) {
    SCOPED_TRACE(std::to_string(runs) + " runs");
    Installation installation;
    WriteStandardInstallation(installation, settings[0]);
#if !defined(_WIN32)
    GiveOwnersAndModes(installation);
    const std::string config_mode =
        OwnerAndMode(installation.path() / kConfigDat);
    const std::string mareas_mode =
        OwnerAndMode(installation.path() / kMareasDat);
#endif
    const FileTree before = ReadFileTree(installation.path());
    std::set<Bytes> results;
    for (size_t run = 0; run < runs; ++run) {
      installation.Write(kSettingsFile, SettingsText(settings[run]));
      ASSERT_EQ(RunBalvore(installation, {kSettingsFile}).exit_code, 0);
      results.insert(ReadFileTree(installation.path()).at(kMareasDat));
    }
    ASSERT_EQ(results.size(), runs) << "a run that changed nothing";
    const FileTree converted = ReadFileTree(installation.path());
    ASSERT_EQ(converted.at(kConfigOrg), before.at(kConfigDat));
    ASSERT_EQ(converted.at(kMareasOrg), before.at(kMareasDat));

    const ProgramResult undo = Undo(installation);

    EXPECT_EQ(undo.exit_code, 0) << undo.output;
    FileTree expected = converted;
    expected[kConfigDat] = before.at(kConfigDat);
    expected[kMareasDat] = before.at(kMareasDat);
    expected[kConfigBak] = converted.at(kConfigDat);
    expected[kMareasBak] = converted.at(kMareasDat);
    EXPECT_EQ(TreeDifferences(expected, ReadFileTree(installation.path())), "");
#if !defined(_WIN32)
    EXPECT_EQ(OwnerAndMode(installation.path() / kConfigDat), config_mode);
    EXPECT_EQ(OwnerAndMode(installation.path() / kMareasDat), mareas_mode);
    EXPECT_EQ(OwnerAndMode(installation.path() / kConfigOrg), config_mode);
    EXPECT_EQ(OwnerAndMode(installation.path() / kMareasOrg), mareas_mode);
#endif
    EXPECT_EQ(undo.output,
              "concord\\CONFIG.DAT: put CONFIG.ORG back; the CONFIG.DAT it "
              "replaces is kept as CONFIG.BAK\n"
              "concord\\msgs\\MAREAS.DAT: put MAREAS.ORG back; the MAREAS.DAT "
              "it replaces is kept as MAREAS.BAK\n");

    const ProgramResult again = Undo(installation);
    EXPECT_EQ(again.exit_code, 0) << again.output;
    EXPECT_EQ(TreeDifferences(expected, ReadFileTree(installation.path())), "");
    EXPECT_EQ(again.output,
              "concord\\CONFIG.DAT already holds CONFIG.ORG: left as it is\n"
              "concord\\msgs\\MAREAS.DAT already holds MAREAS.ORG: left as it "
              "is\n");
  }
}

// A change to the converted installation, and what undo says of it.
struct Refusal {
  std::string name;
  std::function<void(Installation&)> arrange;
  std::string reason;  // a part of undo's output
  // Whether --force puts the files back all the same: it does when the
  // data file only seems changed since the run, never for a missing file or
  // one of the wrong kind.
  bool forced = false;
};

void PrintTo(const Refusal& c, std::ostream* out) { *out << c.name; }

void FlipByte(Installation& installation, const char* name, size_t offset) {
  Bytes bytes = ReadFileTree(installation.path()).at(name);
  bytes.at(offset) ^= 0x55;
  installation.Write(name, bytes);
}

const Refusal kRefusals[] = {
    {"MareasOrgMissing", [](Installation& i) { i.Remove(kMareasOrg); },
     "concord\\msgs\\MAREAS.ORG is missing"},
    {"MareasOrgOfNoLayout",
     [](Installation& i) {
       Bytes bytes = ReadFileTree(i.path()).at(kMareasOrg);
       bytes.push_back(0);
       i.Write(kMareasOrg, bytes);
     },
     "MAREAS.ORG has 1033 bytes, no whole number of 344- or 340-byte records"},
    {"ConfigOrgOfAnotherLayout",
     [](Installation& i) { FlipByte(i, kConfigOrg, 8); },
     "CONFIG.ORG is of another CONFIG.DAT layout"},
    {"ConfigOrgCutShort",
     [](Installation& i) {
       Bytes bytes = ReadFileTree(i.path()).at(kConfigOrg);
       bytes.resize(10000);
       i.Write(kConfigOrg, bytes);
     },
     "CONFIG.ORG has 10000 bytes, fewer than the 10435 of CONFIG.DAT's header "
     "and fixed block"},
    {"MareasBakWriteProtected",
     [](Installation& i) { i.dir().MakeReadOnly(kMareasBak); },
     "MAREAS.BAK is write-protected, so MAREAS.DAT cannot be kept there"},
    {"MareasDatWriteProtected",
     [](Installation& i) { i.dir().MakeReadOnly(kMareasDat); },
     "MAREAS.DAT is write-protected"},
    {"MareasDatADirectory",
     [](Installation& i) {
       i.Remove(kMareasDat);
       i.dir().MakeDirectory(kMareasDat);
     },
     "MAREAS.DAT is not a regular file"},
    // A carried-over record changed: a run from MAREAS.ORG keeps it as the
    // old file had it.
    {"MareasDatEditedInAKeptRecord",
     [](Installation& i) { FlipByte(i, kMareasDat, 100); },
     "concord\\msgs\\MAREAS.DAT is not what a run with the current "
     "BALVORE.CFG makes of MAREAS.ORG or MAREAS.BAK: it was changed after the "
     "run",
     true},
    // CONCORD's own settings changed, the addresses as the run left them.
    {"ConfigDatEditedOutsideItsAddresses",
     [](Installation& i) { FlipByte(i, kConfigDat, 5000); },
     "concord\\CONFIG.DAT is not what the address import makes of CONFIG.ORG "
     "or CONFIG.BAK with IMAIL.CF's addresses",
     true},
    {"SettingsChangedSinceTheRun",
     [](Installation& i) {
       i.Write(kSettingsFile,
               SettingsText({"IMPORTAKA", "KEEPAREA 2", "NONET"}));
     },
     "or BALVORE.CFG or IMAIL.AR was; --force puts MAREAS.ORG back all the same",
     true},
    {"MareasDatMissing", [](Installation& i) { i.Remove(kMareasDat); },
     "concord\\msgs\\MAREAS.DAT is missing; --force puts MAREAS.ORG back",
     true},
    {"ImailArMissing", [](Installation& i) { i.Remove(kImailArFile); },
     "undo cannot tell whether concord\\msgs\\MAREAS.DAT is what a run wrote: "
     "a run with the current settings would end with exit code 3",
     true},
};

class UndoRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(UndoRefusalTest, ChangesNothingUnlessForced) {
  const Refusal& c = GetParam();
  Installation installation;
  Converted(installation);
  c.arrange(installation);
  const FileTree before = ReadFileTree(installation.path());

  for (const bool dry_run : {true, false}) {
    const ProgramResult undo =
        Undo(installation, dry_run ? std::vector<std::string>{"--dry-run"}
                                   : std::vector<std::string>{});
    EXPECT_EQ(undo.exit_code, 1) << undo.output;
    EXPECT_TRUE(undo.output.starts_with(
        dry_run ? "undo would refuse:\n" : "undo refused, nothing changed:\n"))
        << undo.output;
    EXPECT_NE(undo.output.find(c.reason), std::string::npos) << undo.output;
    EXPECT_EQ(TreeDifferences(before, ReadFileTree(installation.path())), "");
  }

  const ProgramResult forced = Undo(installation, {"--force"});
  EXPECT_EQ(forced.exit_code, c.forced ? 0 : 1) << forced.output;
  const FileTree after = ReadFileTree(installation.path());
  if (c.forced) {
    EXPECT_EQ(after.at(kMareasDat), after.at(kMareasOrg));
    EXPECT_EQ(after.at(kConfigDat), after.at(kConfigOrg));
    EXPECT_NE(forced.output.find("(--force: "), std::string::npos)
        << forced.output;
  } else {
    EXPECT_EQ(TreeDifferences(before, after), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, UndoRefusalTest,
                         ::testing::ValuesIn(kRefusals), CaseName());

// --from bak puts the .BAK files back: after two runs MAREAS.DAT is the
// first run's result again and MAREAS.BAK the second's. The second run did
// not change CONFIG.DAT, so its .BAK is still the one from before the first.
// The dry run before says so and changes nothing; a second undo from the
// .BAK files finds them undone.
TEST(UndoTest, FromBakPutsBackTheFilesFromBeforeTheLastRun) {
  Installation installation;
  Converted(installation);
  const FileTree first = ReadFileTree(installation.path());
  installation.Write(kSettingsFile, SettingsText({"IMPORTAKA", "NONET"}));
  ASSERT_EQ(RunBalvore(installation, {kSettingsFile}).exit_code, 0);
  const FileTree second = ReadFileTree(installation.path());
  ASSERT_NE(second.at(kMareasDat), first.at(kMareasDat));

  const ProgramResult dry = Undo(installation, {"--from", "bak", "--dry-run"});
  EXPECT_EQ(dry.exit_code, 0) << dry.output;
  EXPECT_EQ(dry.output,
            "concord\\CONFIG.DAT: would put CONFIG.BAK back; the CONFIG.DAT it "
            "replaces would be kept as CONFIG.BAK\n"
            "concord\\msgs\\MAREAS.DAT: would put MAREAS.BAK back; the "
            "MAREAS.DAT it replaces would be kept as MAREAS.BAK\n");
  EXPECT_EQ(TreeDifferences(second, ReadFileTree(installation.path())), "");

  const ProgramResult undo = Undo(installation, {"--from", "bak"});
  EXPECT_EQ(undo.exit_code, 0) << undo.output;
  FileTree expected = second;
  expected[kMareasDat] = first.at(kMareasDat);
  expected[kMareasBak] = second.at(kMareasDat);
  expected[kConfigDat] = first.at(kConfigBak);
  expected[kConfigBak] = first.at(kConfigDat);
  EXPECT_EQ(TreeDifferences(expected, ReadFileTree(installation.path())), "");

  // Undone already: the .BAK files are what a run makes of the data files.
  // A second undo from them swaps nothing back.
  const ProgramResult again = Undo(installation, {"--from", "bak"});
  EXPECT_EQ(again.exit_code, 0) << again.output;
  EXPECT_EQ(again.output,
            "concord\\CONFIG.DAT already holds the file from before the last "
            "run, and CONFIG.BAK that run's result: left as they are\n"
            "concord\\msgs\\MAREAS.DAT already holds the file from before the "
            "last run, and MAREAS.BAK that run's result: left as they are\n");
  EXPECT_EQ(TreeDifferences(expected, ReadFileTree(installation.path())), "");
}

// An undo that stopped after its whole copy of the file to put back was
// made, and after the .BAK it came from was deleted: undo again takes that
// copy, MAREAS.UND, and finishes the job.
TEST(UndoTest, AWholeCopyOfAnEarlierUndoIsPutBackFirst) {
  Installation installation;
  Converted(installation);
  const FileTree converted = ReadFileTree(installation.path());
  installation.Write("concord/msgs/MAREAS.UND", converted.at(kMareasBak));
  installation.Remove(kMareasBak);

  const ProgramResult undo = Undo(installation, {"--from", "bak"});

  EXPECT_EQ(undo.exit_code, 0) << undo.output;
  EXPECT_NE(undo.output.find("concord\\msgs\\MAREAS.DAT: put MAREAS.UND back, "
                             "from an undo that did not finish"),
            std::string::npos)
      << undo.output;
  FileTree expected = converted;
  expected[kMareasDat] = converted.at(kMareasBak);
  expected[kMareasBak] = converted.at(kMareasDat);
  expected[kConfigDat] = converted.at(kConfigBak);
  expected[kConfigBak] = converted.at(kConfigDat);
  EXPECT_EQ(TreeDifferences(expected, ReadFileTree(installation.path())), "");
}

#if !defined(_WIN32)
// While a run of balvore holds a directory's lock, undo changes nothing and
// ends with exit code 3.
TEST(UndoTest, ADirectoryARunIsBusyInIsExitCode3) {
  Installation installation;
  Converted(installation);
  const FileTree before = ReadFileTree(installation.path());
  HostFileSystem run(installation.path().string());
  ASSERT_FALSE(run.LockDirectory("concord\\msgs\\MAREAS.DAT"));

  const ProgramResult undo = Undo(installation);

  EXPECT_EQ(undo.exit_code, 3) << undo.output;
  EXPECT_EQ(TreeDifferences(before, ReadFileTree(installation.path())), "");
}
#endif

}  // namespace
}  // namespace balvore::test
