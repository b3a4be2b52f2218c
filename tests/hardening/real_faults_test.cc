// Real faults through the built program, run as a process in a scratch
// directory with standard input from /dev/null and standard output into a
// pipe: a full disk, a missing directory and a Ctrl-C during the run.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/stat.h>

#include "child.h"
#include "installation.h"
#include "support/scratch_dir.h"

namespace balvore {
namespace {

using Clock = std::chrono::steady_clock;
using test::Bytes;
using test::Child;

// No wait of these tests takes longer, even on a slow sanitizer build.
constexpr auto kPatience = std::chrono::seconds(60);

off_t FileSize(const test::ScratchDir& dir, std::string_view name) {
  struct stat st;
  return stat((dir / name).c_str(), &st) == 0 ? st.st_size : -1;
}

// The CONCORD files as the installation had them before the run.
void ExpectOldFilesIntact(const test::ScratchDir& dir,
                          const test::Installation& installation) {
  EXPECT_EQ(dir.Read("CF/CONFIG.DAT"), installation.File("CF/CONFIG.DAT"));
  EXPECT_EQ(dir.Read("CF/CONFIG.BAK"), installation.File("CF/CONFIG.BAK"));
  EXPECT_EQ(dir.Read("MA/MAREAS.DAT"), installation.File("MA/MAREAS.DAT"));
  EXPECT_EQ(dir.Read("MA/MAREAS.BAK"), installation.File("MA/MAREAS.BAK"));
}

constexpr size_t kAkaRecordSize = 28;

// 64 areas make a MAREAS.TMP larger than CONFIG.TMP.
constexpr size_t kAreas = 64;

TEST(RealFaultsTest, ProgramSucceedsOnTheInstallation) {
  const test::Installation installation = test::MakeInstallation(kAreas);
  test::ScratchDir dir;
  installation.WriteTo(dir);
  Child child(dir, std::nullopt);
  ASSERT_TRUE(child.Finish());
  EXPECT_EQ(child.exit_code(), 0) << child.output();
  EXPECT_EQ(dir.Read("CF/CONFIG.BAK"), installation.File("CF/CONFIG.DAT"));
  EXPECT_EQ(dir.Read("MA/MAREAS.BAK"), installation.File("MA/MAREAS.DAT"));
  EXPECT_LT(FileSize(dir, "CF/CONFIG.DAT"), FileSize(dir, "MA/MAREAS.DAT"));
}

// A full disk, as a file-size limit: below the first write of CONFIG.TMP,
// and just large enough for CONFIG.TMP but not for MAREAS.TMP. Wine reports
// a write past the limit as ERROR_GEN_FAILURE, a general failure (162), not
// as the full disk (ERROR_DISK_FULL, 101) that Windows reports.
#ifdef BALVORE_PROGRAM_UNDER_WINE
constexpr int kFullDiskError = 162;
#else
constexpr int kFullDiskError = 101;
#endif

TEST(RealFaultsTest, FullDiskIsRunTimeError101WithTheOldFilesIntact) {
  const test::Installation installation = test::MakeInstallation(kAreas);
  rlim_t new_config_size = 0;
  {
    test::ScratchDir dir;
    installation.WriteTo(dir);
    Child child(dir, std::nullopt);
    ASSERT_TRUE(child.Finish());
    ASSERT_EQ(child.exit_code(), 0);
    new_config_size = static_cast<rlim_t>(FileSize(dir, "CF/CONFIG.DAT"));
  }
  struct Case {
    const char* what;
    rlim_t limit;
    bool config_tmp_complete;
  };
  for (const Case& c :
       {Case{"below the first write", 1000, false},
        Case{"room for CONFIG.TMP only", new_config_size, true}}) {
    SCOPED_TRACE(c.what);
    test::ScratchDir dir;
    installation.WriteTo(dir);
    Child child(dir, c.limit);
    ASSERT_TRUE(child.Finish());
    EXPECT_EQ(child.exit_code(), kFullDiskError) << child.output();
    const std::string message =
        "Runtime error " + std::to_string(kFullDiskError) + " at ";
    EXPECT_NE(child.output().find(message), std::string::npos)
        << child.output();
    ExpectOldFilesIntact(dir, installation);
    EXPECT_EQ(FileSize(dir, "CF/CONFIG.TMP") == off_t(new_config_size),
              c.config_tmp_complete);
  }
}

TEST(RealFaultsTest, MissingAreaDirectoryIsRunTimeError3) {
  test::Installation installation = test::MakeInstallation(4);
  const Bytes& written = installation.File("BALVORE.CFG");
  std::string settings(written.begin(), written.end());
  settings.replace(settings.find("MAREAPATH MA"), 12, "MAREAPATH NOWHERE");
  installation.Write("BALVORE.CFG", settings);
  test::ScratchDir dir;
  installation.WriteTo(dir);
  Child child(dir, std::nullopt);
  ASSERT_TRUE(child.Finish());
  EXPECT_EQ(child.exit_code(), 3) << child.output();
  EXPECT_NE(child.output().find("Runtime error 003 at "), std::string::npos)
      << child.output();
  ExpectOldFilesIntact(dir, installation);
  EXPECT_FALSE(dir.Exists("NOWHERE"));
}

// Ctrl-C once the area import is well under way: IMAIL.AR holds 20,000
// areas, and the run is stopped (SIGSTOP) when MAREAS.TMP has grown past
// 100 records. Stopped in the first half of its records, it gets the break
// and goes on. A run that the machine let get further before the stop (a
// loaded machine may leave the test waiting that long) is let finish, and a
// fresh run is tried.
TEST(RealFaultsTest, CtrlCDuringTheConversionEndsWith255AndLosesNothing) {
  const test::Installation installation = test::MakeInstallation(20000);
  constexpr off_t kRecordSize = 344;
  constexpr off_t kGrown = 100 * kRecordSize;
  // The 2 kept and 15,000 converted records of a finished run.
  constexpr off_t kFinished = (2 + 15000) * kRecordSize;
  constexpr int kAttempts = 5;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    test::ScratchDir dir;
    installation.WriteTo(dir);
    Child child(dir, std::nullopt);
    const auto deadline = Clock::now() + kPatience;
    while (FileSize(dir, "MA/MAREAS.TMP") < kGrown && !child.Ended() &&
           Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!child.Stop()) continue;  // ended before it could be stopped
    const off_t reached = FileSize(dir, "MA/MAREAS.TMP");
    ASSERT_GE(reached, kGrown) << "MAREAS.TMP never grew";
    if (reached > kFinished / 2) {
      child.Resume();
      ASSERT_TRUE(child.Finish());
      continue;
    }
    ASSERT_EQ(kill(child.pid(), SIGINT), 0);
    child.Resume();
    ASSERT_TRUE(child.Finish());
    EXPECT_EQ(child.exit_code(), 255) << child.output();
    EXPECT_NE(child.output().find("^C"), std::string::npos) << child.output();
    ExpectOldFilesIntact(dir, installation);
    // MAREAS.TMP stays as far as it got, in whole records, short of a
    // finished run's. Wine hands the break to a Windows program from a
    // thread of its own, which may run only once the last record is
    // written: a fresh run is then tried.
    const off_t written = FileSize(dir, "MA/MAREAS.TMP");
    EXPECT_EQ(written % kRecordSize, 0);
    if (written == kFinished) continue;
    // The address import was done: three new address records for two old.
    EXPECT_EQ(dir.Read("CF/CONFIG.TMP").size(),
              installation.File("CF/CONFIG.DAT").size() + kAkaRecordSize);
    return;
  }
  FAIL() << "no run of " << kAttempts
         << " was stopped in the first half of its conversion and broken"
            " off before its end";
}

}  // namespace
}  // namespace balvore
