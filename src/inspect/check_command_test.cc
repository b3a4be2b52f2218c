// check, run as a process in a copy of the sample installation: each trap
// of BALVORE.CFG and of the installation gives its warning, with its line,
// and clean files give none.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/program_run.h"
#include "sample/imail_ar_writer.h"
#include "settings/group_template.h"
#include "support/case_name.h"
#include "support/inspect_run.h"
#include "support/scratch_dir.h"

namespace balvore::inspect {
namespace {

using Json = nlohmann::ordered_json;

// The sample's paths, the lines every case starts with.
constexpr int kPathLines = 3;
constexpr char kPaths[] =
    "IMAILPATH imail\r\nMAREAPATH concord\\msgs\r\nCONFIGPATH concord\r\n";

class CheckTest : public ::testing::Test {
 protected:
  CheckTest() {
    const auto made = test::RunProgram(BALVORE_MAKE_SAMPLE,
                                       {dir_.path().string()}, dir_.path());
    EXPECT_EQ(made.exit_code, 0);
  }

  // check --json in the sample directory.
  Json Check(int expected_exit = -1) {
    const test::ProgramResult result =
        test::RunProgram(BALVORE_INSPECT, {"check", "--json"}, dir_.path());
    if (expected_exit >= 0) {
      EXPECT_EQ(result.exit_code, expected_exit);
    }
    return Json::parse(result.output);
  }

  // The (line, code) pairs of the warnings; line 0 for none.
  static std::vector<std::pair<int, std::string>> Codes(const Json& document) {
    std::vector<std::pair<int, std::string>> codes;
    for (const Json& warning : document["warnings"]) {
      codes.emplace_back(
          warning["line"].is_null() ? 0 : warning["line"].get<int>(),
          warning["code"].get<std::string>());
      EXPECT_FALSE(warning["message"].get<std::string>().empty());
    }
    return codes;
  }

  test::ScratchDir dir_;
};

TEST_F(CheckTest, TheSampleHasNoWarnings) {
  const Json document = Check(0);
  EXPECT_TRUE(document["warnings"].empty()) << document["warnings"].dump(2);
  const Json& settings = document["settings"];
  EXPECT_EQ(settings["keep_area"], 2);
  EXPECT_EQ(settings["excluded_groups"], Json::array({9}));
  EXPECT_EQ(settings["excluded_areas"], Json::array({"BADNEWS.ECHO"}));
  EXPECT_EQ(document.begin().key(), "schema");
  EXPECT_EQ(settings["switches"]["importaka"], true);
  EXPECT_EQ(settings["switches"]["nonet"], false);
  EXPECT_EQ(settings["paths"][1]["written"], "concord\\msgs");
  EXPECT_EQ(settings["paths"][1]["value"], "concord\\msgs\\");
  for (const Json& file : settings["files"]) {
    const bool backup = file["file"].get<std::string>().ends_with(".BAK");
    EXPECT_EQ(file["usable"], !backup) << file.dump();
    EXPECT_EQ(file["state"], backup ? "absent" : "file") << file.dump();
  }
  // Groups 1, 2 and 3 have blocks of their own; the rest equal group 0.
  ASSERT_EQ(settings["groups"].size(), 4u);
  // Each setting by its kind: numbers, YES options, words with their
  // numbers, security specifications by their parts.
  const Json& group0 = settings["groups"][0]["template"];
  EXPECT_EQ(group0["active"], true);
  EXPECT_EQ(group0["tagline"], false);
  EXPECT_EQ(group0["daysold"], 60);
  EXPECT_EQ(group0["aka"], 1);
  EXPECT_EQ(group0["group"], "GEN");
  EXPECT_EQ(group0["status"], "PUBLIC");
  EXPECT_EQ(group0["status_value"], balvore::kStatusPublic);
  EXPECT_EQ(group0["readsec"]["level"], 65535);
  EXPECT_EQ(group0["readsec"]["level_from_imail"], true);
  EXPECT_EQ(group0["readsec"]["x_marks"], "X" + std::string(79, '-'));
  EXPECT_EQ(group0["sysopsec"]["level_from_imail"], false);
  EXPECT_EQ(settings["groups"][2]["group"], 2);
  EXPECT_EQ(settings["groups"][2]["differs"]["status"], "PRIVATE");
  EXPECT_EQ(settings["groups"][2]["differs"]["status_value"],
            balvore::kStatusPrivate);
  EXPECT_EQ(settings["groups"][2]["differs"]["reply"], "NET");
  EXPECT_FALSE(settings["groups"][2]["differs"].contains("users"));
  // Each line with what acted on it.
  const Json& line = document["lines"][17];
  EXPECT_EQ(line["line"], 18);
  EXPECT_EQ(line["text"], "KEEPAREA 2");
  EXPECT_EQ(line["keywords"][0]["keyword"], "KEEPAREA");
  EXPECT_EQ(line["set"][0]["value"], "2");
}

TEST_F(CheckTest, LinesThatWorkAsWrittenHaveNoWarnings) {
  dir_.Write("BALVORE.CFG", std::string(kPaths) +
                                "NONET NOLOCAL NOECHO\r\n"
                                "KEEPAREA 0\r\n"
                                "EXCLUDEGROUP $0A ; group 10\r\n"
                                "EXCLUDEAREA BADNEWS.ECHO\r\n"
                                "   \r\n"
                                "\t \t\r\n"
                                "NOHIDDEN\t\r\n"
                                ":BEGINGROUP 4 5\r\n"
                                "PASSWORD \"secret\"\r\n"
                                "ACTIVE yes\r\n"
                                "status public delete yes\r\n"
                                "ORIGIN \"The Sample BBS\"\r\n"
                                "READSEC -1 0 0\r\n"
                                ":END\r\n");
  const Json document = Check(0);
  EXPECT_TRUE(document["warnings"].empty()) << document["warnings"].dump(2);
}

struct LineCase {
  std::string lines;  // after the three path lines
  int line;           // of the warning, counted within `lines`
  std::string code;
};

class LineWarningTest : public CheckTest,
                        public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineWarningTest, GivesItsCodeOnItsLine) {
  const LineCase& c = GetParam();
  dir_.Write("BALVORE.CFG", std::string(kPaths) + c.lines);
  const Json document = Check(1);
  const auto codes = Codes(document);
  const std::pair<int, std::string> expected{kPathLines + c.line, c.code};
  EXPECT_NE(std::find(codes.begin(), codes.end(), expected), codes.end())
      << document["warnings"].dump(2);
}

const std::string kLongLine = "NOHIDDEN " + std::string(260, 'x');

INSTANTIATE_TEST_SUITE_P(
    Codes, LineWarningTest,
    ::testing::Values(
        LineCase{"IMAILPTH imail\r\n", 1, "no-keyword"},
        LineCase{"MAREAPATH C:\\NONET\\MSG\r\n", 1, "keyword-in-value"},
        LineCase{"EXCLUDEAREA NOECHO.TEST\r\n", 1, "keyword-in-value"},
        LineCase{":BEGINGROUP 1\r\nORIGIN \"THE GROUP BBS\"\r\n:END\r\n", 2,
                 "keyword-in-value"},
        LineCase{":BEGINGROUP 1\r\n:ENDGROUP\r\n", 2, "keyword-in-value"},
        LineCase{"NONET KEEPAREA 5\r\n", 1, "value-not-after-keyword"},
        LineCase{"\r\nnonet nolocal\r\n", 2, "lowercase-ignored"},
        LineCase{"KEEPAREA\t5\r\n", 1, "tab-in-word"},
        LineCase{"KEEPAREA=5\r\n", 1, "bad-number"},
        LineCase{"KEEPAREA abc\r\n", 1, "bad-number"},
        LineCase{":BEGINGROUP 1,2\r\n:END\r\n", 1, "bad-number"},
        LineCase{"KEEPAREA 70000\r\n", 1, "number-cut"},
        LineCase{"EXCLUDEGROUP 300\r\n", 1, "number-cut"},
        LineCase{":BEGINGROUP 1\r\nDAYSRCVD 300\r\n:END\r\n", 2, "number-cut"},
        LineCase{"NOBACKUPS NO\r\n", 1, "switch-value"},
        LineCase{":BEGINGROUP 1\r\nACTIVE Y\r\n:END\r\n", 2, "flag-not-yes"},
        LineCase{":BEGINGROUP 1\r\nACTIVE TRUE\r\n:END\r\n", 2, "flag-not-yes"},
        LineCase{":BEGINGROUP 1\r\nACTIVE 1\r\n:END\r\n", 2, "flag-not-yes"},
        LineCase{":BEGINGROUP 1\r\nRECEIPT Y\r\n:END\r\n", 2, "flag-not-yes"},
        LineCase{"RECEIPT YES\r\n", 1, "no-effect-here"},
        LineCase{":BEGINGROUP 1\r\nPASSWORD secret\r\n:END\r\n", 2,
                 "password-unquoted"},
        LineCase{"EXCLUDEAREA " + std::string(60, 'A') + "\r\n", 1, "text-cut"},
        LineCase{":BEGINGROUP 1\r\nORIGIN \"" + std::string(61, 'o') +
                     "\"\r\n:END\r\n",
                 2, "text-cut"},
        LineCase{":BEGINGROUP 1\r\nGROUP ABCD\r\n:END\r\n", 2, "text-cut"},
        LineCase{"ACTIVE YES\r\n", 1, "no-effect-here"},
        LineCase{":BEGINGROUP 1\r\nNONET\r\n:END\r\n", 2, "no-effect-here"},
        LineCase{":BEGINGROUP 1\r\n:END\r\n:BEGINGROUP 0\r\n:END\r\n", 3,
                 "group0-not-first"},
        LineCase{":BEGINGROUP 1 2\r\n:END\r\n:BEGINGROUP 2\r\n:END\r\n", 3,
                 "group-redefined"},
        LineCase{"\r\n:BEGINGROUP 1\r\nACTIVE YES\r\n", 2, "block-not-closed"},
        LineCase{kLongLine + "\r\n", 1, "line-too-long"},
        LineCase{"\r\nexcludearea badnews.echo\r\n", 2,
                 "exclude-matches-nothing"},
        LineCase{"EXCLUDEAREA NO.SUCH.AREA\r\n", 1, "exclude-matches-nothing"}),
    // The code and its line, then the case's place: a code may be tested
    // on the same line more than once ("BadNumberLine1_8").
    [](const ::testing::TestParamInfo<LineCase>& info) {
      return test::TestNameOf(info.param.code + " line " +
                              std::to_string(info.param.line)) +
             "_" + std::to_string(info.index);
    });

// Each EXCLUDEAREA name that no area has is named once per line; one that
// differs from an area's only in letter case names the first such area.
TEST_F(CheckTest, ExcludedNamesNoAreaHas) {
  dir_.Write("imail/IMAIL.AR", sample::ImailArFile({{.name = "Sysop.Chat"},
                                                    {.name = "SYSOP.CHAT"},
                                                    {.name = "LOCAL"}}));
  dir_.Write("BALVORE.CFG",
             std::string(kPaths) +
                 "EXCLUDEAREA sysop.chat\r\nEXCLUDEAREA LOCAL\r\n"
                 "EXCLUDEAREA NONE\r\nEXCLUDEAREA sysop.chat\r\n"
                 "EXCLUDEAREA SYSOP.CHAT\r\n");
  std::vector<std::pair<int, std::string>> messages;
  const Json warnings = Check(1)["warnings"];
  for (const Json& warning : warnings) {
    if (warning["code"] != "exclude-matches-nothing") continue;
    messages.emplace_back(warning["line"].get<int>(),
                          warning["message"].get<std::string>());
  }
  const std::string similar =
      "no IMAIL area is named \"sysop.chat\"; \"Sysop.Chat\" differs only in letter "
      "case, and letter case counts: nothing is excluded";
  const std::vector<std::pair<int, std::string>> expected = {
      {kPathLines + 1, similar},
      {kPathLines + 3,
       "no IMAIL area is named \"NONE\": the line excludes nothing"},
      {kPathLines + 4, similar}};
  EXPECT_EQ(messages, expected) << warnings.dump(2);
}

// A password shows as ****** wherever check would show it (the line as read,
// what it set, the group templates, the warnings), unless --show-secrets;
// a group whose password differs from group 0's still says so.
TEST_F(CheckTest, PasswordsAreMaskedUnlessAsked) {
  dir_.Write("BALVORE.CFG",
             std::string(kPaths) +
                 ":BEGINGROUP 0\r\nPASSWORD \"topsecret\" ; the board's\r\n"
                 ":END\r\n:BEGINGROUP 2\r\nPASSWORD xnetpwx\r\n:END\r\n"
                 "PASSWORD \"elsewhere\"\r\n");
  const auto check = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "check");
    return test::RunProgram(BALVORE_INSPECT, arguments, dir_.path()).output;
  };
  for (const std::vector<std::string>& format :
       {std::vector<std::string>{}, {"--json"}}) {
    SCOPED_TRACE(format.empty() ? "text" : format[0]);
    const std::string masked = check(format);
    for (const char* secret : {"topsecret", "netpw", "elsewhere"}) {
      EXPECT_EQ(masked.find(secret), std::string::npos) << secret << "\n"
                                                        << masked;
    }
    std::vector<std::string> shown = format;
    shown.push_back("--show-secrets");
    const std::string clear = check(shown);
    for (const char* secret : {"topsecret", "netpw", "elsewhere"}) {
      EXPECT_NE(clear.find(secret), std::string::npos) << secret;
    }
  }
  const Json document = Check(1);
  EXPECT_EQ(document["lines"][kPathLines + 1]["text"],
            "PASSWORD ****** ; the board's");
  EXPECT_EQ(document["lines"][kPathLines + 1]["set"][0]["value"], "******");
  EXPECT_EQ(document["lines"][kPathLines + 4]["text"], "PASSWORD ******");
  EXPECT_EQ(document["lines"][kPathLines + 6]["text"], "PASSWORD ******");
  const Json& groups = document["settings"]["groups"];
  EXPECT_EQ(groups[0]["template"]["password"], "******");
  ASSERT_GE(groups.size(), 2u);
  EXPECT_EQ(groups[1]["group"], 2);
  EXPECT_EQ(groups[1]["differs"]["password"], "******");
}

TEST_F(CheckTest, AWarningOfOneLineIsNotGivenForOthers) {
  dir_.Write("BALVORE.CFG",
             std::string(kPaths) + "KEEPAREA 65538\r\nNONET\r\n");
  const auto codes = Codes(Check(1));
  const std::vector<std::pair<int, std::string>> expected = {
      {kPathLines + 1, "number-cut"}};
  EXPECT_EQ(codes, expected);
}

struct InstallationCase {
  std::string name;
  std::string settings;  // after the three path lines
  bool without_mareas_dat;
  std::string code;
  int line;  // 0: none
};

TEST_F(CheckTest, InstallationWarnings) {
  const InstallationCase cases[] = {
      {"keep", "KEEPAREA 4\r\n", false, "keep-too-many", kPathLines + 1},
      {"layout", "CREATEGAMMA2\r\n", false, "layout-mismatch", 0},
      // Without MAREAS.DAT the driver takes KEEPAREA as 0, without a word.
      {"keep without MAREAS.DAT", "KEEPAREA 2\r\n", true, "keep-ignored", 0},
  };
  for (const InstallationCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.without_mareas_dat)
      std::filesystem::remove(dir_ / "concord/msgs/MAREAS.DAT");
    dir_.Write("BALVORE.CFG", std::string(kPaths) + c.settings);
    const auto codes = Codes(Check(1));
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0], (std::pair<int, std::string>{c.line, c.code}));
  }

  dir_.Write("BALVORE.CFG", "IMAILPATH C:\\IMAIL\r\nMAREAPATH\r\n");
  const auto paths = Codes(Check(1));
  for (const auto& expected : std::vector<std::pair<int, std::string>>{
           {0, "drive-letter"}, {0, "root-path"}, {0, "missing-file"}}) {
    EXPECT_NE(std::find(paths.begin(), paths.end(), expected), paths.end())
        << expected.second;
  }
}

// A path of "\" or none is the root directory, and shows as the host's.
TEST_F(CheckTest, TheRootPathShowsAsTheHostsRoot) {
#if defined(_WIN32)
  constexpr char kRoot[] = "\\";
#else
  constexpr char kRoot[] = "/";
#endif
  dir_.Write("BALVORE.CFG", "MAREAPATH \\\r\n");
  const Json paths = Check()["settings"]["paths"];
  for (const Json& path : paths) {
    EXPECT_EQ(path["value"], "\\") << path.dump();
    EXPECT_EQ(path["host"], kRoot) << path.dump();
  }
}

TEST_F(CheckTest, MissingFilesSayWhyAndWhichFatalError) {
  dir_.Write("BALVORE.CFG", std::string(kPaths) + "IMPORTAKA\r\n");
  std::filesystem::remove(dir_ / "imail/IMAIL.CF");
  dir_.MakeReadOnly("imail/IMAIL.AR");
  std::filesystem::remove(dir_ / "concord/CONFIG.DAT");
  dir_.MakeDirectory("concord/CONFIG.DAT");
  dir_.Write("concord/msgs/MAREAS.BAK", "old");
  const Json document = Check(1);
  std::vector<std::string> messages;
  for (const Json& warning : document["warnings"]) {
    messages.push_back(warning["code"].get<std::string>() + ": " +
                       warning["message"].get<std::string>());
  }
  ASSERT_EQ(messages.size(), 4u) << document["warnings"].dump(2);
  // A missing input file fails the run; a backup that goes does not.
  for (const Json& warning : document["warnings"]) {
    EXPECT_EQ(warning["fails_run"], warning["code"] == "missing-file")
        << warning.dump();
  }
  EXPECT_NE(messages[0].find("missing-file: concord\\CONFIG.DAT"),
            std::string::npos);
  EXPECT_NE(
      messages[0].find("a directory; the run would end with fatal error 1"),
      std::string::npos)
      << messages[0];
  EXPECT_NE(messages[1].find("not there; the run would end with fatal error 2"),
            std::string::npos)
      << messages[1];
  EXPECT_NE(
      messages[2].find("write-protected; the run would end with fatal error 3"),
      std::string::npos)
      << messages[2];
  // check does not run the conversion: whether the backup goes depends on
  // whether the new MAREAS.DAT differs from the old.
  EXPECT_EQ(messages[3],
            "backup-replaced: a run would replace the existing "
            "concord\\msgs\\MAREAS.BAK if its result differs from "
            "concord\\msgs\\MAREAS.DAT: copy it aside if it holds the files "
            "from before the migration");
}

// Whether a run would keep CONFIG.DAT and MAREAS.DAT as .ORG files: one
// that stands is never replaced, whatever it is; NOBACKUPS makes none, and
// neither does a run that does not replace the file.
TEST_F(CheckTest, SaysWhetherARunKeepsTheOriginals) {
  struct Case {
    const char* lines;
    bool mareas_org_there;
    const char* statement;
  };
  const Case cases[] = {
      {"IMPORTAKA\r\n", false,
       "CONFIG.ORG made when a run replaces CONFIG.DAT; "
       "MAREAS.ORG made when a run replaces MAREAS.DAT"},
      {"", true,
       "CONFIG.ORG: none, IMPORTAKA is off; MAREAS.ORG there, never replaced"},
      {"IMPORTAKA\r\nNOBACKUPS\r\n", false,
       "CONFIG.ORG: none, NOBACKUPS; MAREAS.ORG: none, NOBACKUPS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    dir_.Write("BALVORE.CFG", std::string(kPaths) + c.lines);
    std::filesystem::remove(dir_ / "concord/msgs/MAREAS.ORG");
    if (c.mareas_org_there) dir_.MakeDirectory("concord/msgs/MAREAS.ORG");
    EXPECT_EQ(Check()["settings"]["originals"], c.statement);
  }
  dir_.Write("BALVORE.CFG", kPaths);
  std::filesystem::remove(dir_ / "concord/msgs/MAREAS.DAT");
  const test::ProgramResult text =
      test::RunProgram(BALVORE_INSPECT, {"check"}, dir_.path());
  EXPECT_NE(
      text.output.find("  .ORG files    CONFIG.ORG: none, IMPORTAKA is "
                       "off; MAREAS.ORG: none, no MAREAS.DAT to replace\n"),
      std::string::npos)
      << text.output;
}

TEST_F(CheckTest, ASettingsFileThatCannotBeReadIsExitCode3) {
  const test::ProgramResult result = test::RunProgram(
      BALVORE_INSPECT, {"check", "--config", "NOSUCH.CFG"}, dir_.path());
  EXPECT_EQ(result.exit_code, 3);
  EXPECT_TRUE(result.output.empty());
  const std::string missing = (dir_ / "NOSUCH.CFG").string();
  const InspectResult in_process = RunInspect({"check", "--config", missing});
  EXPECT_EQ(in_process.exit_code, 3);
  EXPECT_EQ(in_process.err,
            "balvore-inspect: " + missing +
                " cannot be read: no such file (DOS error 2)\n");
}

TEST_F(CheckTest, ConfigNamesAnotherSettingsFile) {
  dir_.Write("other.cfg", std::string(kPaths) + "KEEPAREA abc\r\n");
  const test::ProgramResult result = test::RunProgram(
      BALVORE_INSPECT, {"check", "--config", "other.cfg", "--json"},
      dir_.path());
  EXPECT_EQ(result.exit_code, 1);
  const auto codes = Codes(Json::parse(result.output));
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0], (std::pair<int, std::string>{4, "bad-number"}));
}

}  // namespace
}  // namespace balvore::inspect
