// The demo's sample: made afresh, and converted by balvore without a fault.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/version.h"
#include "e2e/program_run.h"
#include "e2e/standard_installation.h"
#include "support/case_name.h"
#include "support/file_tree.h"
#include "support/scratch_dir.h"

namespace balvore::test {
namespace {

// Size in bytes of one MAREAS.DAT record. The test works with raw file bytes, so record counts are
// multiplied by it.
constexpr size_t kRecordSize = 344;
// Must match KEEPAREA 2 in the sample's BALVORE.CFG. The old MAREAS.DAT holds three areas; the
// third, BBS.SOFTWARE, is not kept but written anew from IMAIL's area of that name.
constexpr size_t kKeptRecords = 2;
// Of the twelve IMAIL areas, one is excluded by name, one by its group and
// two by their base type.
constexpr size_t kConvertedAreas = 8;

// Returns void because ASSERT_EQ leaves a function with a bare return; a failure here ends this
// helper only, not the test that called it.
void MakeSample(const ScratchDir& dir) {
  ASSERT_EQ(RunProgram(BALVORE_MAKE_SAMPLE, {dir.path().string()}, dir.path())
                .exit_code,
            0);
}

TEST(SampleTest, ConvertsWithTheFarewellAndLeavesBothBackups) {
  ScratchDir dir;
  MakeSample(dir);
  // Taken before the conversion, as the backups are compared with the files they were made from.
  const FileTree before = ReadFileTree(dir.path());

  const ProgramResult result =
      RunProgram(BALVORE_PROGRAM, {"BALVORE.CFG"}, dir.path());

  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, PrintedScreen(SuccessfulRunRows(true)));
  const FileTree after = ReadFileTree(dir.path());
  EXPECT_EQ(after.at(kConfigBak), before.at(kConfigDat));
  EXPECT_EQ(after.at(kMareasBak), before.at(kMareasDat));
  const Bytes& mareas = after.at(kMareasDat);
  // (2 + 8) * 344 = 3440 bytes. This is an ASSERT because the comparison below reads the first 2 *
  // 344 = 688 bytes of `mareas` without a bound of its own.
  ASSERT_EQ(mareas.size(), (kKeptRecords + kConvertedAreas) * kRecordSize);
  const Bytes& old = before.at(kMareasDat);
  EXPECT_TRUE(std::equal(old.begin(), old.begin() + kKeptRecords * kRecordSize,
                         mareas.begin()));
  EXPECT_FALSE(after.contains(kConfigTmp));
  EXPECT_FALSE(after.contains(kMareasTmp));
}

TEST(SampleTest, IsMadeAfreshOverAnEarlierRunAndLeavesOtherFilesAlone) {
  ScratchDir dir;
  MakeSample(dir);
  const FileTree made = ReadFileTree(dir.path());
  // The conversion rewrites files under concord and adds backups there, but leaves BALVORE.CFG as
  // it was, which is how the second MakeSample knows the directory for an earlier sample.
  ASSERT_EQ(RunProgram(BALVORE_PROGRAM, {"BALVORE.CFG"}, dir.path()).exit_code,
            0);
  dir.Write("NOTES.TXT", "the sysop's own file");

  MakeSample(dir);

  FileTree expected = made;
  // The sysop's file is the one difference allowed from the first sample. A backup left over from
  // the conversion would show up as another, so this also checks that the old directories are
  // cleared and not just written over.
  expected["NOTES.TXT"] = dir.Read("NOTES.TXT");
  EXPECT_EQ(TreeDifferences(expected, ReadFileTree(dir.path())), "");
}

// The sample maker run in `dir` with `arguments`, its standard error sent by
// the shell to a file outside `dir`.
struct SampleRun {
  ProgramResult result{};
  std::string error{};
};

// The error file gets a scratch directory of its own, so that callers can compare or list `dir`
// without finding it there.
SampleRun RunMakeSample(const std::vector<std::string>& sample_arguments,
                        const ScratchDir& dir) {
  ScratchDir error_dir;
  const std::string error_file = (error_dir / "stderr").string();
  // After the script, sh takes the program as $0, the error file as $1 and the sample's arguments
  // from $2 on. The shift drops the file name, so {"--help"} ends as the program run with just
  // "--help". Because of exec the program takes the shell's place and its exit code is the one
  // RunProgram sees.
  std::vector<std::string> arguments = {
      "-c", "f=$1; shift; exec \"$0\" \"$@\" 2>\"$f\"", BALVORE_MAKE_SAMPLE,
      error_file};
  arguments.insert(arguments.end(), sample_arguments.begin(),
                   sample_arguments.end());
  SampleRun run{.result = RunProgram("/bin/sh", arguments, dir.path())};
  const Bytes error = error_dir.Read("stderr");
  run.error.assign(error.begin(), error.end());
  return run;
}

// A directory that holds a BALVORE.CFG, imail or concord of anything but an
// earlier sample may be a sysop's installation: the sample maker refuses it
// and removes and writes nothing.
struct ForeignCase {
  std::string name{};
  // Every case must set this: the test calls it without a check for null.
  void (*arrange)(const ScratchDir& dir) = nullptr;
};

const ForeignCase kForeignCases[] = {
    {.name = "AnotherBalvoreCfg",
     .arrange =
         [](const ScratchDir& dir) {
           dir.Write("BALVORE.CFG", "IMAILPATH imail\r\n");
           dir.Write("imail/IMAIL.CF", "the sysop's IMAIL.CF");
           dir.Write("concord/CONFIG.DAT", "the sysop's CONFIG.DAT");
         }},
    {.name = "AnEditedSampleBalvoreCfg",
     .arrange =
         [](const ScratchDir& dir) {
           // A real sample with one line added: the settings are compared as whole files, so any
           // edit makes them the sysop's own.
           MakeSample(dir);
           Bytes settings = dir.Read("BALVORE.CFG");
           const std::string more = "NONET\r\n";
           settings.insert(settings.end(), more.begin(), more.end());
           dir.Write("BALVORE.CFG", settings);
         }},
    {.name = "ImailWithoutBalvoreCfg",
     .arrange =
         [](const ScratchDir& dir) {
           // No BALVORE.CFG here: the imail directory alone is enough for a refusal.
           dir.Write("imail/IMAIL.AR", "the sysop's IMAIL.AR");
         }},
    {.name = "ConcordWithoutBalvoreCfg",
     .arrange =
         [](const ScratchDir& dir) {
           dir.Write("concord/msgs/MAREAS.DAT", "the sysop's MAREAS.DAT");
         }},
};

// Found by GoogleTest through the namespace of ForeignCase, so a failure shows the case's name
// instead of its raw bytes.
void PrintTo(const ForeignCase& c, std::ostream* out) { *out << c.name; }

class SampleForeignTest : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(SampleForeignTest, IsRefusedAndLeftAsItWas) {
  ScratchDir dir;
  GetParam().arrange(dir);
  const FileTree before = ReadFileTree(dir.path());

  const SampleRun run = RunMakeSample({dir.path().string()}, dir);

  // 1 is the exit code for an exception caught in main; a command line that cannot be used gives
  // 2.
  EXPECT_EQ(run.result.exit_code, 1);
  EXPECT_NE(run.error.find("not an earlier sample's"), std::string::npos)
      << run.error;
  // Compares the whole tree, so a file removed before the refusal would be noticed as well as one
  // written.
  EXPECT_EQ(TreeDifferences(before, ReadFileTree(dir.path())), "");
}

INSTANTIATE_TEST_SUITE_P(Directories, SampleForeignTest,
                         ::testing::ValuesIn(kForeignCases), CaseName());

// The sample maker's own command line: its options answer on standard
// output, anything else it cannot take as DIR gets the usage on standard
// error; none of them makes a directory or a file.
struct SampleOptionCase {
  // The defaults describe a run that succeeds and prints nothing; each case names only what
  // differs from that.
  std::string name{};
  std::vector<std::string> arguments{};
  int exit_code = 0;
  bool usage_on_stdout = false;
  std::string version_line{};  // the whole of standard output, when set
  bool usage_on_stderr = false;
};

// Options count only as the sole argument. That is why "--help one" gets the usage on standard
// error and exit code 2, just like two directories.
const SampleOptionCase kOptionCases[] = {
    {.name = "Help", .arguments = {"--help"}, .usage_on_stdout = true},
    {.name = "ShortHelp", .arguments = {"-h"}, .usage_on_stdout = true},
    {.name = "Version",
     .arguments = {"--version"},
     .version_line = "balvore-make-sample " BALVORE_VERSION "\n"},
    {.name = "UnknownOption",
     .arguments = {"--sample"},
     .exit_code = 2,
     .usage_on_stderr = true},
    {.name = "NoDirectory",
     .arguments = {},
     .exit_code = 2,
     .usage_on_stderr = true},
    {.name = "TwoDirectories",
     .arguments = {"one", "two"},
     .exit_code = 2,
     .usage_on_stderr = true},
    {.name = "HelpWithADirectory",
     .arguments = {"--help", "one"},
     .exit_code = 2,
     .usage_on_stderr = true},
};

void PrintTo(const SampleOptionCase& c, std::ostream* out) { *out << c.name; }

class SampleOptionTest : public ::testing::TestWithParam<SampleOptionCase> {};

TEST_P(SampleOptionTest, AnswersAndMakesNothing) {
  const SampleOptionCase& c = GetParam();
  ScratchDir dir;

  // Bound in the order in which SampleRun declares its members.
  const auto [result, error] = RunMakeSample(c.arguments, dir);

  EXPECT_EQ(result.exit_code, c.exit_code);
  // Only the first line of the usage is compared, so the text below it can change without touching
  // this test.
  const std::string usage_start = "usage: balvore-make-sample DIR\n";
  if (c.usage_on_stdout) {
    EXPECT_TRUE(result.output.starts_with(usage_start)) << result.output;
  } else if (!c.version_line.empty()) {
    EXPECT_EQ(result.output, c.version_line);
  } else {
    EXPECT_EQ(result.output, "");
  }
  if (c.usage_on_stderr) {
    EXPECT_TRUE(error.starts_with(usage_start)) << error;
  } else {
    EXPECT_EQ(error, "");
  }
  // `dir` is the directory the program runs in, so a relative name such as "one" would be created
  // here and be listed.
  EXPECT_EQ(dir.List(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(CommandLines, SampleOptionTest,
                         ::testing::ValuesIn(kOptionCases), CaseName());

}  // namespace
}  // namespace balvore::test
