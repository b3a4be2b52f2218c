// preview against real runs: for each installation, preview --json predicts
// the exit code, screen, records and file changes that balvore then gives,
// and leaves every byte of the tree as it was.
#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#if !defined(_WIN32)
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include "console/console.h"
#include "driver/run.h"
#include "e2e/standard_installation.h"
#include "inspect/inspection_files.h"
#include "inspect/text_output.h"
#include "platform/host_file_system.h"
#include "sample/config_dat_writer.h"
#include "sample/imail_ar_writer.h"
#include "sample/imail_cf_writer.h"
#include "support/inspect_run.h"

namespace balvore::test {
namespace {

using sample::ConfigDat;
using sample::ConfigDatFile;
using sample::ImailArFile;
using sample::ImailCf;
using sample::ImailCfFile;
using Json = nlohmann::ordered_json;

constexpr size_t kRecordSize = 344;
constexpr size_t kNameOffset = 89;  // CountedText<60>

struct PreviewCase {
  std::string name;
  std::vector<std::string> extra_lines;
  std::function<void(Installation&)> arrange = [](Installation&) {};
};

void PrintTo(const PreviewCase& c, std::ostream* out) { *out << c.name; }

void WriteRevision(Installation& installation, uint8_t revision) {
  ImailCf cf = StandardImailCf();
  cf.config_revision = revision;
  installation.Write(kImailCfFile, ImailCfFile(cf));
}

const PreviewCase kCases[] = {
    {"Plain", {}},
    {"ImportAka", {"IMPORTAKA"}},
    {"NoBackups", {"IMPORTAKA", "NOBACKUPS"}},
    {"NoEcho", {"NOECHO"}},
    {"NoLocal", {"NOLOCAL"}},
    {"NoNetAndNoHidden", {"NONET", "NOHIDDEN"}},
    {"ExcludeGroupZero", {"EXCLUDEGROUP 0"}},
    {"KeepArea", {"KEEPAREA 2"}},
    {"KeepAreaWithoutMareasDat",
     {"KEEPAREA 2"},
     [](Installation& i) { i.Remove(kMareasDat); }},
    {"KeepTooMany", {"KEEPAREA 9"}},
    {"ConfigDatMissing", {}, [](Installation& i) { i.Remove(kConfigDat); }},
    {"ImailCfMissing", {}, [](Installation& i) { i.Remove(kImailCfFile); }},
    {"ImailArMissing", {}, [](Installation& i) { i.Remove(kImailArFile); }},
    {"ConfigDatOfAnotherLayout",
     {"IMPORTAKA"},
     [](Installation& i) {
       ConfigDat dat = OldConfigDat();
       dat.fixed_block_length = 10368;
       i.Write(kConfigDat, ConfigDatFile(dat));
     }},
    {"RevisionFour", {}, [](Installation& i) { WriteRevision(i, 4); }},
    // A second run with the same result changes nothing and keeps the .BAK
    // files; preview says nothing of replacing them.
    {"SecondRunOfTheSameResult",
     {"IMPORTAKA"},
     [](Installation& i) {
       ASSERT_EQ(RunBalvore(i, {kSettingsFile}).exit_code, 0);
     }},
    {"SecondRunOfAnotherResult",
     {"IMPORTAKA", "NOECHO"},
     [](Installation& i) {
       i.Write(kSettingsFile, SettingsText({"IMPORTAKA"}));
       ASSERT_EQ(RunBalvore(i, {kSettingsFile}).exit_code, 0);
       i.Write(kSettingsFile, SettingsText({"IMPORTAKA", "NOECHO"}));
     }},
    {"PartialImailAr",
     {},
     [](Installation& i) {
       Bytes ar = ImailArFile(StandardAreas());
       ar.resize(ar.size() - 100);
       i.Write(kImailArFile, ar);
     }},
};

// The rows balvore printed, as preview gives them: without the line end of
// the last one (CR LF after a run-time error's message).
std::vector<std::string> PrintedRows(std::string output) {
  if (output.ends_with("\r\n")) {
    output.resize(output.size() - 2);
  } else if (output.ends_with("\n")) {
    output.pop_back();
  }
  std::vector<std::string> rows;
  size_t start = 0;
  while (start <= output.size() && !output.empty()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    rows.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  return rows;
}

// The Name of a MAREAS.DAT record, as UTF-8 (a length past 60 reads 60).
std::string RecordName(const Bytes& file, size_t index) {
  const uint8_t* record = file.data() + index * kRecordSize;
  const size_t length = std::min<size_t>(record[kNameOffset], 60);
  return inspect::Utf8(std::string(
      reinterpret_cast<const char*>(record + kNameOffset + 1), length));
}

// The fields preview gives each written area (it was run with
// --show-secrets) are those of its record in the MAREAS.DAT the run wrote,
// as list decodes that file, field by field.
void ExpectFieldsAsWritten(const Json& preview,
                           const std::filesystem::path& mareas) {
  const ProgramResult listed = RunProgram(
      BALVORE_INSPECT, {"list", "--json", "--show-secrets", mareas.string()},
      mareas.parent_path());
  ASSERT_EQ(listed.exit_code, 0) << listed.output;
  const Json listing = Json::parse(listed.output);
  const Json& records = listing["files"][0]["records"];
  size_t written = 0;
  for (const Json& area : preview["areas"]) {
    if (area["fate"] != "written") {
      EXPECT_EQ(area.count("fields"), 0u) << area.dump();
      continue;
    }
    ++written;
    SCOPED_TRACE(area["name"].get<std::string>());
    const Json& record = records.at(area["record"].get<size_t>() - 1);
    ASSERT_EQ(area["fields"].size(), 23u) << area["fields"].dump();
    // The same keys, words and numbers as list's.
    for (const auto& [key, field] : area["fields"].items()) {
      ASSERT_TRUE(record.contains(key)) << key;
      EXPECT_EQ(field["value"], record[key]) << key;
      EXPECT_EQ(field.contains("number"), record.contains(key + "_value"))
          << key;
      if (field.contains("number")) {
        EXPECT_EQ(field["number"], record[key + "_value"]) << key;
      }
      EXPECT_FALSE(field["from"].empty()) << key;
    }
  }
  EXPECT_EQ(written, preview["totals"]["written"].get<size_t>());
}

// What the run did to each file: create, replace or delete, by the names
// preview uses (backslashes between the parts).
std::vector<std::pair<std::string, std::string>> TreeChanges(
    const FileTree& before, const FileTree& after) {
  std::vector<std::pair<std::string, std::string>> changes;
  auto dos = [](std::string name) {
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
  };
  for (const auto& [name, bytes] : after) {
    const auto old = before.find(name);
    if (old == before.end()) {
      changes.emplace_back(dos(name), "create");
    } else if (old->second != bytes) {
      changes.emplace_back(dos(name), "replace");
    }
  }
  for (const auto& [name, bytes] : before) {
    if (!after.contains(name)) changes.emplace_back(dos(name), "delete");
  }
  std::sort(changes.begin(), changes.end());
  return changes;
}

// Previews a run in `dir`, makes it, and compares: the exit code, screen,
// file changes and records. `mareas_dat` is where MAREAS.DAT is below `dir`.
void ExpectPreviewOfTheRun(const std::filesystem::path& dir,
                           const std::string& imail_ar,
                           const std::string& mareas_dat) {
  const FileTree before = ReadFileTree(dir);

  const ProgramResult previewed =
      RunProgram(BALVORE_INSPECT, {"preview", "--json", "--show-secrets"}, dir);
  EXPECT_EQ(TreeDifferences(before, ReadFileTree(dir)), "");
  const Json preview = Json::parse(previewed.output);

  const ProgramResult real = RunProgram(BALVORE_PROGRAM, {kSettingsFile}, dir);
  const FileTree after = ReadFileTree(dir);
  EXPECT_EQ(preview["exit_code"], real.exit_code);
  EXPECT_EQ(preview["screen"].get<std::vector<std::string>>(),
            PrintedRows(real.output));
  EXPECT_EQ(previewed.exit_code,
            real.exit_code == 0 && preview["warnings"].empty() ? 0 : 1);

  std::vector<std::pair<std::string, std::string>> files;
  for (const Json& file : preview["files"]) {
    files.emplace_back(file["name"].get<std::string>(),
                       file["action"].get<std::string>());
  }
  std::sort(files.begin(), files.end());
  const auto changes = TreeChanges(before, after);
  EXPECT_EQ(files, changes);

  // backup-replaced names exactly the .BAK files the run changed.
  std::vector<std::string> replaced;
  for (const auto& [name, action] : changes) {
    if (name.ends_with(".BAK") && action != "create") replaced.push_back(name);
  }
  std::vector<std::string> warned;
  for (const Json& warning : preview["warnings"]) {
    if (warning["code"] != "backup-replaced") continue;
    const std::string message = warning["message"].get<std::string>();
    const size_t start = message.find("the existing ") + 13;
    warned.push_back(message.substr(start, message.find(':', start) - start));
  }
  std::sort(warned.begin(), warned.end());
  EXPECT_EQ(warned, replaced);

  // Every whole record of IMAIL.AR has its fate, also when the run ends early:
  // the run reached every area when it ended well or its area import showed
  // one (these installations end no run part-way through IMAIL.AR), else
  // none.
  const Json& totals = preview["totals"];
  const auto ar = before.find(imail_ar);
  const size_t areas = ar == before.end() ? 0 : ar->second.size() / 2228;
  EXPECT_EQ(preview["areas"].size(), areas);
  EXPECT_EQ(totals["read"], areas);
  const bool reached = real.exit_code == 0 ||
                       real.output.find("Curr. Area: ") != std::string::npos;
  EXPECT_EQ(totals["not_reached"], reached ? 0 : areas);
  EXPECT_EQ(preview["reached_areas"], reached);
  EXPECT_EQ(preview["end"]["exit_code"], real.exit_code);
  // A run that ends before the area import carries nothing over.
  if (!reached) {
    EXPECT_EQ(totals["kept"], 0);
  }
  EXPECT_EQ(totals["written"].get<size_t>() + totals["left_out"].get<size_t>() +
                totals["not_reached"].get<size_t>(),
            areas);
  for (const Json& area : preview["areas"]) {
    EXPECT_EQ(area["fate"] == "not reached", !reached) << area.dump();
  }
  if (real.exit_code != 0) return;

  // The records of the MAREAS.DAT the run wrote.
  const Bytes& mareas = after.at(mareas_dat);
  ASSERT_EQ(mareas.size(),
            (totals["kept"].get<size_t>() + totals["written"].get<size_t>()) *
                kRecordSize);
  for (const Json& kept : preview["kept"]) {
    const size_t index = kept["record"].get<size_t>() - 1;
    EXPECT_EQ(kept["name"], RecordName(before.at(mareas_dat), index));
    EXPECT_EQ(RecordName(mareas, index),
              RecordName(before.at(mareas_dat), index));
  }
  for (const Json& area : preview["areas"]) {
    if (area["fate"] != "written") {
      EXPECT_EQ(area.count("record"), 0u);
      continue;
    }
    EXPECT_EQ(RecordName(mareas, area["record"].get<size_t>() - 1),
              area["name"])
        << area.dump();
  }
  ExpectFieldsAsWritten(preview, dir / mareas_dat);
}

class PreviewTest : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewTest, PredictsTheRealRun) {
  const PreviewCase& c = GetParam();
  Installation installation;
  WriteStandardInstallation(installation, c.extra_lines);
  c.arrange(installation);
  ExpectPreviewOfTheRun(installation.path(), kImailArFile, kMareasDat);
}

TEST(PreviewSampleTest, PredictsTheRunOnTheSample) {
  ScratchDir dir;
  ASSERT_EQ(RunProgram(BALVORE_MAKE_SAMPLE, {dir.path().string()}, dir.path())
                .exit_code,
            0);
  ExpectPreviewOfTheRun(dir.path(), "imail/IMAIL.AR",
                        "concord/msgs/MAREAS.DAT");
}

INSTANTIATE_TEST_SUITE_P(Installations, PreviewTest,
                         ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PreviewCase>& info) {
                           return info.param.name;
                         });

// The traps of a group-0 PASSWORD that every echo and net area inherits,
// limits past their fields, values taken from IMAIL, and several blocks:
// each field names the IMAIL field or the line (and its block) it came
// from, and every field is what the real run then writes.
constexpr const char* kTrapLines[] = {
    "IMAILPATH imail",              // 1
    "MAREAPATH concord\\msgs",      // 2
    "CONFIGPATH concord",           // 3
    "EXCLUDEAREA Bad.Area",         // 4
    "EXCLUDEGROUP 9",               // 5
    ":BEGINGROUP 0",                // 6
    "PASSWORD \"secret\"",          // 7
    "ACTIVE YES",                   // 8
    "READSEC -1 5 250 XX------ O",  // 9
    ":END",                         // 10
    ":BEGINGROUP 1",                // 11
    "MAXMSGS 70000",                // 12
    "DAYSRCVD 300",                 // 13
    "AKA 300",                      // 14
    "DAYSOLD -1",                   // 15
    "GROUP -1",                     // 16
    ":END",                         // 17
    ":BEGINGROUP 2",                // 18
    "status private FOLLOW YES",    // 19
    "ORIGIN \"-1\"",                // 20
    ":END",                         // 21
};

std::string TrapSettings(const std::vector<std::string>& switches) {
  std::string text;
  for (const char* line : kTrapLines) {
    text += std::string(line) + "\r\n";
    if (std::string(line).starts_with("EXCLUDEGROUP")) {
      for (const std::string& on : switches) text += on + "\r\n";
    }
  }
  return text;
}

// A field's value as text and where it came from, in a few words:
// "imail area_name", "block 7 at 6", "imail area_day_limit 15 at 11".
std::string FieldSummary(const Json& field) {
  std::string text = field["text"].get<std::string>() + " <-";
  for (const Json& part : field["from"]) {
    text += " ";
    if (part.contains("part")) text += part["part"].get<std::string>() + ":";
    text += part["from"].get<std::string>();
    if (part.contains("field")) text += " " + part["field"].get<std::string>();
    if (part.contains("line")) {
      text += " " + std::to_string(part["line"].get<int>()) + " at " +
              std::to_string(part["block_line"].get<int>());
    }
  }
  return text;
}

TEST(PreviewFieldsTest, EachFieldSaysWhereItCameFrom) {
  Installation installation;
  WriteStandardInstallation(installation, {});
  installation.Write(kSettingsFile, TrapSettings({}));
  const std::filesystem::path& dir = installation.path();
  const Json preview = Json::parse(
      RunProgram(BALVORE_INSPECT, {"preview", "--json", "--show-secrets"}, dir)
          .output);
  const std::map<std::string, std::vector<std::pair<std::string, std::string>>> expected = {
      {"LOCAL.CHAT",
       {{"name", "LOCAL.CHAT <- imail area_name"},
        {"password", "secret <- block 7 at 6"},
        {"read_security",
         "level 10, numbers 5 2, X 1-2, O 9 <- block 9 at 6 level:imail area_read_level"},
        {"write_security", "level 0, numbers 0 0, X none, O none <- unset"},
        {"attribute_flags",
         "ACTIVE <- ACTIVE:block 8 at 6 DELETE:unset TAGLINE:unset ATTACHES:unset "
         "SELECT:unset CTRLCHAR:unset DEFAULT:unset FORCE:unset FOLLOW:unset "
         "RECEIPT:unset"},
        {"board_number", "0 <- fixed"}}},
      {"NET.MAIL",
       {{"password", "secret <- block 7 at 6"},
        {"status", "PRIVATE <- block 19 at 18"},
        {"origin", "not used <- imail area_origin 20 at 18"},
        {"max_messages", "0 <- unset"},
        {"area_kind", "net <- imail area_attributes"}}},
      {"SHARED.ECHO.AREA",
       {{"password", "secret <- block 7 at 6"},
        {"path", "msgs\\shared <- imail_cf shared_base_path"},
        {"board_number", "17 <- imail area_board"},
        {"max_messages", "4464 <- block 12 at 11"},
        {"days_received", "44 <- block 13 at 11"},
        {"aka_number", "44 <- block 14 at 11"},
        {"days_old", "0 <- imail area_day_limit 15 at 11"},
        {"group_text", "001 <- imail area_group 16 at 11"},
        {"read_security",
         "level 30, numbers 5 2, X 1-2, O 9 <- block 9 at 6 level:imail area_read_level"}}},
  };
  size_t seen = 0;
  for (const Json& area : preview["areas"]) {
    const auto fields = expected.find(area["name"].get<std::string>());
    if (fields == expected.end()) continue;
    ++seen;
    SCOPED_TRACE(fields->first);
    for (const auto& [key, summary] : fields->second) {
      EXPECT_EQ(FieldSummary(area["fields"][key]), summary) << key;
    }
  }
  EXPECT_EQ(seen, expected.size());
  // Every field also as the run writes it; in the Gamma 2 layout and with
  // USEDESCRIPTION, behind a carried-over record, too.
  ExpectPreviewOfTheRun(dir, kImailArFile, kMareasDat);
}

TEST(PreviewFieldsTest, OtherLayoutAndNamesFromTheDescription) {
  Installation installation;
  WriteStandardInstallation(installation, {}, AreaLayout::kGamma2);
  installation.Write(
      kSettingsFile,
      TrapSettings({"CREATEGAMMA2", "USEDESCRIPTION", "KEEPAREA 1"}));
  const std::filesystem::path& dir = installation.path();
  const Json preview = Json::parse(
      RunProgram(BALVORE_INSPECT, {"preview", "--json", "--show-secrets"}, dir)
          .output);
  for (const Json& area : preview["areas"]) {
    if (area["name"] != "NET.MAIL") continue;
    EXPECT_EQ(FieldSummary(area["fields"]["name"]),
              "Netmail <- imail area_description");
    EXPECT_EQ(FieldSummary(area["fields"]["short_name"]),
              "NET.MAIL <- imail area_name");
    EXPECT_EQ(area["record"], 3);
  }
  ASSERT_EQ(RunProgram(BALVORE_PROGRAM, {kSettingsFile}, dir).exit_code, 0);
  ExpectFieldsAsWritten(preview, dir / kMareasDat);
}

// The blanks of each run in a text squeezed to one, so that rows of a table
// compare whatever its column widths.
std::string Squeezed(const std::string& text) {
  std::string squeezed;
  for (const char ch : text) {
    if (ch != ' ' || squeezed.empty() || squeezed.back() != ' ') squeezed += ch;
  }
  return squeezed;
}

// --area shows the areas of one name alone, and says so when there is none;
// a password is masked in every format unless --show-secrets.
TEST(PreviewFieldsTest, OneAreaWholeAndPasswordsMasked) {
  Installation installation;
  WriteStandardInstallation(installation, {});
  installation.Write(kSettingsFile, TrapSettings({}));
  const std::filesystem::path& dir = installation.path();
  const auto preview = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "preview");
    return RunProgram(BALVORE_INSPECT, arguments, dir);
  };

  const ProgramResult one = preview({"--area", "NET.MAIL"});
  const std::string text = Squeezed(one.output);
  EXPECT_NE(text.find("\n2 NET.MAIL 2 net 4 written as record 2\n"),
            std::string::npos)
      << one.output;
  EXPECT_NE(text.find("\nRecord 2: NET.MAIL (IMAIL area 2)\n"),
            std::string::npos);
  EXPECT_NE(text.find("\nPassword ****** line 7 (block at 6)\n"),
            std::string::npos);
  EXPECT_NE(
      text.find("\nOrigin not used IMAIL AreaOrigin (line 20, block at 18)\n"),
      std::string::npos);
  EXPECT_EQ(text.find("LOCAL.CHAT"), std::string::npos);
  EXPECT_EQ(text.find("Screen"), std::string::npos);

  const ProgramResult none = preview({"--area", "net.mail"});
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_NE(none.output.find("\nNo IMAIL area is named \"net.mail\".\n"),
            std::string::npos)
      << none.output;
  const Json none_json =
      Json::parse(preview({"--area", "net.mail", "--json"}).output);
  EXPECT_EQ(none_json["area"], "net.mail");
  EXPECT_TRUE(none_json["areas"].empty());

  for (const std::vector<std::string>& format : {std::vector<std::string>{},
                                                 {"--json"},
                                                 {"--csv"},
                                                 {"--area", "LOCAL.CHAT"}}) {
    SCOPED_TRACE(format.empty() ? "text" : format[0]);
    const std::string masked = preview(format).output;
    EXPECT_EQ(masked.find("secret"), std::string::npos);
    EXPECT_NE(masked.find("******"), std::string::npos);
    std::vector<std::string> shown = format;
    shown.push_back("--show-secrets");
    EXPECT_NE(preview(shown).output.find("secret"), std::string::npos);
  }

  // CSV: one row per area, the area's fate, then each field and its source.
  const auto rows =
      inspect::ParseCsv(preview({"--csv", "--area", "NET.MAIL"}).output);
  ASSERT_EQ(rows.size(), 2u);
  std::map<std::string, std::string> row;
  for (size_t i = 0; i < rows[0].size(); ++i) row[rows[0][i]] = rows[1].at(i);
  EXPECT_EQ(row["fate"], "written");
  EXPECT_EQ(row["record"], "2");
  EXPECT_EQ(row["password"], "******");
  EXPECT_EQ(row["password_from"], "line 7 (block at 6)");
  EXPECT_EQ(row["attribute_flags"], "ACTIVE FOLLOW");
  EXPECT_EQ(row["attribute_flags_from"],
            "ACTIVE line 8 (block at 6), FOLLOW line 19 (block at 18)");
}

#if !defined(_WIN32) && !defined(BALVORE_PROGRAM_UNDER_WINE)
// A symbolic link, FIFO or socket at MAREAS.TMP or CONFIG.TMP: the run
// removes it and creates its file (a read-only FIFO it refuses with 5), and
// the preview predicts just that.
TEST(PreviewEntriesInTheWayTest, ARunRemovesWhatStandsAtATemporaryName) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& dir)> plant;
    int exit_code;
  };
  const auto fifo = [](const std::filesystem::path& path, mode_t mode) {
    ASSERT_EQ(mkfifo(path.c_str(), mode), 0) << path;
  };
  const Case cases[] = {
      {"FifoAndLink",
       [&](const std::filesystem::path& dir) {
         fifo(dir / kMareasTmp, 0644);
         std::filesystem::create_symlink("../imail/IMAIL.CF", dir / kConfigTmp);
       },
       0},
      {"SocketAndDanglingLink",
       [&](const std::filesystem::path& dir) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string path = (dir / kMareasTmp).string();
         ASSERT_LT(path.size(), sizeof(address.sun_path));
         std::copy(path.begin(), path.end(), address.sun_path);
         ASSERT_EQ(
             bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)),
             0);
         close(fd);
         std::filesystem::create_symlink("NOWHERE", dir / kConfigTmp);
       },
       0},
      {"ReadOnlyFifo",
       [&](const std::filesystem::path& dir) { fifo(dir / kConfigTmp, 0444); },
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation installation;
    WriteStandardInstallation(installation, {"IMPORTAKA"});
    const std::filesystem::path& dir = installation.path();
    c.plant(dir);
    const FileTree before = ReadFileTree(dir);

    const Json preview = Json::parse(
        RunProgram(BALVORE_INSPECT, {"preview", "--json"}, dir).output);
    const ProgramResult real =
        RunProgram(BALVORE_PROGRAM, {kSettingsFile}, dir);
    EXPECT_EQ(real.exit_code, c.exit_code);
    EXPECT_EQ(preview["exit_code"], real.exit_code);
    EXPECT_EQ(preview["screen"].get<std::vector<std::string>>(),
              PrintedRows(real.output));
    if (real.exit_code != 0) continue;
    for (const char* name : {kMareasTmp, kConfigTmp}) {
      EXPECT_FALSE(
          std::filesystem::exists(std::filesystem::symlink_status(dir / name)))
          << name;
    }
    EXPECT_EQ(ReadFileTree(dir).at(kImailCfFile), before.at(kImailCfFile));
    std::vector<std::string> deleted;
    for (const Json& file : preview["files"]) {
      if (file["action"] == "delete") deleted.push_back(file["name"]);
    }
    EXPECT_EQ(deleted, (std::vector<std::string>{"concord\\CONFIG.TMP",
                                                 "concord\\msgs\\MAREAS.TMP"}));
  }
}
#endif

// A preview holds no lock while it works: a real run at that moment ends as
// it would without the preview. Here the preview's run has just been made
// and its files are still open, as while it prints.
TEST(PreviewLockTest, ARunWhileAPreviewWorksIsNotRefused) {
  Installation installation;
  WriteStandardInstallation(installation, {"IMPORTAKA"});
  inspect::InspectionFiles files(kSettingsFile, installation.path().string());
  Console console;
  const std::vector<std::string> arguments = {kSettingsFile};
  ASSERT_EQ(balvore::Run(arguments, console, files.overlay()), 0);
  EXPECT_EQ(RunBalvore(installation, {kSettingsFile}).exit_code, 0);
  EXPECT_TRUE(files.overlay().Busy().empty());
}

// While another run holds the lock, the preview predicts its run-time error
// 32, as the real run gives it, and says which directory is busy.
TEST(PreviewLockTest, APreviewWhileARunHoldsTheLockSaysSo) {
  Installation installation;
  WriteStandardInstallation(installation, {});
  const std::filesystem::path& dir = installation.path();
  const FileTree before = ReadFileTree(dir);
  HostFileSystem other_run(dir.string());
  ASSERT_FALSE(other_run.LockDirectory("concord\\msgs\\MAREAS.DAT"));

  const ProgramResult json =
      RunProgram(BALVORE_INSPECT, {"preview", "--json"}, dir);
  EXPECT_EQ(json.exit_code, 1);
  const Json preview = Json::parse(json.output);
  EXPECT_EQ(preview["exit_code"], 32);
  EXPECT_EQ(preview["busy"], Json::array({"concord\\msgs\\"}));
  const ProgramResult text = RunProgram(BALVORE_INSPECT, {"preview"}, dir);
  EXPECT_NE(
      text.output.find("balvore would end with run-time error 32 (in use "
                       "by another program)\n"
                       "  Another run of balvore is busy in concord\\msgs\\ "
                       "(it holds the lock):\n"),
      std::string::npos)
      << text.output;
  EXPECT_EQ(RunBalvore(installation, {kSettingsFile}).exit_code, 32);
  EXPECT_EQ(TreeDifferences(before, ReadFileTree(dir)), "");
}

// The reasons are the filters in the converter's order; a run that ends
// before its area import (here at the revision gate) reaches no area, and
// each is listed with the filter that would have held.
TEST(PreviewReasonsTest, EachLeftOutAreaNamesTheFirstFilterThatHolds) {
  struct Case {
    uint8_t revision;
    std::vector<std::string> fates;
    std::string table_row;  // one row of the text table, its blanks squeezed
    std::string totals;     // or what stands in their place
  };
  const Case cases[] = {
      {5,
       {"LOCAL.CHAT local NOECHO", "NET.MAIL net NOECHO",
        "Bad.Area echo EXCLUDEAREA", "SHARED.ECHO.AREA echo EXCLUDEGROUP",
        "GROUP9.ECHO echo EXCLUDEGROUP", "OLD.BASE echo NOECHO"},
       "2 NET.MAIL 2 net 4 left out: NOECHO",
       "6 read, 0 carried over, 0 written, 6 left out\n"},
      {4,
       {"LOCAL.CHAT local not reached NOECHO",
        "NET.MAIL net not reached NOECHO",
        "Bad.Area echo not reached EXCLUDEAREA",
        "SHARED.ECHO.AREA echo not reached EXCLUDEGROUP",
        "GROUP9.ECHO echo not reached EXCLUDEGROUP",
        "OLD.BASE echo not reached NOECHO"},
       "2 NET.MAIL 2 net 4 not reached; NOECHO would hold",
       // A run that ends before the first area counts nothing.
       "  The run would end before it reaches an area of IMAIL.AR: it carries "
       "no record\n  over and converts none.\n  What the filters would decide:\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.revision);
    Installation installation;
    WriteStandardInstallation(installation, {"NOECHO", "EXCLUDEGROUP 1"});
    WriteRevision(installation, c.revision);
    const Json preview = Json::parse(
        RunProgram(BALVORE_INSPECT, {"preview", "--json"}, installation.path())
            .output);
    std::vector<std::string> fates;
    for (const Json& area : preview["areas"]) {
      const std::string filter =
          area["fate"] == "not reached"
              ? "not reached " + area["filter"].get<std::string>()
              : area["reason"].get<std::string>();
      fates.push_back(area["name"].get<std::string>() + " " +
                      area["kind"].get<std::string>() + " " + filter);
    }
    EXPECT_EQ(fates, c.fates) << preview["areas"].dump(2);

    std::string text =
        RunProgram(BALVORE_INSPECT, {"preview"}, installation.path()).output;
    std::string squeezed;
    for (const char ch : text) {
      if (ch != ' ' || (!squeezed.empty() && squeezed.back() != ' ' &&
                        squeezed.back() != '\n')) {
        squeezed += ch;
      }
    }
    EXPECT_NE(squeezed.find("\n" + c.table_row + "\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find(c.totals), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace balvore::test
