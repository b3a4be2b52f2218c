// verify against real runs: a plan that preview --json made before the run
// agrees with what the run wrote; a hand-edited MAREAS.DAT or CONFIG.DAT is
// named record by record and field by field; a plan made on other files,
// or before no run, is told as such.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "concord/aka_records.h"
#include "e2e/standard_installation.h"
#include "inspect/text_output.h"
#include "support/file_tree.h"
#include "support/scratch_dir.h"

namespace balvore::test {
namespace {

namespace fs = std::filesystem;

constexpr size_t kRecordSize = 344;
constexpr size_t kDaysOld = 263;  // a 16-bit field of a MAREAS record
constexpr size_t kName = 89;      // CountedText<60>

// The plan of the installation in `dir`, written as a file beside it.
fs::path MakePlan(const fs::path& dir, const ScratchDir& scratch) {
  const ProgramResult preview =
      RunProgram(BALVORE_INSPECT, {"preview", "--json"}, dir);
  EXPECT_EQ(preview.errors, "");
  const fs::path plan = scratch.path() / "plan.json";
  std::ofstream(plan, std::ios::binary) << preview.output;
  return plan;
}

ProgramResult Verify(const fs::path& dir, const fs::path& plan) {
  return RunProgram(BALVORE_INSPECT, {"verify", plan.string()}, dir);
}

void Rewrite(const fs::path& file, const std::function<void(Bytes&)>& edit) {
  FileTree tree = ReadFileTree(file.parent_path());
  Bytes bytes = tree.at(file.filename().string());
  edit(bytes);
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The plan holds after the run on each installation: with and without the
// address import, carried-over records, NOBACKUPS (nothing kept to compare
// the old file with), and a plan made before a second run with other
// settings (the .BAK then holds the first run's file).
TEST(VerifyTest, APlanAgreesWithTheRunMadeAfterIt) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::function<void(Installation&)> arrange = [](Installation&) {};
  };
  const Case cases[] = {
      {"Plain", {}},
      {"ImportAkaKeepArea", {"IMPORTAKA", "KEEPAREA 2"}},
      {"NoBackups", {"IMPORTAKA", "NOBACKUPS"}},
      {"CreateGamma2", {"CREATEGAMMA2", "KEEPAREA 1"}},
      {"SecondRunOfOtherSettings",
       {"IMPORTAKA", "NOECHO"},
       [](Installation& i) {
         i.Write(kSettingsFile, SettingsText({"IMPORTAKA"}));
         ASSERT_EQ(RunBalvore(i, {kSettingsFile}).exit_code, 0);
         i.Write(kSettingsFile, SettingsText({"IMPORTAKA", "NOECHO"}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation installation;
    WriteStandardInstallation(installation, c.lines);
    c.arrange(installation);
    ScratchDir scratch;
    const fs::path plan = MakePlan(installation.path(), scratch);
    ASSERT_EQ(RunBalvore(installation, {kSettingsFile}).exit_code, 0);
    const ProgramResult verified = Verify(installation.path(), plan);
    EXPECT_EQ(verified.exit_code, 0) << verified.output << verified.errors;
    EXPECT_NE(
        verified.output.find("All agree: the run did what the plan said."),
        std::string::npos)
        << verified.output;
  }
}

TEST(VerifyTest, APlanOfTheSampleAgreesWithItsRun) {
  ScratchDir dir;
  ASSERT_EQ(RunProgram(BALVORE_MAKE_SAMPLE, {dir.path().string()}, dir.path())
                .exit_code,
            0);
  ScratchDir scratch;
  const fs::path plan = MakePlan(dir.path(), scratch);
  ASSERT_EQ(RunProgram(BALVORE_PROGRAM, {"BALVORE.CFG"}, dir.path()).exit_code,
            0);
  const ProgramResult verified = Verify(dir.path(), plan);
  EXPECT_EQ(verified.exit_code, 0) << verified.output;
  EXPECT_NE(verified.output.find(
                "concord\\msgs\\MAREAS.DAT: 10 records as planned, 2 "
                "carried over and 8 written, byte for byte\n"),
            std::string::npos)
      << verified.output;
}

// JSON leaves the order of an object's members open: a plan rewritten with
// them in another order (sorted, as a JSON tool may write it) and on one
// line is read as the plan it is.
TEST(VerifyTest, ReadsAPlanWhoseMembersStandInAnyOrder) {
  Installation installation;
  WriteStandardInstallation(installation, {"IMPORTAKA", "KEEPAREA 1"});
  ScratchDir scratch;
  const fs::path plan = MakePlan(installation.path(), scratch);
  ASSERT_EQ(RunBalvore(installation, {kSettingsFile}).exit_code, 0);
  // nlohmann::json keeps members sorted by name: "records" comes before
  // "role" and "size", "bytes" first in a record.
  const nlohmann::json sorted = nlohmann::json::parse(std::ifstream(plan));
  const fs::path rewritten = scratch.path() / "sorted.json";
  std::ofstream(rewritten, std::ios::binary) << sorted.dump();
  const ProgramResult as_made = Verify(installation.path(), plan);
  const ProgramResult verified = Verify(installation.path(), rewritten);
  EXPECT_EQ(verified.exit_code, 0) << verified.output << verified.errors;
  EXPECT_EQ(verified.output, as_made.output);
  EXPECT_NE(verified.output.find("records as planned"), std::string::npos);
}

uint16_t Get16At(const Bytes& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// The name of a MAREAS record from its character `from` on, as verify
// shows it (a length past 60 reads 60).
std::string NameOf(const Bytes& mareas, size_t record, size_t from = 0) {
  const uint8_t* name = &mareas[record * kRecordSize + kName];
  const size_t length = std::min<size_t>(name[0], 60);
  return inspect::Utf8(std::string(
      reinterpret_cast<const char*>(name + 1 + from), length - from));
}

// Where the first address record's address stands in CONFIG.DAT.
size_t FirstAddress(const Bytes& config) {
  using Layout = ConcordConfigLayout;
  return Layout::AkaArrayStart(config[Layout::kLeadingArrayCount]) +
         ConcordAkaRecord::kAkaAddress.offset;
}

std::string AddressAt(const Bytes& config, size_t at) {
  return std::to_string(Get16At(config, at)) + ":" +
         std::to_string(Get16At(config, at + 2)) + "/" +
         std::to_string(Get16At(config, at + 4)) + "." +
         std::to_string(Get16At(config, at + 6));
}

// Each change of the files after the run is one difference, named: the
// record, where it came from, the field, planned and found. The run keeps
// one record and writes three (IMAIL areas 1, 2 and 4).
TEST(VerifyTest, NamesEachDifferenceInAHandEditedFile) {
  struct Case {
    const char* name;
    const char* file;
    std::function<void(Bytes&)> edit;
    // The differences, from the files as the run left them.
    std::function<std::vector<std::string>(const FileTree& run)> differences;
  };
  const Case cases[] = {
      {"DaysOldOfAWrittenArea", kMareasDat,
       [](Bytes& b) {
         b[kRecordSize + kDaysOld] = 0xe1, b[kRecordSize + kDaysOld + 1] = 0x10;
       },
       [](const FileTree& run) {
         return std::vector<std::string>{
             "concord\\msgs\\MAREAS.DAT record 2 (IMAIL area 1, \"LOCAL.CHAT\"): DaysOld "
             "planned " +
             std::to_string(
                 Get16At(run.at(kMareasDat), kRecordSize + kDaysOld)) +
             ", found 4321"};
       }},
      {"NameOfAKeptRecord", kMareasDat, [](Bytes& b) { b[kName + 1] = 'X'; },
       [](const FileTree& run) {
         const std::string kept = NameOf(run.at(kMareasDat), 0);
         return std::vector<std::string>{
             "concord\\msgs\\MAREAS.DAT record 1 (carried over from record 1 of the old "
             "file, \"" +
             kept + "\"): Name planned \"" + kept + "\", found \"X" +
             NameOf(run.at(kMareasDat), 0, 1) + "\""};
       }},
      {"LastRecordGone", kMareasDat,
       [](Bytes& b) { b.resize(b.size() - kRecordSize); },
       [](const FileTree&) {
         return std::vector<std::string>{
             "concord\\msgs\\MAREAS.DAT record 4 (IMAIL area 4, \"SHARED.ECHO.AREA\"): "
             "planned, not in the file"};
       }},
      {"ARecordMoreAndABrokenOne", kMareasDat,
       [](Bytes& b) {
         b.insert(b.end(), b.begin(), b.begin() + kRecordSize);
         b.push_back(0);
       },
       [](const FileTree& run) {
         return std::vector<std::string>{
             "concord\\msgs\\MAREAS.DAT record 5 (\"" +
                 NameOf(run.at(kMareasDat), 0) +
                 "\"): in the file, not planned",
             "concord\\msgs\\MAREAS.DAT ends with 1 bytes that are no whole 344-byte record"};
       }},
      {"ZoneOfAnImportedAddress", kConfigDat,
       [](Bytes& b) { b[FirstAddress(b)] += 1; },
       [](const FileTree& run) {
         const Bytes& config = run.at(kConfigDat);
         const size_t at = FirstAddress(config);
         Bytes edited = config;
         edited[at] += 1;
         return std::vector<std::string>{
             "concord\\CONFIG.DAT: address 1: Address planned \"" +
                 AddressAt(config, at) + "\", found \"" +
                 AddressAt(edited, at) + "\"",
             "concord\\CONFIG.DAT: address 1: Zone planned " +
                 std::to_string(Get16At(config, at)) + ", found " +
                 std::to_string(Get16At(edited, at))};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation installation;
    WriteStandardInstallation(installation, {"IMPORTAKA", "KEEPAREA 1"});
    ScratchDir scratch;
    const fs::path plan = MakePlan(installation.path(), scratch);
    ASSERT_EQ(RunBalvore(installation, {kSettingsFile}).exit_code, 0);
    const FileTree run = ReadFileTree(installation.path());
    Rewrite(installation.path() / c.file, c.edit);

    const ProgramResult verified = Verify(installation.path(), plan);
    EXPECT_EQ(verified.exit_code, 1);
    const std::vector<std::string> differences = c.differences(run);
    std::string expected = "\nDifferences\n";
    for (const std::string& line : differences) expected += "  " + line + "\n";
    expected += "\n" + std::to_string(differences.size()) +
                (differences.size() == 1 ? " difference" : " differences") +
                " from the plan.\n";
    EXPECT_TRUE(verified.output.ends_with(expected))
        << verified.output << "\nnot ending with\n"
        << expected;
  }
}

// A plan made on other files than the run used, or before no run, is told
// as such: the file that changed, the backup that holds another file, the
// data file that no run has replaced.
TEST(VerifyTest, SaysWhenThePlanWasMadeOnOtherFiles) {
  struct Case {
    const char* name;
    // Between the plan and the run; no run when it returns false.
    std::function<bool(Installation&)> between;
    std::vector<std::string> shows;
  };
  const Case cases[] = {
      {"NoRunYet",
       [](Installation&) { return false; },
       {"concord\\CONFIG.DAT is still the file the plan was made on: no run has "
        "replaced it since (run balvore, then verify)",
        "concord\\msgs\\MAREAS.DAT is still the file the plan was made on"}},
      {"ImailArChanged",
       [](Installation& i) {
         std::vector<sample::ImailArea> areas = StandardAreas();
         areas.pop_back();
         areas.erase(areas.begin());
         i.Write(kImailArFile, sample::ImailArFile(areas));
         return true;
       },
       {"imail\\IMAIL.AR is not the file the plan was made on (planned ",
        "the plan was made on other input files",
        "record 2 (IMAIL area 1, \"LOCAL.CHAT\"): Name planned \"LOCAL.CHAT\", found "
        "\"NET.MAIL\"",
        "record 4 (IMAIL area 4, \"SHARED.ECHO.AREA\"): planned, not in the file"}},
      {"MareasDatEditedBeforeTheRun",
       [](Installation& i) {
         Bytes old = i.File(kMareasDat);
         old[kName + 1] = 'Q';
         i.Write(kMareasDat, old);
         return true;
       },
       {"concord\\msgs\\MAREAS.ORG does not hold the file the plan was made on",
        "concord\\msgs\\MAREAS.BAK does not hold the file the plan was made on",
        "record 1 (carried over from record 1 of the old file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation installation;
    WriteStandardInstallation(installation, {"IMPORTAKA", "KEEPAREA 1"});
    ScratchDir scratch;
    const fs::path plan = MakePlan(installation.path(), scratch);
    if (c.between(installation)) {
      ASSERT_EQ(RunBalvore(installation, {kSettingsFile}).exit_code, 0);
    }
    const ProgramResult verified = Verify(installation.path(), plan);
    EXPECT_EQ(verified.exit_code, 1);
    for (const std::string& text : c.shows) {
      EXPECT_NE(verified.output.find(text), std::string::npos)
          << verified.output << "\nshows no\n"
          << text;
    }
  }
}

// A plan of the installation's MAREAS.DAT (no old file, nothing kept) with
// `record_size` and the items `records`.
std::string MareasPlan(int record_size, const std::string& records) {
  return R"({"schema": 1, "plan": {"exit_code": 0, "inputs": [], "outputs": [{"role": "mareas_dat",
      "name": "concord\\msgs\\MAREAS.DAT", "size": 0, "sha256": "", "kept_as": [],
      "record_size": )" +
         std::to_string(record_size) + R"(, "records": [)" + records + "]}]}}";
}

// Only a plan can be verified: a file that cannot be read or is no plan (or
// a document of another schema) is exit code 3, no plan at all wrong usage;
// a plan of a run that fails has nothing to hold a run to.
TEST(VerifyTest, RefusesWhatIsNoPlanToHoldARunTo) {
  Installation installation;
  WriteStandardInstallation(installation, {});
  ScratchDir scratch;
  const fs::path file = scratch.path() / "plan.json";
  struct Case {
    const char* name;
    std::optional<std::string> contents;  // nothing: no file
    int exit_code;
    const char* says;
  };
  const Case cases[] = {
      {"Missing", std::nullopt, 3,
       "plan.json cannot be read: no such file (DOS error 2)"},
      {"NotJson", "exit code 0\n", 3, "it is not one JSON document"},
      {"NoPlan", "{\"schema\": 1, \"exit_code\": 0}\n", 3,
       "it has no member \"plan\""},
      {"OtherSchema",
       "{\"schema\": 2, \"plan\": {\"exit_code\": 0, \"inputs\": [], \"outputs\": []}}\n",
       3, "it is of schema 2, and this balvore-inspect reads schema 1"},
      {"NoOutputs",
       "{\"schema\": 1, \"plan\": {\"exit_code\": 0, \"inputs\": []}}\n", 3,
       "\"outputs\" is missing or not of its kind"},
      {"PlanOfAFailingRun",
       "{\"schema\": 1, \"plan\": {\"exit_code\": 1, \"inputs\": [], \"outputs\": []}}\n",
       1, "the plan is of a run that would end with exit code 1"},
      {"AMemberTwice",
       R"({"schema": 1, "plan": {"exit_code": 0, "inputs": [], "inputs": []}})",
       3, "an object holds \"inputs\" twice"},
      {"RecordSizeOfNoLayout", MareasPlan(10, R"({"bytes": "00"})"), 3,
       "\"record_size\" is the size of no MAREAS.DAT record"},
      {"RecordNumberNoNumber",
       MareasPlan(344, R"({"record": "1", "bytes": ""})"), 3,
       "\"record\" of record 1 is no whole number"},
      {"RecordNoObject",
       MareasPlan(344, R"({"bytes": ")" + std::string(688, '0') + R"("}, 7)"),
       3, "record 2 is no object"},
      {"RecordOfOtherSize", MareasPlan(344, R"({"bytes": "00"})"), 3,
       "record 1 is no 344-byte record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(file);
    if (c.contents) std::ofstream(file, std::ios::binary) << *c.contents;
    const ProgramResult verified = Verify(installation.path(), file);
    EXPECT_EQ(verified.exit_code, c.exit_code);
    EXPECT_NE((verified.output + verified.errors).find(c.says),
              std::string::npos)
        << verified.output << verified.errors;
  }
  EXPECT_EQ(
      RunProgram(BALVORE_INSPECT, {"verify"}, installation.path()).exit_code,
      2);
}

}  // namespace
}  // namespace balvore::test
