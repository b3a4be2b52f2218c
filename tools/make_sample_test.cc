// The demo's sample: made afresh, and converted by balvore without a fault.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/file_tree.h"
#include "e2e/program_run.h"
#include "e2e/standard_installation.h"
#include "support/scratch_dir.h"

namespace balvore::test {
namespace {

constexpr size_t kRecordSize = 344;
constexpr size_t kKeptRecords = 2;
// Of the twelve IMAIL areas, one is excluded by name, one by its group and
// two by their base type.
constexpr size_t kConvertedAreas = 8;

void MakeSample(const ScratchDir& dir) {
  ASSERT_EQ(RunProgram(BALVORE_MAKE_SAMPLE, {dir.path().string()}, dir.path())
                .exit_code,
            0);
}

TEST(SampleTest, ConvertsWithTheFarewellAndLeavesBothBackups) {
  ScratchDir dir;
  MakeSample(dir);
  const FileTree before = ReadFileTree(dir.path());

  const ProgramResult result =
      RunProgram(BALVORE_PROGRAM, {"BALVORE.CFG"}, dir.path());

  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, PrintedScreen(SuccessfulRunRows(true)));
  const FileTree after = ReadFileTree(dir.path());
  EXPECT_EQ(after.at(kConfigBak), before.at(kConfigDat));
  EXPECT_EQ(after.at(kMareasBak), before.at(kMareasDat));
  const Bytes& mareas = after.at(kMareasDat);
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
  ASSERT_EQ(RunProgram(BALVORE_PROGRAM, {"BALVORE.CFG"}, dir.path()).exit_code,
            0);
  dir.Write("NOTES.TXT", "the sysop's own file");

  MakeSample(dir);

  FileTree expected = made;
  expected["NOTES.TXT"] = dir.Read("NOTES.TXT");
  EXPECT_EQ(TreeDifferences(expected, ReadFileTree(dir.path())), "");
}

}  // namespace
}  // namespace balvore::test
