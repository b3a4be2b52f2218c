// A fault at every distinct file operation of a full run: the run is made
// once cleanly to log its file operations and their outcomes, then once for
// each distinct one with that operation failing (the calls inside a loop
// that repeats the same calls with the same outcomes are one: its first and
// last rounds fail). Every run must end with the exit code the
// failed operation calls for and lose nothing: the old CONFIG.DAT and
// MAREAS.DAT stay under their names or as .BAK files, and a CONFIG.DAT or
// MAREAS.DAT that holds new bytes holds the whole new file.
#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "driver/run.h"
#include "installation.h"
#include "platform/host_file_system.h"
#include "support/faulty_file_system.h"
#include "support/scratch_dir.h"

namespace balvore {
namespace {

using test::Bytes;
using test::FaultyFileSystem;

// Four areas: one each of echo, local, net and skipped.
constexpr size_t kAreas = 4;
constexpr size_t kKeptRecords = 2;
constexpr size_t kRecordSize = 344;

// The final rename, over the old MAREAS.DAT.
constexpr std::string_view kFinalRename =
    "RenameOver MA\\MAREAS.TMP -> MA\\MAREAS.DAT";

// What a run left behind.
struct Outcome {
  int exit_code = 0;
  std::vector<std::string> log;
  std::vector<std::string> outcomes;  // of each call of the log
  std::optional<Bytes> config_dat, config_bak, config_tmp;
  std::optional<Bytes> mareas_dat, mareas_bak, mareas_tmp;
};

std::optional<Bytes> ReadIfThere(const test::ScratchDir& dir,
                                 std::string_view name) {
  if (!dir.Exists(name)) return std::nullopt;
  return dir.Read(name);
}

// One run in a fresh scratch directory, the call `fail_at` failing with
// `error` (0: none fails).
Outcome RunOnce(const test::Installation& installation, int fail_at,
                int error) {
  test::ScratchDir dir;
  installation.WriteTo(dir);
  Outcome outcome;
  {
    HostFileSystem host(dir.path().string());
    FaultyFileSystem fs(host, fail_at, DosError(error));
    Console console;
    const std::vector<std::string> arguments = {"BALVORE.CFG"};
    outcome.exit_code = Run(arguments, console, fs);
    outcome.log = fs.log();
    outcome.outcomes = fs.outcomes();
  }
  outcome.config_dat = ReadIfThere(dir, "CF/CONFIG.DAT");
  outcome.config_bak = ReadIfThere(dir, "CF/CONFIG.BAK");
  outcome.config_tmp = ReadIfThere(dir, "CF/CONFIG.TMP");
  outcome.mareas_dat = ReadIfThere(dir, "MA/MAREAS.DAT");
  outcome.mareas_bak = ReadIfThere(dir, "MA/MAREAS.BAK");
  outcome.mareas_tmp = ReadIfThere(dir, "MA/MAREAS.TMP");
  return outcome;
}

// The argument's existence test, an open that follows a symbolic link. Its
// failure is no error, only the answer "missing": fatal error 255.
constexpr std::string_view kArgumentTest =
    "OpenExistingFollowingLink BALVORE.CFG";

// The presence check of a data file is an open followed at once by its
// Close. A failed open of a file that is there is no "missing" but the
// run-time error of that failure, as for any other call.
bool IsPresenceOpen(const std::vector<std::string>& log, size_t index) {
  return (log[index] == kArgumentTest ||
          log[index].starts_with("OpenExisting ")) &&
         index + 1 < log.size() && log[index + 1] == "Close";
}

// The exit code of a run whose existence test or presence check, with its
// Close at call `index`, left the file open (the failed Close does), when
// the host makes that matter. On Windows a file keeps its name while it is
// open: once deleted, no other file can be linked or renamed to the name, and
// no file can be renamed over it; the first call that tries ends the run with
// 5, or 4 for the final rename.
std::optional<int> WhenLeftOpen(
    [[maybe_unused]] const std::vector<std::string>& log,
    [[maybe_unused]] size_t index) {
#ifdef _WIN32
  constexpr std::string_view kOpen = "OpenExisting ";
  const std::string name = log[index - 1].substr(kOpen.size());
  bool deleted = false;
  for (size_t i = index + 1; i < log.size(); ++i) {
    const std::string& call = log[i];
    if (call == "Delete " + name) deleted = true;
    if (!call.ends_with(" -> " + name)) continue;
    if (call.starts_with("RenameOver ") ||
        (deleted &&
         (call.starts_with("Link ") || call.starts_with("Rename ")))) {
      return call == kFinalRename ? 4 : 5;
    }
  }
#endif
  return std::nullopt;
}

// The exit code the run must end with when call `index` of the clean log
// fails with `error`.
int Expect(const std::vector<std::string>& log, size_t index, int error) {
  if (log[index] == kArgumentTest) return 255;
  // The file did open, so the answer "present" stands.
  if (index > 0 && IsPresenceOpen(log, index - 1)) {
    return WhenLeftOpen(log, index).value_or(0);
  }
  if (log[index] == kFinalRename) return 4;
  return error;  // through the automatic check
}

// A loop repeats its calls in rounds of up to this many.
constexpr size_t kLongestRound = 4;

// The indexes of the clean run's calls to fail. A call is known by its log
// line (operation, file name or byte count: what its call site asks) and its
// outcome. Inside a stretch that repeats with a round of 1 to kLongestRound
// calls (a copy loop: "Read 1", "Write 1", "Read 1", ...), the calls of the
// rounds between the first and the last meet the same code in the same way
// and are left out; every other call is failed once, so is each call whose
// call or outcome differs from the one a round before.
std::vector<size_t> CallsToFail(const std::vector<std::string>& log,
                                const std::vector<std::string>& outcomes) {
  std::vector<std::string> calls;
  for (size_t i = 0; i < log.size(); ++i) {
    calls.push_back(log[i] + " = " + outcomes[i]);
  }
  // True when calls[i - round] to calls[i + round] repeat with that round.
  auto inside = [&](size_t i, size_t round) {
    if (i < round || i + round >= calls.size()) return false;
    for (size_t j = i - round; j <= i; ++j) {
      if (calls[j] != calls[j + round]) return false;
    }
    return true;
  };
  std::vector<size_t> chosen;
  for (size_t i = 0; i < calls.size(); ++i) {
    bool repeated = false;
    for (size_t round = 1; round <= kLongestRound && !repeated; ++round) {
      repeated = inside(i, round);
    }
    if (!repeated) chosen.push_back(i);
  }
  return chosen;
}

class FaultAtEveryOperationTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    clean_ = RunOnce(installation_, 0, 0);
    ASSERT_EQ(clean_.exit_code, 0);
    ASSERT_TRUE(clean_.config_dat && clean_.mareas_dat);
    ASSERT_NE(*clean_.config_dat, installation_.File("CF/CONFIG.DAT"));
    ASSERT_EQ(clean_.mareas_dat->size(), (kKeptRecords + 3) * kRecordSize);
  }

  // Every way the run failed to meet `expected`; empty when it did.
  std::vector<std::string> Problems(const Outcome& run,
                                    int expected_exit_code) const;

  const test::Installation installation_ = test::MakeInstallation(kAreas);
  Outcome clean_;
};

std::vector<std::string> FaultAtEveryOperationTest::Problems(
    const Outcome& run, int expected_exit_code) const {
  std::vector<std::string> problems;
  auto require = [&](bool holds, std::string what) {
    if (!holds) problems.push_back(std::move(what));
  };
  const Bytes& old_config = installation_.File("CF/CONFIG.DAT");
  const Bytes& old_mareas = installation_.File("MA/MAREAS.DAT");
  const Bytes& new_config = *clean_.config_dat;
  const Bytes& new_mareas = *clean_.mareas_dat;

  require(run.exit_code == expected_exit_code,
          "exit code " + std::to_string(run.exit_code) + ", expected " +
              std::to_string(expected_exit_code));
  require(run.config_dat == old_config || run.config_bak == old_config,
          "the old CONFIG.DAT is lost");
  require(run.mareas_dat == old_mareas || run.mareas_bak == old_mareas,
          "the old MAREAS.DAT is lost");
  require(!run.config_dat || run.config_dat == old_config ||
              run.config_dat == new_config,
          "CONFIG.DAT holds neither the old nor the whole new file");
  require(!run.mareas_dat || run.mareas_dat == old_mareas ||
              run.mareas_dat == new_mareas,
          "MAREAS.DAT holds neither the old nor the whole new file");
  if (run.exit_code == 0) {
    require(run.config_dat == new_config && run.config_bak == old_config &&
                run.mareas_dat == new_mareas && run.mareas_bak == old_mareas &&
                !run.config_tmp && !run.mareas_tmp,
            "a run that succeeds leaves the new files and their backups");
  }
  return problems;
}

std::string Tail(const std::vector<std::string>& log, size_t lines) {
  std::ostringstream text;
  for (size_t i = log.size() > lines ? log.size() - lines : 0; i < log.size();
       ++i) {
    text << "  " << i + 1 << ": " << log[i] << "\n";
  }
  return text.str();
}

TEST_P(FaultAtEveryOperationTest, NothingIsLostWhicheverOperationFails) {
  const int error = GetParam();
  ASSERT_EQ(clean_.outcomes.size(), clean_.log.size());
  const std::vector<size_t> calls = CallsToFail(clean_.log, clean_.outcomes);
  int failures = 0;
  for (const size_t index : calls) {
    const int k = static_cast<int>(index + 1);
    const Outcome run = RunOnce(installation_, k, error);
    const std::vector<std::string> problems =
        Problems(run, Expect(clean_.log, index, error));
    EXPECT_TRUE(problems.empty())
        << "call " << k << " (" << clean_.log[index] << ") failing with "
        << error << ":\n  " << ::testing::PrintToString(problems)
        << "\nlast calls:\n"
        << Tail(run.log, 8);
    if (!problems.empty()) ++failures;
  }
  std::cout << "calls: " << clean_.log.size()
            << ", fault runs: " << calls.size() << ", failures: " << failures
            << " (error " << error << ")\n";
  RecordProperty("calls", static_cast<int>(clean_.log.size()));
  RecordProperty("fault_runs", static_cast<int>(calls.size()));
  RecordProperty("failures", failures);
  EXPECT_EQ(failures, 0);
}

// Access denied, a short write (disk full) and a device's general failure.
INSTANTIATE_TEST_SUITE_P(Errors, FaultAtEveryOperationTest,
                         ::testing::Values(5, 101, 162), [](const auto& info) {
                           return "Error" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace balvore
