/*
 * Tests of the list command from the outside: sample writers build the bytes of a file, Put stores
 * them in a scratch directory, and the path it returns goes into the arguments of RunInspect. The
 * checks then read the exit code, standard output and standard error, parsing JSON and CSV rather
 * than matching their text where they can. A few cases run compare, which meets the same file
 * names and sizes. One test instead starts the built program through a shell, because a memory
 * limit has to apply to a whole process.
 */
#include "inspect/list_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "e2e/program_run.h"
#include "inspect/inspect_error.h"
#include "inspect/text_output.h"
#include "sample/concord_area_writer.h"
#include "sample/config_dat_writer.h"
#include "sample/imail_ar_writer.h"
#include "sample/imail_cf_writer.h"
#include "support/inspect_run.h"
#include "support/scratch_dir.h"

namespace balvore::inspect {
namespace {

using sample::ConfigDat;
using sample::ConfigDatFile;
using sample::ConfigDatTailStart;
using sample::ImailArFile;
using sample::ImailCf;
using sample::ImailCfFile;
using test::Bytes;

// GoogleTest makes a new fixture object for each test, so no test sees the files another one
// wrote.
class ListTest : public ::testing::Test {
 protected:
  // Returns the full path, as the command line needs it; listings repeat that path as given, so
  // tests can compare it with the result. The name may include a directory.
  std::string Put(const std::string& name, const Bytes& bytes) {
    dir_.Write(name, bytes);
    return (dir_ / name).string();
  }

  test::ScratchDir dir_;
};

TEST_F(ListTest, JsonHoldsEveryFileWithItsRecords) {
  // One name is in lower case and the other in upper case, and no --type is given: both kinds have
  // to be found from the names.
  const std::string ar =
      Put("imail/imail.ar", ImailArFile({{.name = "ONE", .group = 3},
                                         {.name = "TWO", .attributes = 0xA0}}));
  const std::string cf = Put("imail/IMAIL.CF", ImailCfFile({}));
  const InspectResult result = RunInspect({"list", ar, cf, "--json"});
  ASSERT_EQ(result.exit_code, kExitClean) << result.err;
  const Json document = result.JsonOut();
  // This needs a Json that keeps keys in the order they were written; sorted by name, "files"
  // would come before "schema".
  EXPECT_EQ(document.begin().key(), "schema");
  EXPECT_EQ(document["schema"], kJsonSchema);
  ASSERT_EQ(document["files"].size(), 2u);
  const Json& areas = document["files"][0];
  EXPECT_EQ(areas["file"], ar);
  EXPECT_EQ(areas["kind"], "imail-ar");
  EXPECT_EQ(areas["areas"][0]["area_group"], 3);
  EXPECT_EQ(areas["areas"][1]["area_name"], "TWO");
  EXPECT_EQ(areas["areas"][1]["kind"], "net");
  EXPECT_EQ(areas["areas"][1]["kind_value"], 2);
  // 0xA0 has two bits set, 0x80 and 0x20, and each gives one word of the array.
  EXPECT_EQ(areas["areas"][1]["area_attributes"], (Json{"echo", "net"}));
  EXPECT_EQ(document["files"][1]["kind"], "imail-cf");
  // A file with no addresses still has the key, with an empty array instead of null.
  EXPECT_EQ(document["files"][1]["addresses"], Json::array());
}

// A record's Password is masked in the table, CSV and JSON unless
// --show-secrets; an empty one stays empty.
TEST_F(ListTest, PasswordsAreMaskedUnlessAsked) {
  sample::ConcordArea guarded{.name = "GUARDED", .password = "letmein"};
  sample::ConcordArea open{.name = "OPEN"};
  // The two records are joined end to end into one file, the guarded one first, which fixes their
  // indexes in the JSON check at the end.
  Bytes file = sample::ConcordAreaBytes(guarded, 344);
  const Bytes second = sample::ConcordAreaBytes(open, 344);
  file.insert(file.end(), second.begin(), second.end());
  const std::string mareas = Put("MAREAS.DAT", file);
  for (const std::vector<std::string>& format :
       {std::vector<std::string>{}, {"--csv"}, {"--json"}}) {
    SCOPED_TRACE(format.empty() ? "table" : format[0]);
    // Built anew for each format, since --show-secrets is appended below and must not reach the
    // next format's masked run.
    std::vector<std::string> arguments = {"list", mareas};
    arguments.insert(arguments.end(), format.begin(), format.end());
    const InspectResult masked = RunInspect(arguments);
    ASSERT_EQ(masked.exit_code, kExitClean) << masked.err;
    EXPECT_EQ(masked.out.find("letmein"), std::string::npos);
    // The mask has six stars and the password seven letters, so the mask does not give away the
    // length.
    EXPECT_NE(masked.out.find("******"), std::string::npos);
    arguments.push_back("--show-secrets");
    const InspectResult shown = RunInspect(arguments);
    EXPECT_NE(shown.out.find("letmein"), std::string::npos);
    EXPECT_EQ(shown.out.find("******"), std::string::npos);
  }
  // Searching the whole output cannot tell which record a mask belongs to; JSON can, and shows
  // that the record without a password got no mask.
  const Json document = RunInspect({"list", mareas, "--json"}).JsonOut();
  const Json& records = document["files"][0]["records"];
  EXPECT_EQ(records[0]["password"], "******");
  EXPECT_EQ(records[1]["password"], "");
}

TEST_F(ListTest, CsvHasOneRowPerRecordAndQuotesWhatNeedsIt) {
  sample::ConcordArea first;
  // Holds both a comma and double quotes, the characters that would split or end a cell if they
  // were written bare.
  first.name = "A, \"quoted\" name";
  sample::ConcordArea second;
  second.name = "PLAIN";
  second.days_old = 60;
  Bytes file = sample::ConcordAreaBytes(first, 344);
  const Bytes more = sample::ConcordAreaBytes(second, 344);
  file.insert(file.end(), more.begin(), more.end());
  const std::string dat = Put("MAREAS.DAT", file);
  // MAREAS.BAK is of the same kind as MAREAS.DAT, so one CSV may hold the records of both.
  const std::string bak = Put("MAREAS.BAK", more);

  const InspectResult result = RunInspect({"list", "--csv", dat, bak});
  ASSERT_EQ(result.exit_code, kExitClean) << result.err;
  const auto rows = ParseCsv(result.out);
  // One header row, two records from the first file and one from the second.
  ASSERT_EQ(rows.size(), 4u);
  const auto& header = rows[0];
  ASSERT_EQ(header[0], "File");
  // Finds a cell by its heading, so that only the place of File is fixed by this test. The name
  // must be in the header: for an absent one the result is header.size(), one past the last cell.
  const auto column = [&header](std::string_view name) {
    return static_cast<size_t>(std::find(header.begin(), header.end(), name) -
                               header.begin());
  };
  // Checked before the cells are read, because an index found in the header is used on the other
  // rows.
  for (const auto& row : rows) ASSERT_EQ(row.size(), header.size());
  EXPECT_EQ(rows[1][column("Name")], "A, \"quoted\" name");
  EXPECT_EQ(rows[2][column("DaysOld")], "60");
  EXPECT_EQ(rows[3][column("File")], bak);
  // Record numbers start again with each file: the third record row is record 1 of the second
  // file.
  EXPECT_EQ(rows[3][column("Record")], "1");
}

// A name from a file that a spreadsheet would take for a formula is text.
TEST_F(ListTest, CsvCellsThatLookLikeFormulasAreText) {
  sample::ConcordArea area;
  area.name = "=cmd|' /C calc'!A0";
  const std::string dat =
      Put("MAREAS.DAT", sample::ConcordAreaBytes(area, 344));
  const InspectResult result = RunInspect({"list", "--csv", dat});
  ASSERT_EQ(result.exit_code, kExitClean) << result.err;
  const auto rows = ParseCsv(result.out);
  ASSERT_EQ(rows.size(), 2u);
  const auto name = std::find(rows[0].begin(), rows[0].end(), "Name");
  ASSERT_NE(name, rows[0].end());
  // The parsed cell has one apostrophe more than the name in the file, so the cell no longer
  // begins with "=".
  EXPECT_EQ(rows[1][static_cast<size_t>(name - rows[0].begin())],
            "'=cmd|' /C calc'!A0");
}

// A file name with control characters reaches no terminal raw: tables, CSV
// and messages show them escaped, JSON holds the name exactly.
TEST_F(ListTest, ControlCharactersInFileNamesAreShownEscaped) {
  // A real escape byte, as the hex escape ends at the "[". The string below it is the visible
  // text, beginning with a backslash.
  const std::string red = "\x1b[31m";
  const std::string shown = "\\x1b[31m";
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
  };
  // These cases need no file on disk, so they run on every host; each one fails with a message
  // that has to quote the name.
  std::vector<Case> cases = {
      {{"list", red + "/MAREAS.DAT"}, kExitBadFile},  // missing
      {{"list", red}, kExitUsage},                    // kind unknown
      {{"list", "--layout", red, "MAREAS.DAT"}, kExitUsage},
      {{"compare", red + "/MAREAS.BAK", red + "/MAREAS.DAT"}, kExitBadFile},
  };
#ifndef _WIN32  // Windows allows no control characters in names
  const std::string dat =
      Put(red + "/MAREAS.DAT", sample::ConcordAreaBytes({}, 344));
  Put(red + "/CONFIG.DAT", Bytes(10));
  cases.push_back({{"list", dat}, kExitClean});
  cases.push_back({{"list", "--csv", dat}, kExitClean});
  // The first file is good and the second, of 10 bytes, is too short, so the name is checked in an
  // error about a later file.
  cases.push_back(
      {{"list", dat, (dir_ / red / "CONFIG.DAT").string()}, kExitBadFile});
  cases.push_back({{"compare", dat, dat}, kExitClean});
  const InspectResult json = RunInspect({"list", "--json", dat});
  ASSERT_EQ(json.exit_code, kExitClean) << json.err;
  EXPECT_EQ(json.JsonOut()["files"][0]["file"], dat);
  // Parsing gives the exact name back, while the raw text holds the escape byte only in its JSON
  // form.
  EXPECT_NE(json.out.find("\\u001b[31m"), std::string::npos);
#endif
  for (const Case& c : cases) {
    const InspectResult result = RunInspect(c.arguments);
    // The test's own failure messages go to a terminal too, so the argument is escaped here as
    // well.
    const std::string shown_arguments = Printable(c.arguments.back());
    EXPECT_EQ(result.exit_code, c.exit_code) << shown_arguments;
    // A run that succeeds names the file on standard output, one that fails names it on standard
    // error.
    const std::string& said =
        c.exit_code == kExitClean ? result.out : result.err;
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << Printable(said, true);
    // Without this check, output that left the name out altogether would pass.
    EXPECT_NE(said.find(shown), std::string::npos) << Printable(said, true);
  }
}

TEST_F(ListTest, TheTableShowsTheSummaryAndEachRecord) {
  ConfigDat dat;
  dat.akas = {{"Home", {2, 280, 5555, 0}}};
  const std::string config = Put("CONFIG.DAT", ConfigDatFile(dat));
  const InspectResult result = RunInspect({"list", config});
  ASSERT_EQ(result.exit_code, kExitClean) << result.err;
  EXPECT_NE(result.out.find("  KnownLayout          yes\n"), std::string::npos)
      << result.out;
  // Heading and row are matched as one string, which also fixes the padding: "2:280/5555.0" is 12
  // characters wide, so "Address" is padded to 12 and followed by two spaces.
  EXPECT_NE(
      result.out.find("Number  AkaName  Address       Zone  Net  Node  Point\n"
                      "1       Home     2:280/5555.0  2     280  5555  0\n"),
      std::string::npos)
      << result.out;
}

#if defined(__SANITIZE_ADDRESS__)
#define BALVORE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Kept in an #if of its own, since a compiler without __has_feature could not parse the call even
// behind a defined() test on the same line.
#define BALVORE_ADDRESS_SANITIZER 1
#endif
#endif

// Files far larger than the memory a process is given: list reads what its
// records need, and a command that cannot hold what it must (compare's index
// of 125 million names) ends with exit code 3 and a message, never with an
// abort. The program runs under a 1 GiB address-space limit.
TEST_F(ListTest, FilesLargerThanMemoryAreListedAndRunningOutOfItIsExit3) {
#if defined(_WIN32) || defined(BALVORE_PROGRAM_UNDER_WINE) || \
    defined(BALVORE_ADDRESS_SANITIZER)
  GTEST_SKIP() << "needs a POSIX shell's ulimit -v, which the address "
                  "sanitizer's shadow memory does not fit under";
#elif defined(BALVORE_PROGRAM_UNDER_QEMU) && UINTPTR_MAX == UINT32_MAX
  GTEST_SKIP() << "qemu-user reserves a 32-bit program's whole 4 GiB address "
                  "space at its start, which the 1 GiB limit does not allow";
#else
  // Widened before the shift, as 40 << 30 does not fit a 32-bit int.
  constexpr uint64_t kHuge = uint64_t{40} << 30;  // 40 GiB, sparse
  ConfigDat dat;
  dat.leading_count = 1;
  dat.akas = {{"Home", {2, 280, 5555, 0}}};
  const std::string config = Put("CONFIG.DAT", ConfigDatFile(dat));
  ImailCf cf;
  cf.addresses = {{1, {2, 280, 5555, 0}}};
  const std::string imail_cf = Put("IMAIL.CF", ImailCfFile(cf));
  const std::string mareas = Put("MAREAS.DAT", Bytes{});
  for (const std::string& file : {config, imail_cf, mareas}) {
    std::error_code error;
    // Growing a file this way adds zero bytes, which a file system with sparse files does not
    // store. One that refuses the size skips the test.
    std::filesystem::resize_file(file, kHuge, error);
    if (error)
      GTEST_SKIP() << "no 40 GiB sparse file here: " << error.message();
  }
  // The shell takes the first word after the script as $0, here the program, and the rest as "$@".
  // ulimit counts in KiB, so 1048576 is 1 GiB. exec puts the program in the shell's place, so the
  // exit code is its own, and 2>&1 puts its messages into the output.
  const auto limited = [this](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(),
                     {"-c", "ulimit -v 1048576 && exec \"$0\" \"$@\" 2>&1",
                      BALVORE_INSPECT});
    return test::RunProgram("/bin/sh", arguments, dir_.path());
  };

  const test::ProgramResult listed =
      limited({"list", "--json", config, imail_cf});
  ASSERT_EQ(listed.exit_code, kExitClean) << listed.output;
  // Standard error is mixed into this text, so parsing it also needs a clean run to print no
  // message.
  const Json files = Json::parse(listed.output)["files"];
  EXPECT_EQ(files[0]["tail_length"], kHuge - ConfigDatTailStart(dat));
  EXPECT_EQ(files[0]["addresses"][0]["aka_name"], "Home");
  EXPECT_EQ(files[1]["addresses"][0]["address"], "2:280/5555.0");

  const test::ProgramResult compared =
      limited({"compare", "--layout", "standard", mareas, mareas});
  EXPECT_EQ(compared.exit_code, kExitBadFile) << compared.output;
  // The whole output is compared, so nothing may be written before the message.
  EXPECT_EQ(compared.output, "balvore-inspect: out of memory\n");
#endif
}

TEST_F(ListTest, ExitCodesOfUsageAndFileErrors) {
  const std::string unknown = Put("AREAS.DAT", Bytes(344));
  const std::string mareas = Put("MAREAS.DAT", Bytes(344));
  const std::string config = Put("CONFIG.DAT", Bytes(10));
  struct Case {
    std::vector<std::string> arguments;
    int exit_code;
  };
  // In the case of two kinds the CONFIG.DAT is also too short, yet a usage error is expected:
  // kinds are compared before that file is decoded.
  const Case cases[] = {
      {{"list", unknown}, kExitUsage},                      // kind unknown
      {{"list", "--type", "mareas", unknown}, kExitClean},  // told the kind
      {{"list", "--type", "areas", unknown}, kExitUsage},   // no such kind
      {{"list", "--json", "--csv", mareas}, kExitUsage},
      {{"list", "--csv", mareas, config}, kExitUsage},  // two kinds
      {{"list"}, kExitUsage},
      {{"list", (dir_ / "MAREAS.BAK").string()}, kExitBadFile},  // missing
      {{"list", dir_.path().string(), "--type", "mareas"}, kExitBadFile},
      {{"list", config}, kExitBadFile},  // too short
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
