// Whole runs that end with the farewell: the printed screen, the exit code
// and every file left in the installation.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "concord/concord_area.h"
#include "e2e/standard_installation.h"
#include "sample/mareas_writer.h"
#include "support/case_name.h"

namespace balvore::test {
namespace {

using sample::ConfigDatFile;

struct SuccessCase {
  std::string name{};
  std::vector<std::string> extra_lines{};  // BALVORE.CFG switches
  AreaLayout layout = AreaLayout::kStandard;
  bool without_mareas_dat = false;  // a first run: no MAREAS.DAT yet
  bool import_aka = false;  // row 9: the address import or its skip line
  // Turns the tree as written into the tree the run should leave.
  std::function<void(FileTree&)> expect{};
};

// The first `count` records of the old MAREAS.DAT, as KEEPAREA carries them.
Bytes LeadingOldRecords(AreaLayout layout, size_t count) {
  const Bytes old = OldMareasDat(layout);
  return Bytes(old.begin(), old.begin() + count * LayoutOf(layout).record_size);
}

Bytes Join(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

const SuccessCase kCases[] = {
    {.name = "ImportAkaKeepsBothBackupsAndOriginals",
     .extra_lines = {"IMPORTAKA"},
     .import_aka = true,
     .expect =
         [](FileTree& tree) {
           tree[kConfigBak] = tree[kConfigOrg] = tree[kConfigDat];
           tree[kConfigDat] = ConfigDatFile(NewConfigDat());
           tree[kMareasBak] = tree[kMareasOrg] = tree[kMareasDat];
           tree[kMareasDat] = ConvertedAreaFile(AreaLayout::kStandard);
         }},
    {.name = "WithoutImportAkaLeavesTheConfigurationAlone",
     .extra_lines = {},
     .import_aka = false,
     .expect =
         [](FileTree& tree) {
           tree[kMareasBak] = tree[kMareasOrg] = tree[kMareasDat];
           tree[kMareasDat] = ConvertedAreaFile(AreaLayout::kStandard);
         }},
    {.name = "Gamma2CarriesTheLeadingRecordsOver",
     .extra_lines = {"CREATEGAMMA2", "KEEPAREA 2"},
     .layout = AreaLayout::kGamma2,
     .import_aka = false,
     .expect =
         [](FileTree& tree) {
           tree[kMareasBak] = tree[kMareasOrg] = tree[kMareasDat];
           tree[kMareasDat] = Join(LeadingOldRecords(AreaLayout::kGamma2, 2),
                                   ConvertedAreaFile(AreaLayout::kGamma2));
         }},
    {.name = "NoBackupsDeletesTheOldFilesAndKeepsOldBackups",
     .extra_lines = {"IMPORTAKA", "NOBACKUPS"},
     .import_aka = true,
     .expect =
         [](FileTree& tree) {
           tree[kConfigDat] = ConfigDatFile(NewConfigDat());
           tree[kMareasDat] = ConvertedAreaFile(AreaLayout::kStandard);
         }},
    {.name = "FirstRunWithoutMareasDatKeepsNothing",
     .extra_lines = {"KEEPAREA 5"},
     .without_mareas_dat = true,
     .import_aka = false,
     .expect =
         [](FileTree& tree) {
           tree[kMareasDat] = ConvertedAreaFile(AreaLayout::kStandard);
         }},
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const SuccessCase& c, std::ostream* out) { *out << c.name; }

class SuccessfulRunTest : public ::testing::TestWithParam<SuccessCase> {};

TEST_P(SuccessfulRunTest, PrintsTheWholeScreenAndLeavesTheExpectedFiles) {
  const SuccessCase& c = GetParam();
  Installation installation;
  WriteStandardInstallation(installation, c.extra_lines, c.layout);
  if (c.without_mareas_dat) installation.Remove(kMareasDat);
  FileTree expected = installation.written();
  c.expect(expected);

  const ProgramResult result = RunBalvore(installation, {kSettingsFile});

  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.output, PrintedScreen(SuccessfulRunRows(c.import_aka)));
  EXPECT_EQ(TreeDifferences(expected, ReadFileTree(installation.path())), "");
}

// A second run with the same settings makes the same files, so it changes
// nothing: the .BAK and .ORG files still hold the files from before the
// first run, with and without KEEPAREA records carried over from the new
// MAREAS.DAT.
TEST(SecondRunTest, SameSettingsLeaveEveryFileAsTheFirstRunDid) {
  for (const std::vector<std::string>& extra_lines :
       {std::vector<std::string>{"IMPORTAKA"},
        std::vector<std::string>{"IMPORTAKA", "KEEPAREA 2"}}) {
    SCOPED_TRACE(extra_lines.back());
    Installation installation;
    WriteStandardInstallation(installation, extra_lines);
    ASSERT_EQ(RunBalvore(installation, {kSettingsFile}).exit_code, 0);
    const FileTree first = ReadFileTree(installation.path());
    ASSERT_EQ(first.at(kConfigBak), installation.written().at(kConfigDat));
    ASSERT_EQ(first.at(kMareasBak), installation.written().at(kMareasDat));
    ASSERT_EQ(first.at(kConfigOrg), installation.written().at(kConfigDat));
    ASSERT_EQ(first.at(kMareasOrg), installation.written().at(kMareasDat));

    const ProgramResult second = RunBalvore(installation, {kSettingsFile});

    EXPECT_EQ(second.exit_code, 0);
    EXPECT_EQ(second.output, PrintedScreen(SuccessfulRunRows(true)));
    EXPECT_EQ(TreeDifferences(first, ReadFileTree(installation.path())), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, SuccessfulRunTest, ::testing::ValuesIn(kCases),
                         CaseName());

}  // namespace
}  // namespace balvore::test
