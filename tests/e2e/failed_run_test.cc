// Runs that end early: fatal errors, the revision gate and run-time errors.
// Each checks the exit code, the printed screen and what stays on disk.
#include <functional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/standard_installation.h"
#include "sample/imail_ar_writer.h"
#include "support/case_name.h"

namespace balvore::test {
namespace {

using sample::ConfigDat;
using sample::ConfigDatFile;
using sample::ImailArea;
using sample::ImailArFile;
using sample::ImailCf;
using sample::ImailCfFile;

// First row after the banner in each case that gets through reading the settings; cases refused at
// the argument have an empty row there.
const std::string kSettingsRead = Stage("Reading Configuration, Done.");
// The cases with a missing data file end before this row. The revision cases spell it out
// themselves, since a minor version of 60 shows as 1.60 and 80 as 1.80.
const std::string kVersionRow =
    Stage("Detected IMAIL 1.75 Configuration-Files.");

// Lets a case list only the rows that follow the banner.
std::vector<std::string> WithBanner(const std::vector<std::string>& rows) {
  std::vector<std::string> all = BannerRows();
  all.insert(all.end(), rows.begin(), rows.end());
  return all;
}

std::string Accessing(const std::string& name) {
  return Stage("I/O Error while accessing \"" + name + "\"");
}

// Printed by the fatal errors only: the revision gate exits with 254 without this row, and a
// run-time error ends on its own message.
std::string Errorlevel(int code) {
  return Stage("Exiting with errorlevel #" + std::to_string(code));
}

// The location in a run-time error message depends on the source lines, so
// it is compared as a placeholder.
std::string MaskLocation(const std::string& output) {
  // Matches only four upper-case hex digits on each side of the colon; a location in another form
  // stays unmasked and fails the comparison.
  static const std::regex kLocation(" at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n$");
  return std::regex_replace(output, kLocation, " at XXXX:XXXX.\r\n");
}

// Replaces IMAIL.CF with the standard one, changed in its two version fields only. It has to run
// after WriteStandardInstallation, which is why the cases call it from `arrange`.
void WriteImailCfRevision(Installation& installation, uint8_t minor,
                          uint8_t revision) {
  ImailCf cf = StandardImailCf();
  cf.version_minor = minor;
  cf.config_revision = revision;
  installation.Write(kImailCfFile, ImailCfFile(cf));
}

// Runs that end before any file is written: the tree stays as it was made.
struct EarlyEndCase {
  // Fields a case leaves out keep these defaults: no extra settings lines, and nothing expected on
  // standard error.
  std::string name{};
  std::vector<std::string> extra_lines{};
  // Called for every case, so it must be set even when there is nothing to do; calling an empty
  // std::function throws. NoArgument therefore passes a lambda with an empty body.
  std::function<void(Installation&)> arrange{};
  std::vector<std::string> arguments{};
  int exit_code = 0;
  std::vector<std::string> rows_from_7{};
  // Standard error, which only a run without a file to take writes to.
  std::string errors{};
};

// Expected only where the argument is absent or names no file; a write-protected file gives the
// same exit code without this hint.
const std::string kUsageHint =
    "usage: balvore FILE (an existing writable file; balvore --help tells "
    "more)\n";

const EarlyEndCase kEarlyEnds[] = {
    {.name = "NoArgument",
     .arrange = [](Installation&) {},
     .arguments = {},
     .exit_code = 255,
     .rows_from_7 = {"", Accessing(""), Errorlevel(255)},
     .errors = kUsageHint},
    {.name = "ArgumentNamesNoFile",
     .arrange = [](Installation&) {},
     .arguments = {"NOSUCH.CFG"},
     .exit_code = 255,
     .rows_from_7 = {"", Accessing("NOSUCH.CFG"), Errorlevel(255)},
     .errors = kUsageHint},
    // A file that is there but refused: the screen's message explains it.
    {.name = "ArgumentWriteProtected",
     .arrange = [](Installation& i) { i.dir().MakeReadOnly(kSettingsFile); },
     .arguments = {kSettingsFile},
     .exit_code = 255,
     .rows_from_7 = {"", Accessing(kSettingsFile), Errorlevel(255)}},
    {.name = "ConfigDatMissing",
     .arrange = [](Installation& i) { i.Remove(kConfigDat); },
     .arguments = {kSettingsFile},
     .exit_code = 1,
     .rows_from_7 = {kSettingsRead, Accessing("concord\\CONFIG.DAT"),
                     Errorlevel(1)}},
    {.name = "ImailCfMissing",
     .arrange = [](Installation& i) { i.Remove(kImailCfFile); },
     .arguments = {kSettingsFile},
     .exit_code = 2,
     .rows_from_7 = {kSettingsRead, Accessing("imail\\IMAIL.CF"),
                     Errorlevel(2)}},
    {.name = "ImailArMissing",
     .arrange = [](Installation& i) { i.Remove(kImailArFile); },
     .arguments = {kSettingsFile},
     .exit_code = 3,
     .rows_from_7 = {kSettingsRead, Accessing("imail\\IMAIL.AR"),
                     Errorlevel(3)}},
    {.name = "ConfigDatOfAnotherLayout",
     .extra_lines = {"IMPORTAKA"},
     .arrange =
         [](Installation& i) {
           // Only this length differs from the old CONFIG.DAT. The run reaches the AKA import,
           // asked for by IMPORTAKA, before it refuses the file, so that stage row is expected
           // without ", Done.".
           ConfigDat dat = OldConfigDat();
           dat.fixed_block_length = 10368;
           i.Write(kConfigDat, ConfigDatFile(dat));
         },
     .arguments = {kSettingsFile},
     .exit_code = 253,
     .rows_from_7 = {kSettingsRead, kVersionRow,
                     Stage("Importing Akas from IMAIL.CF to CONFIG.DAT"),
                     Stage("Unknown layout of \"concord\\CONFIG.DAT\""),
                     Errorlevel(253)}},
    {.name = "RevisionBelowFive",
     .arrange = [](Installation& i) { WriteImailCfRevision(i, 60, 4); },
     .arguments = {kSettingsFile},
     .exit_code = 254,
     .rows_from_7 =
         {kSettingsRead, Stage("Detected IMAIL 1.60 Configuration-Files."),
          Stage("This version of BALVORE only supports IMAIL 1.7x (Rev. 5) !"),
          Stage("Maybe you should upgrade IMAIL to a newer version ?!?")}},
    {.name = "RevisionAboveFive",
     .arrange = [](Installation& i) { WriteImailCfRevision(i, 80, 6); },
     .arguments = {kSettingsFile},
     .exit_code = 254,
     .rows_from_7 =
         {kSettingsRead, Stage("Detected IMAIL 1.80 Configuration-Files."),
          Stage("This version of BALVORE only supports IMAIL 1.7x (Rev. 5) !"),
          Stage(std::string("Try to get a new version of BALVORE from ") +
                BALVORE_DISTRIBUTION_ADDRESS + " !")}},
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const EarlyEndCase& c, std::ostream* out) { *out << c.name; }

class EarlyEndTest : public ::testing::TestWithParam<EarlyEndCase> {};

TEST_P(EarlyEndTest, ShowsItsLinesAndWritesNoFile) {
  const EarlyEndCase& c = GetParam();
  Installation installation;
  WriteStandardInstallation(installation, c.extra_lines);
  // Comes after the standard files are written, which would otherwise put back what the case
  // removed or changed.
  c.arrange(installation);

  const ProgramResult result = RunBalvore(installation, c.arguments);

  EXPECT_EQ(result.exit_code, c.exit_code);
  // The whole screen is compared, so an extra row fails as well as a missing one.
  EXPECT_EQ(result.output, PrintedScreen(WithBanner(c.rows_from_7)));
  std::string errors = result.errors;
  // Standard error is a text stream on Windows.
  std::erase(errors, '\r');
  EXPECT_EQ(errors, c.errors);
  // written() is taken after `arrange`, so the case's own changes belong to the expected tree. The
  // result is text, and a failure prints what differs.
  EXPECT_EQ(TreeDifferences(installation.written(),
                            ReadFileTree(installation.path())),
            "");
}

// A new entry in kEarlyEnds becomes a test without further registration.
INSTANTIATE_TEST_SUITE_P(Runs, EarlyEndTest, ::testing::ValuesIn(kEarlyEnds),
                         CaseName());

// Here exit code 2 is the number of the run-time error, not the fatal error for a missing
// IMAIL.CF; only the screen tells the two apart.
TEST(RunTimeErrorTest, MissingSettingsFileEndsBehindTheSettingsStageText) {
  Installation installation;
  WriteStandardInstallation(installation, {});
  installation.Remove(kSettingsFile);

  // Any existing writable file passes the argument check.
  const ProgramResult result = RunBalvore(installation, {kImailCfFile});

  EXPECT_EQ(result.exit_code, 2);
  std::vector<std::string> rows = BannerRows();
  // The stage text is appended outside PrintedScreen because its row is never finished: the error
  // message follows on the same row.
  std::string expected = PrintedScreen(rows) + Stage("Reading Configuration") +
                         "Runtime error 002 at XXXX:XXXX.\r\n";
  EXPECT_EQ(MaskLocation(result.output), expected);
  EXPECT_EQ(TreeDifferences(installation.written(),
                            ReadFileTree(installation.path())),
            "");
}

TEST(RunTimeErrorTest, PartialImailArRecordEndsOnTheProgressRow) {
  Installation installation;
  WriteStandardInstallation(installation, {"IMPORTAKA"});
  const std::vector<ImailArea> all = StandardAreas();
  Bytes ar = ImailArFile({all[0], all[1], all[2]});
  // Adds a fragment behind three whole records, so the run converts those first and fails on the
  // next read.
  ar.resize(ar.size() + 100, 0xAA);
  installation.Write(kImailArFile, ar);
  // Copied after the damaged IMAIL.AR is written, so that file is part of the expected tree. Only
  // the two .TMP files are added: the run ends before any rename, and CONFIG.DAT keeps its old
  // content.
  FileTree expected = installation.written();
  expected[kConfigTmp] = ConfigDatFile(NewConfigDat());
  // The third record, Bad.Area, is excluded by name: two records written.
  expected[kMareasTmp] = ConvertedAreaFile(AreaLayout::kStandard, 2);

  const ProgramResult result = RunBalvore(installation, {kSettingsFile});

  EXPECT_EQ(result.exit_code, 100);
  // The row still shows the third area, excluded or not, since the fragment never becomes a
  // current area. The name and its padding fill 52 characters (8 + 44) before the count, and the
  // total of 3 leaves the fragment out.
  const std::string progress =
      "   \xE2\x94\x94 Curr. Area: " + std::string("Bad.Area") +
      std::string(44, ' ') + "(3/3)";
  EXPECT_EQ(MaskLocation(result.output),
            PrintedScreen(WithBanner(
                {kSettingsRead, kVersionRow,
                 Stage("Importing Akas from IMAIL.CF to CONFIG.DAT, Done."),
                 Stage("Importing Areas from IMAIL.AR to MAREAS.DAT")})) +
                progress + "Runtime error 100 at XXXX:XXXX.\r\n");
  EXPECT_EQ(TreeDifferences(expected, ReadFileTree(installation.path())), "");
}

// The two targets are not replaced as one unit: CONFIG.DAT is already exchanged when the rename of
// MAREAS.TMP fails, and it is not put back.
TEST(FatalErrorTest, FailedFinalRenameLeavesTheNewConfigurationAndMareasTmp) {
  Installation installation;
  WriteStandardInstallation(installation, {"IMPORTAKA"});
  // A read-only MAREAS.DAT counts as absent, stays, and blocks the rename.
  installation.dir().MakeReadOnly(kMareasDat);
  FileTree expected = installation.written();
  // Must come before the next line, which overwrites the old CONFIG.DAT that both copies are taken
  // from.
  expected[kConfigBak] = expected[kConfigOrg] = expected[kConfigDat];
  expected[kConfigDat] = ConfigDatFile(NewConfigDat());
  // The finished conversion stays under its temporary name. No MAREAS.BAK or MAREAS.ORG is
  // expected, because a file that counts as absent is not backed up.
  expected[kMareasTmp] = ConvertedAreaFile(AreaLayout::kStandard);

  const ProgramResult result = RunBalvore(installation, {kSettingsFile});

  EXPECT_EQ(result.exit_code, 4);
  // "Renaming Files" has no ", Done.", and the error takes a row of its own, unlike a run-time
  // error.
  EXPECT_EQ(result.output,
            PrintedScreen(WithBanner(
                {kSettingsRead, kVersionRow,
                 Stage("Importing Akas from IMAIL.CF to CONFIG.DAT, Done."),
                 Stage("Importing Areas from IMAIL.AR to MAREAS.DAT, Done."),
                 Stage("Renaming Files"),
                 Stage("I/O Error while renaming MAREAS.TMP to MAREAS.DAT"),
                 Errorlevel(4)})));
  // Also checks that the read-only MAREAS.DAT kept its content, since its entry in `expected` was
  // not touched.
  EXPECT_EQ(TreeDifferences(expected, ReadFileTree(installation.path())), "");
}

}  // namespace
}  // namespace balvore::test
