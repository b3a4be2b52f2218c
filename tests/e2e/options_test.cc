// --help, -h and --version: answered instead of a run only when the option is
// the one argument and names no file the run would accept; every other
// command line runs as before.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/version.h"
#include "e2e/standard_installation.h"
#include "support/case_name.h"

namespace balvore::test {
namespace {

enum class Reply { kUsage, kVersion, kFatal255, kConverts };

struct OptionCase {
  std::string name{};
  std::function<void(Installation&)> arrange{};
  std::vector<std::string> arguments{};
  Reply reply = Reply::kUsage;
};

const OptionCase kCases[] = {
    {.name = "Help",
     .arrange = [](Installation&) {},
     .arguments = {"--help"},
     .reply = Reply::kUsage},
    {.name = "ShortHelp",
     .arrange = [](Installation&) {},
     .arguments = {"-h"},
     .reply = Reply::kUsage},
    {.name = "Version",
     .arrange = [](Installation&) {},
     .arguments = {"--version"},
     .reply = Reply::kVersion},
    // Neither a read-only file nor a directory would pass the argument check.
    {.name = "HelpOverAReadOnlyFileOfThatName",
     .arrange =
         [](Installation& i) {
           i.Write("--help", "notes");
           i.dir().MakeReadOnly("--help");
         },
     .arguments = {"--help"},
     .reply = Reply::kUsage},
    {.name = "VersionOverADirectoryOfThatName",
     .arrange = [](Installation& i) { i.dir().MakeDirectory("--version"); },
     .arguments = {"--version"},
     .reply = Reply::kVersion},
    {.name = "AFileCalledHelpIsTheArgument",
     .arrange = [](Installation& i) { i.Write("--help", "notes"); },
     .arguments = {"--help"},
     .reply = Reply::kConverts},
    // A symbolic link counts as the argument check counts it: one to a file
    // is the argument, one to a directory is no file.
    {.name = "ALinkCalledHelpToAFileIsTheArgument",
     .arrange =
         [](Installation& i) {
           std::filesystem::create_symlink(kSettingsFile, i.path() / "--help");
         },
     .arguments = {"--help"},
     .reply = Reply::kConverts},
    {.name = "VersionOverALinkToADirectory",
     .arrange =
         [](Installation& i) {
           i.dir().MakeDirectory("NOTES");
           std::filesystem::create_symlink("NOTES", i.path() / "--version");
         },
     .arguments = {"--version"},
     .reply = Reply::kVersion},
    // The argument is looked up as every name is: in another letter case
    // when there is no exact match.
    {.name = "AFileCalledVersionInCapitalsIsTheArgument",
     .arrange = [](Installation& i) { i.Write("--VERSION", "notes"); },
     .arguments = {"--version"},
     .reply = Reply::kConverts},
    {.name = "HelpBeforeAnotherArgumentIsAFileName",
     .arrange = [](Installation&) {},
     .arguments = {"--help", kSettingsFile},
     .reply = Reply::kFatal255},
    {.name = "HelpAfterTheArgumentIsIgnored",
     .arrange = [](Installation&) {},
     .arguments = {kSettingsFile, "--help"},
     .reply = Reply::kConverts},
    {.name = "OtherSpellingsAreFileNames",
     .arrange = [](Installation&) {},
     .arguments = {"--HELP"},
     .reply = Reply::kFatal255},
    {.name = "UnknownOptionIsAFileName",
     .arrange = [](Installation&) {},
     .arguments = {"-v"},
     .reply = Reply::kFatal255},
};

void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

std::vector<std::string> FatalRows(const std::string& argument) {
  std::vector<std::string> rows = BannerRows();
  rows.push_back("");
  rows.push_back(Stage("I/O Error while accessing \"" + argument + "\""));
  rows.push_back(Stage("Exiting with errorlevel #255"));
  return rows;
}

class OptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionTest, AnswersOrRuns) {
  const OptionCase& c = GetParam();
  Installation installation;
  WriteStandardInstallation(installation, {});
  c.arrange(installation);
  const std::vector<std::string> entries = installation.dir().List();

  const ProgramResult result = RunBalvore(installation, c.arguments);

  switch (c.reply) {
    case Reply::kUsage:
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_TRUE(result.output.starts_with("usage: balvore FILE\n"))
          << result.output;
      EXPECT_NE(result.output.find("man balvore"), std::string::npos);
      break;
    case Reply::kVersion:
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_EQ(result.output, "balvore " BALVORE_VERSION "\n");
      break;
    case Reply::kFatal255:
      EXPECT_EQ(result.exit_code, 255);
      EXPECT_EQ(result.output, PrintedScreen(FatalRows(c.arguments[0])));
      break;
    case Reply::kConverts:
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_EQ(result.output, PrintedScreen(SuccessfulRunRows(false)));
      return;  // the files a run writes are the successful runs' tests
  }
  EXPECT_EQ(installation.dir().List(), entries);
  EXPECT_EQ(TreeDifferences(installation.written(),
                            ReadFileTree(installation.path())),
            "");
}

INSTANTIATE_TEST_SUITE_P(CommandLines, OptionTest, ::testing::ValuesIn(kCases),
                         CaseName());

}  // namespace
}  // namespace balvore::test
