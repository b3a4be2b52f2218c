// Warnings about the MAREAS.DAT a run writes, from check and from preview:
// each names the records and IMAIL areas involved and the line that made
// them so, and both commands give the same ones.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/program_run.h"
#include "e2e/standard_installation.h"
#include "sample/concord_area_writer.h"
#include "sample/imail_ar_writer.h"
#include "sample/imail_cf_writer.h"

namespace balvore::test {
namespace {

using Json = nlohmann::ordered_json;
using sample::ImailArea;

// The line of the first extra line of SettingsText.
constexpr int kExtraLine = 7;

// One warning cut down to what the test compares. The message is matched in full, so a change to
// its wording must be made in kCases too.
struct Expected {
  int line;  // 0: none
  std::string code;
  std::string message;
};

// An empty `old` or `shared_base_path` leaves that file as the standard installation has it.
// `warnings` is compared as a whole list, so its order counts, and a further warning of one of the
// four codes fails the case.
struct ResultCase {
  std::string name;
  std::vector<std::string> extra_lines;
  std::vector<ImailArea> areas;          // after the standard six
  std::vector<sample::ConcordArea> old;  // MAREAS.DAT, when given
  std::string shared_base_path;          // IMAIL.CF's, when given
  std::vector<Expected> warnings;
};

void PrintTo(const ResultCase& c, std::ostream* out) { *out << c.name; }

// Five characters and 75 more, one over the 79 a record keeps, so this is the shortest length that
// gets cut. This and kDescription must stand above kCases, whose messages are built from them
// during start-up in the order of definition.
const std::string kLongPath = "msgs\\" + std::string(75, 'p');  // 80 characters
// Exactly the 60 characters a record keeps of a name: with "1" or "2" added, two descriptions
// differ first at character 61 and become equal once cut.
const std::string kDescription(60, 'd');

// In the first case record 1 is kept and areas 1, 2 and 4 become records 2, 3 and 4. Areas 3, 5
// and 6 become none, so the case's own areas 7 to 11 are records 5 to 9. The second case keeps
// nothing, so area 4 is record 3, and areas 7 and 8 are records 4 and 5. A change to the standard
// areas shifts these numbers.
const ResultCase kCases[] = {
    {"NamesAndBases",
     {"KEEPAREA 1"},
     {{.name = "NET.MAIL", .path = "msgs\\net2", .attributes = 0x84},
      {.name = "LONG.NAME.ECHO.ONE", .path = "msgs\\one", .attributes = 0x84},
      {.name = "LONG.NAME.ECHO.TWO", .path = "MSGS/CHAT/", .attributes = 0x84},
      {.name = "SECOND.SHARED", .group = 1, .attributes = 0x83, .board = 17},
      {.name = "LONG.PATH", .path = kLongPath, .attributes = 0x84}},
     {{.base_type = 1,
       .path = "msgs\\kept",
       .name = "LOCAL.CHAT",
       .short_name = "LOCAL.CHAT"}},
     "",
     {{kExtraLine, "duplicate-name",
       "record 2 (IMAIL area 1) has the name of record 1 (kept from "
       "MAREAS.DAT): \"LOCAL.CHAT\""},
      {0, "duplicate-name",
       "record 5 (IMAIL area 7) has the name of record 3 (IMAIL area 2): "
       "\"NET.MAIL\""},
      {0, "name-cut-equal",
       "record 7 (IMAIL area 9) has the short name of record 6 (IMAIL area 8), "
       "\"LONG.NAME.EC\", once cut to 12 characters: \"LONG.NAME.ECHO.TWO\" and "
       "\"LONG.NAME.ECHO.ONE\" differ only after it"},
      {0, "duplicate-path",
       "record 7 (IMAIL area 9) has the message base of record 2 (IMAIL area "
       "1): path \"MSGS/CHAT/\""},
      {0, "duplicate-path",
       "record 8 (IMAIL area 10) has the message base of record 4 (IMAIL area "
       "4): path \"msgs\\shared\", board 17"},
      {0, "path-cut",
       "record 9 (IMAIL area 11): its path, \"" + kLongPath +
           "\", has 80 characters, and the record keeps the first 79"}}},
    {"DescriptionsAndTheSharedBase",
     {"USEDESCRIPTION"},
     {{.name = "DESC.ONE",
       .description = kDescription + "1",
       .path = "msgs\\d1",
       .attributes = 0x84},
      {.name = "DESC.TWO",
       .description = kDescription + "2",
       .path = "msgs\\d2",
       .attributes = 0x84}},
     {},
     kLongPath,
     {{0, "path-cut",
       "record 3 (IMAIL area 4): the shared base path of IMAIL.CF, \"" +
           kLongPath +
           "\", has 80 characters, and the record keeps the first 79"},
      {kExtraLine, "name-cut-equal",
       "record 5 (IMAIL area 8) has the name of record 4 (IMAIL area 7), \"" +
           kDescription + "\", once cut to 60 characters: \"" + kDescription +
           "2\" and \"" + kDescription + "1\" differ only after it"}}},
};

class ResultWarningsTest : public ::testing::TestWithParam<ResultCase> {};

// The warnings of one of these codes in a check or preview document.
std::vector<Expected> ResultWarningsIn(const Json& document) {
  std::vector<Expected> found;
  for (const Json& warning : document["warnings"]) {
    const std::string code = warning["code"];
    // Warnings of other codes may stand in the same list and are passed over. A new code about the
    // written records has to be added here, or the cases will not see it.
    if (code != "duplicate-name" && code != "name-cut-equal" &&
        code != "duplicate-path" && code != "path-cut") {
      continue;
    }
    // An ASSERT would not compile here, since it returns without a value.
    EXPECT_FALSE(warning["fails_run"].get<bool>());
    // A null line becomes 0, the value Expected uses for no line.
    found.push_back({warning["line"].is_null() ? 0 : warning["line"].get<int>(),
                     code, warning["message"]});
  }
  return found;
}

// EXPECT_EQ on two vectors finds this through the namespace of Expected, so it must stay in that
// namespace.
bool operator==(const Expected& a, const Expected& b) {
  return a.line == b.line && a.code == b.code && a.message == b.message;
}

void PrintTo(const Expected& e, std::ostream* out) {
  *out << "line " << e.line << " " << e.code << ": " << e.message;
}

TEST_P(ResultWarningsTest, CheckAndPreviewNameTheRecordsAndLines) {
  const ResultCase& c = GetParam();
  Installation installation;
  WriteStandardInstallation(installation, c.extra_lines);
  // The standard areas go first, which is why a case's own areas count from 7.
  std::vector<ImailArea> areas = StandardAreas();
  areas.insert(areas.end(), c.areas.begin(), c.areas.end());
  installation.Write(kImailArFile, sample::ImailArFile(areas));
  if (!c.old.empty()) {
    installation.Write(kMareasDat, sample::ConcordAreasFile(c.old, 344));
  }
  if (!c.shared_base_path.empty()) {
    sample::ImailCf cf = StandardImailCf();
    cf.shared_base_path = c.shared_base_path;
    installation.Write(kImailCfFile, sample::ImailCfFile(cf));
  }
  // Both commands look before the real run below, which writes a new MAREAS.DAT and so would
  // change what they read.
  for (const char* command : {"check", "preview"}) {
    SCOPED_TRACE(command);
    const ProgramResult result =
        RunProgram(BALVORE_INSPECT, {command, "--json"}, installation.path());
    // Exit code 1 tells that there are warnings, not that a run would fail: balvore itself ends
    // with 0 on the same files.
    EXPECT_EQ(result.exit_code, 1) << result.errors;
    const Json document = Json::parse(result.output);
    EXPECT_EQ(ResultWarningsIn(document), c.warnings)
        << document["warnings"].dump(2);
  }
  // They do not fail the run, which writes the records as they are.
  EXPECT_EQ(RunBalvore(installation, {kSettingsFile}).exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(Traps, ResultWarningsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ResultCase>& info) {
                           // GoogleTest puts this into the test's name, so it must be unique and
                           // free of spaces and punctuation.
                           return info.param.name;
                         });

}  // namespace
}  // namespace balvore::test
