#include "inspect/list_command.h"

#include <gtest/gtest.h>

#include "e2e/concord_area_bytes.h"
#include "inspect/inspect_error.h"
#include "inspect/inspect_test_support.h"
#include "support/config_dat_writer.h"
#include "support/imail_ar_writer.h"
#include "support/imail_cf_writer.h"
#include "support/scratch_dir.h"

namespace balvore::inspect {
namespace {

using test::Bytes;

class ListTest : public ::testing::Test {
 protected:
  std::string Put(const std::string& name, const Bytes& bytes) {
    dir_.Write(name, bytes);
    return (dir_ / name).string();
  }

  test::ScratchDir dir_;
};

TEST_F(ListTest, JsonHoldsEveryFileWithItsRecords) {
  const std::string ar = Put("imail/imail.ar",
                             test::ImailArFile({{.name = "ONE", .group = 3},
                                                {.name = "TWO", .attributes = 0xA0}}));
  const std::string cf = Put("imail/IMAIL.CF", test::ImailCfFile({}));
  const InspectResult result = RunInspect({"list", ar, cf, "--json"});
  ASSERT_EQ(result.exit_code, kExitClean) << result.err;
  const Json document = result.JsonOut();
  ASSERT_EQ(document["files"].size(), 2u);
  const Json& areas = document["files"][0];
  EXPECT_EQ(areas["file"], ar);
  EXPECT_EQ(areas["kind"], "imail-ar");
  EXPECT_EQ(areas["areas"][0]["AreaGroup"], 3);
  EXPECT_EQ(areas["areas"][1]["AreaName"], "TWO");
  EXPECT_EQ(areas["areas"][1]["Kind"], "net");
  EXPECT_EQ(document["files"][1]["kind"], "imail-cf");
  EXPECT_EQ(document["files"][1]["addresses"], Json::array());
}

TEST_F(ListTest, CsvHasOneRowPerRecordAndQuotesWhatNeedsIt) {
  test::ConcordArea first;
  first.name = "A, \"quoted\" name";
  test::ConcordArea second;
  second.name = "PLAIN";
  second.days_old = 60;
  Bytes file = test::ConcordAreaBytes(first, 344);
  const Bytes more = test::ConcordAreaBytes(second, 344);
  file.insert(file.end(), more.begin(), more.end());
  const std::string dat = Put("MAREAS.DAT", file);
  const std::string bak = Put("MAREAS.BAK", more);

  const InspectResult result = RunInspect({"list", "--csv", dat, bak});
  ASSERT_EQ(result.exit_code, kExitClean) << result.err;
  const auto rows = ParseCsv(result.out);
  ASSERT_EQ(rows.size(), 4u);
  const auto& header = rows[0];
  ASSERT_EQ(header[0], "File");
  const auto column = [&header](std::string_view name) {
    return static_cast<size_t>(std::find(header.begin(), header.end(), name) -
                               header.begin());
  };
  for (const auto& row : rows) ASSERT_EQ(row.size(), header.size());
  EXPECT_EQ(rows[1][column("Name")], "A, \"quoted\" name");
  EXPECT_EQ(rows[2][column("DaysOld")], "60");
  EXPECT_EQ(rows[3][column("File")], bak);
  EXPECT_EQ(rows[3][column("Record")], "1");
}

TEST_F(ListTest, TheTableShowsTheSummaryAndEachRecord) {
  test::ConfigDat dat;
  dat.akas = {{"Home", {2, 280, 5555, 0}}};
  const std::string config = Put("CONFIG.DAT", test::ConfigDatFile(dat));
  const InspectResult result = RunInspect({"list", config});
  ASSERT_EQ(result.exit_code, kExitClean) << result.err;
  EXPECT_NE(result.out.find("  KnownLayout          yes\n"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("Number  AkaName  Address       Zone  Net  Node  Point\n"
                            "1       Home     2:280/5555.0  2     280  5555  0\n"),
            std::string::npos)
      << result.out;
}

TEST_F(ListTest, ExitCodesOfUsageAndFileErrors) {
  const std::string unknown = Put("AREAS.DAT", Bytes(344));
  const std::string mareas = Put("MAREAS.DAT", Bytes(344));
  const std::string config = Put("CONFIG.DAT", Bytes(10));
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
  };
  const Case cases[] = {
      {{"list", unknown}, kExitUsage},                       // kind unknown
      {{"list", "--type", "mareas", unknown}, kExitClean},   // told the kind
      {{"list", "--type", "areas", unknown}, kExitUsage},    // no such kind
      {{"list", "--json", "--csv", mareas}, kExitUsage},
      {{"list", "--csv", mareas, config}, kExitUsage},       // two kinds
      {{"list"}, kExitUsage},
      {{"list", (dir_ / "MAREAS.BAK").string()}, kExitBadFile},  // missing
      {{"list", dir_.path().string(), "--type", "mareas"}, kExitBadFile},
      {{"list", config}, kExitBadFile},                      // too short
      {{"list", "--help"}, kExitClean},
      {{"--version"}, kExitClean},
      {{}, kExitUsage},
  };
  for (const Case& c : cases) {
    const InspectResult result = RunInspect(c.arguments);
    std::string shown;
    for (const std::string& argument : c.arguments) shown += argument + " ";
    EXPECT_EQ(result.exit_code, c.exit_code) << shown << result.err;
    // A failure is told on standard error, never on standard output.
    if (c.exit_code != kExitClean) {
      EXPECT_EQ(result.out, "") << shown;
      EXPECT_NE(result.err, "") << shown;
    }
  }
}

}  // namespace
}  // namespace balvore::inspect
