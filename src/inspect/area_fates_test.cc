// AreaFates: the fates come from the previewed run itself, and a run that
// ends part-way through IMAIL.AR leaves the rest listed as not reached, with
// the filter that would have held.
#include "inspect/area_fates.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "driver/run.h"
#include "e2e/standard_installation.h"
#include "inspect/inspection_files.h"
#include "inspect/settings_check.h"
#include "platform/dos_error.h"
#include "sample/imail_ar_writer.h"
#include "support/faulty_file_system.h"

namespace balvore::test {
namespace {

using inspect::AreaFate;
using inspect::AreaFates;
using sample::ImailArea;
using sample::ImailArFile;

// 600 areas, the standard six a hundred times over (three written, three
// left out by three filters): more than one 1 MiB block of IMAIL.AR (470
// whole records) holds.
constexpr size_t kAreas = 600;
constexpr size_t kInFirstBlock = 470;

class AreaFatesTest : public ::testing::Test {
 protected:
  AreaFatesTest() {
    WriteStandardInstallation(installation_, {});
    std::vector<ImailArea> areas;
    while (areas.size() < kAreas) {
      for (const ImailArea& area : StandardAreas()) areas.push_back(area);
    }
    installation_.Write(kImailArFile, ImailArFile(areas));
  }

  // The fates of a previewed run whose file operation `fail_at` fails with
  // `error` (0: none fails), the areas not reached added; `log` receives the
  // run's file operations.
  std::vector<AreaFate> Fates(int fail_at, DosError error, int exit_code,
                              std::vector<std::string>* log = nullptr) {
    inspect::InspectionFiles files(kSettingsFile,
                                   installation_.path().string());
    FaultyFileSystem faulty(files.overlay(), fail_at, error);
    AreaFates fates;
    Console console;
    const std::vector<std::string> arguments = {kSettingsFile};
    EXPECT_EQ(balvore::Run(arguments, console, faulty, &fates), exit_code);
    if (log != nullptr) *log = faulty.log();
    const inspect::SettingsCheck check =
        inspect::CheckSettings(files.overlay(), kSettingsFile);
    fates.AddNotReached(files.host(), check.settings);
    std::vector<AreaFate> all;
    fates.ForEach(files.host(), check.settings,
                  [&all](const AreaFate& fate) { all.push_back(fate); });
    return all;
  }

  Installation installation_;
};

TEST_F(AreaFatesTest, ARunThatFailsPartWayLeavesTheRestNotReached) {
  std::vector<std::string> log;
  const std::vector<AreaFate> whole = Fates(0, dos::kOk, 0, &log);
  ASSERT_EQ(whole.size(), kAreas);
  for (const AreaFate& fate : whole) EXPECT_TRUE(fate.reached) << fate.number;
  EXPECT_EQ(whole[3].record, 3);  // the fourth area, the third written
  EXPECT_EQ(whole[2].filter, AreaFilter::kExcludedArea);
  // The operation that reads the second block of IMAIL.AR.
  std::vector<int> block_reads;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i] == "ReadSome 1048576")
      block_reads.push_back(static_cast<int>(i) + 1);
  }
  ASSERT_EQ(block_reads.size(), 2u);

  const std::vector<AreaFate> cut = Fates(block_reads[1], dos::kGeneralFailure,
                                          dos::kGeneralFailure.number());
  ASSERT_EQ(cut.size(), kAreas);
  for (size_t i = 0; i < kAreas; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(cut[i].number, whole[i].number);
    EXPECT_EQ(cut[i].name, whole[i].name);
    EXPECT_EQ(cut[i].reached, i < kInFirstBlock);
    // What the run decided, or the filter it would have applied.
    EXPECT_EQ(cut[i].filter, whole[i].filter);
    EXPECT_EQ(cut[i].record,
              i < kInFirstBlock ? whole[i].record : std::nullopt);
  }
}

}  // namespace
}  // namespace balvore::test
