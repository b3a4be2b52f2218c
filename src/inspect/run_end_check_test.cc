// The run-end forecast against real runs: on installations with a trap that
// ends the run, check names the end that balvore then gives (exit code and
// which way), reports the trap with its code and line, and preview's run
// ends the same way.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "e2e/standard_installation.h"
#include "platform/host_file_system.h"
#include "sample/config_dat_writer.h"
#include "sample/imail_ar_writer.h"
#include "sample/imail_cf_writer.h"

namespace balvore::test {
namespace {

using sample::ConfigDat;
using sample::ConfigDatAkaStart;
using sample::ConfigDatFile;
using sample::ImailArFile;
using sample::ImailCf;
using sample::ImailCfFile;
using Json = nlohmann::ordered_json;

// The lines of the standard BALVORE.CFG that the traps' warnings name.
constexpr int kImailPathLine = 2;
constexpr int kMareaPathLine = 3;
constexpr int kConfigPathLine = 4;
// The standard settings take six lines. A keyword given again in an extra line is reported with
// this line, because the forecast looks for the last line where it acted: the second MAREAPATH of
// MareaPathNamesAFile is expected at 7, not at 3.
constexpr int kFirstExtraLine = 7;

// One way to end a run, and what check, preview and balvore must make of it. The defaults describe
// a run that succeeds without a failing warning, so a trap states just what differs. Its
// initializers must follow the order of the fields.
struct Trap {
  std::string name;
  std::vector<std::string> extra_lines = {};
  // The default does nothing but can still be called; an empty std::function would throw when the
  // test calls it.
  std::function<void(Installation&)> arrange = [](Installation&) {};
  // balvore's arguments; check and preview are given the first, or ""
  // for none.
  std::vector<std::string> arguments = {kSettingsFile};
  // The end, as check's JSON names it.
  int exit_code = 0;
  // One of the names KindOfRealRun returns, which are also the ones in the inspector's JSON.
  std::string kind = "success";
  // Each code check must report, with its line (0: none).
  std::vector<std::pair<std::string, int>> codes = {};
  bool needs_permissions = false;  // only where permissions bind the process
};

void PrintTo(const Trap& trap, std::ostream* out) { *out << trap.name; }

// Without `size` the file is whole. A smaller size cuts its end off: 3 bytes break the header,
// while 100 leave the header readable but not the image, so the revision is still looked at first.
void WriteImailCf(Installation& installation, uint8_t revision,
                  std::optional<size_t> size = std::nullopt) {
  ImailCf cf = StandardImailCf();
  cf.config_revision = revision;
  Bytes bytes = ImailCfFile(cf);
  if (size) bytes.resize(*size);
  installation.Write(kImailCfFile, bytes);
}

// With the directory gone, the missing MAREAS.DAT is no failure in itself; the lock on the
// directory is what fails, with error 3. The forecast then skips creating MAREAS.TMP, so one
// warning comes of it and not two.
void RemoveMareasDirectory(Installation& installation) {
  for (const char* file : {kMareasDat, kMareasBak}) installation.Remove(file);
  std::filesystem::remove_all(installation.path() / "concord/msgs");
}

// `codes` are in the order the run meets the conditions, and the first one decides the end. In
// SeveralTraps the revision gate comes before the area import, so the end is 254, although
// MAREAS.TMP alone would give 5 and KEEPAREA 4 alone would give 100.
const Trap kTraps[] = {
    {.name = "None"},
    {.name = "NoArgument",
     .arguments = {},
     .exit_code = 255,
     .kind = "fatal",
     .codes = {{"argument-unusable", 0}}},
    {.name = "ArgumentNamesNothing",
     .arguments = {"NOSUCH.CFG"},
     .exit_code = 255,
     .kind = "fatal",
     .codes = {{"argument-unusable", 0}}},
    {.name = "ArgumentWriteProtected",
     .arrange = [](Installation& i) { i.dir().MakeReadOnly(kSettingsFile); },
     .exit_code = 255,
     .kind = "fatal",
     .codes = {{"argument-unusable", 0}}},
    {.name = "ConfigDatMissing",
     .arrange = [](Installation& i) { i.Remove(kConfigDat); },
     .exit_code = 1,
     .kind = "fatal",
     .codes = {{"missing-file", kConfigPathLine}}},
    {.name = "ImailCfMissing",
     .arrange = [](Installation& i) { i.Remove(kImailCfFile); },
     .exit_code = 2,
     .kind = "fatal",
     .codes = {{"missing-file", kImailPathLine}}},
    {.name = "ImailArWriteProtected",
     .arrange = [](Installation& i) { i.dir().MakeReadOnly(kImailArFile); },
     .exit_code = 3,
     .kind = "fatal",
     .codes = {{"missing-file", kImailPathLine}}},
    {.name = "RevisionSix",
     .arrange = [](Installation& i) { WriteImailCf(i, 6); },
     .exit_code = 254,
     .kind = "revision_gate",
     .codes = {{"revision-gate", kImailPathLine}}},
    {.name = "ImailCfShorterThanItsHeader",
     .arrange = [](Installation& i) { WriteImailCf(i, 5, 3); },
     .exit_code = 100,
     .kind = "runtime",
     .codes = {{"imail-cf-short", kImailPathLine}}},
    {.name = "ImailCfShorterThanItsImage",
     .arrange = [](Installation& i) { WriteImailCf(i, 5, 12631); },
     .exit_code = 100,
     .kind = "runtime",
     .codes = {{"imail-cf-short", kImailPathLine}}},
    // A short IMAIL.CF of another revision meets the gate first.
    {.name = "ShortImailCfOfRevisionFour",
     .arrange = [](Installation& i) { WriteImailCf(i, 4, 100); },
     .exit_code = 254,
     .kind = "revision_gate",
     .codes = {{"revision-gate", kImailPathLine}}},
    {.name = "MareaPathMissing",
     .arrange = RemoveMareasDirectory,
     .exit_code = 3,
     .kind = "runtime",
     .codes = {{"directory-unusable", kMareaPathLine}}},
    {.name = "MareaPathNamesAFile",
     .extra_lines = {"MAREAPATH imail\\IMAIL.AR"},
     .exit_code = 3,
     .kind = "runtime",
     .codes = {{"directory-unusable", kFirstExtraLine}}},
    {.name = "ConfigDatOfAnotherLayout",
     .extra_lines = {"IMPORTAKA"},
     .arrange =
         [](Installation& i) {
           ConfigDat dat = OldConfigDat();
           // A length other than the known one marks the file as another layout. The forecast then
           // stops looking at CONFIG.DAT, so no warning about its size is added to the one about
           // the layout.
           dat.fixed_block_length = 10368;
           i.Write(kConfigDat, ConfigDatFile(dat));
         },
     .exit_code = 253,
     .kind = "fatal",
     .codes = {{"config-dat-layout", kFirstExtraLine}}},
    {.name = "ConfigDatEndsInItsLeadingArray",
     .extra_lines = {"IMPORTAKA"},
     .arrange =
         [](Installation& i) {
           ConfigDat dat = OldConfigDat();
           // A count above zero gives the leading array some bytes, so that the cut below falls
           // inside it and the count itself can still be read.
           dat.leading_count = 3;
           Bytes bytes = ConfigDatFile(dat);
           // One byte less than the start of the addresses is the longest file that still fails:
           // the forecast compares the size with that start, and an equal size would pass.
           bytes.resize(ConfigDatAkaStart(dat) - 1);
           i.Write(kConfigDat, bytes);
         },
     .exit_code = 100,
     .kind = "runtime",
     .codes = {{"config-dat-short", kFirstExtraLine}}},
    // Without IMPORTAKA CONFIG.DAT is only tested for being there.
    {.name = "ConfigDatOfAnotherLayoutWithoutImport",
     .arrange =
         [](Installation& i) {
           ConfigDat dat = OldConfigDat();
           // The same length as in ConfigDatOfAnotherLayout, but here the defaults stand: exit
           // code 0 and no failing warning.
           dat.fixed_block_length = 10368;
           i.Write(kConfigDat, ConfigDatFile(dat));
         }},
    {.name = "MareasTmpIsADirectory",
     .arrange = [](Installation& i) { i.dir().MakeDirectory(kMareasTmp); },
     .exit_code = 5,
     .kind = "runtime",
     .codes = {{"temporary-in-the-way", kMareaPathLine}}},
    {.name = "ConfigTmpIsWriteProtected",
     .extra_lines = {"IMPORTAKA"},
     .arrange =
         [](Installation& i) {
           // The file must exist before it can be write-protected. The directory itself still
           // takes a lock and new files, so the warning is about the entry in the way and not
           // about the directory.
           i.Write(kConfigTmp, "old");
           i.dir().MakeReadOnly(kConfigTmp);
         },
     .exit_code = 5,
     .kind = "runtime",
     .codes = {{"temporary-in-the-way", kConfigPathLine}}},
    {.name = "KeepTooMany",
     .extra_lines = {"KEEPAREA 4"},
     .exit_code = 100,
     .kind = "runtime",
     .codes = {{"keep-too-many", kFirstExtraLine}}},
    {.name = "ImailArPartial",
     .arrange =
         [](Installation& i) {
           Bytes ar = ImailArFile(StandardAreas());
           // The cut leaves the last record incomplete. The 100 bytes have nothing to do with the
           // exit code of 100, which is the run-time error for a read past the end.
           ar.resize(ar.size() - 100);
           i.Write(kImailArFile, ar);
         },
     .exit_code = 100,
     .kind = "runtime",
     .codes = {{"imail-ar-partial", kImailPathLine}}},
    {.name = "ImailArEmpty",
     .arrange = [](Installation& i) { i.Write(kImailArFile, Bytes{}); },
     .exit_code = 100,
     .kind = "runtime",
     .codes = {{"imail-ar-partial", kImailPathLine}}},
    {.name = "MareasDatWriteProtected",
     .arrange = [](Installation& i) { i.dir().MakeReadOnly(kMareasDat); },
     .exit_code = 4,
     .kind = "fatal",
     .codes = {{"mareas-dat-in-the-way", kMareaPathLine}}},
    // Every trap is reported; the end is the first the run meets.
    {.name = "SeveralTraps",
     .extra_lines = {"KEEPAREA 4"},
     .arrange =
         [](Installation& i) {
           // Revision 6 ends the real run at the gate, but the forecast goes on through its later
           // stages and so reports the other two traps as well.
           WriteImailCf(i, 6);
           i.dir().MakeDirectory(kMareasTmp);
         },
     .exit_code = 254,
     .kind = "revision_gate",
     .codes = {{"revision-gate", kImailPathLine},
               {"temporary-in-the-way", kMareaPathLine},
               {"keep-too-many", kFirstExtraLine}}},
#if !defined(_WIN32)
    // Permissions bind only a process that is not the superuser.
    {.name = "MareaPathNotWritable",
     .arrange =
         [](Installation& i) {
           // Whether the lock or the new file is what fails here, one warning results: after a
           // failed lock the forecast does not try the create.
           std::filesystem::permissions(i.path() / "concord/msgs",
                                        std::filesystem::perms::owner_write,
                                        std::filesystem::perm_options::remove);
         },
     .exit_code = 5,
     .kind = "runtime",
     .codes = {{"directory-unusable", kMareaPathLine}},
     .needs_permissions = true},
    // Write-only: the owner-write bit is set, the open fails all the same.
    {.name = "ImailArFailsToOpen",
     .arrange =
         [](Installation& i) {
           // Without an option the call replaces the whole mode, so the read permission goes too.
           // That makes this an open that fails, with error 5, where a write-protected IMAIL.AR
           // counts as missing and ends with a fatal 3.
           std::filesystem::permissions(i.path() / kImailArFile,
                                        std::filesystem::perms::owner_write);
         },
     .exit_code = 5,
     .kind = "runtime",
     .codes = {{"open-fails", kImailPathLine}},
     .needs_permissions = true},
#endif
};

// Which way the real run ended, from what it printed.
std::string KindOfRealRun(const ProgramResult& run) {
  // The exit code alone cannot tell the ways apart: 3 is a fatal error when IMAIL.AR is missing
  // and a run-time error when the directory of MAREAPATH is. Past a success, the printed text
  // decides.
  if (run.exit_code == 0) return "success";
  if (run.output.find("Runtime error ") != std::string::npos) return "runtime";
  if (run.output.find("Exiting with errorlevel #") != std::string::npos) {
    return "fatal";
  }
  if (run.output.find("only supports IMAIL 1.7x") != std::string::npos) {
    return "revision_gate";
  }
  // No trap expects this kind, so an end that prints none of the texts above fails the test.
  return "unknown";
}

bool PermissionsBind() {
#if defined(_WIN32) || defined(BALVORE_PROGRAM_UNDER_WINE)
  return false;
#else
  // The effective user is the one whose rights count when a file is opened, and the superuser
  // passes over the permission bits.
  return geteuid() != 0;
#endif
}

std::vector<std::string> InspectArguments(const char* command,
                                          const Trap& trap) {
  // An empty --argument stands for a run without arguments, which the forecast reports as such.
  // The inspector is given no more than the first argument, while balvore gets the whole list.
  return {command, "--json", "--argument",
          trap.arguments.empty() ? "" : trap.arguments[0]};
}

class RunEndTest : public ::testing::TestWithParam<Trap> {};

TEST_P(RunEndTest, CheckNamesTheEndTheRunGives) {
  const Trap& trap = GetParam();
  // The skip comes before the installation is made, so there are no permissions to put back.
  if (trap.needs_permissions && !PermissionsBind()) {
    GTEST_SKIP() << "permissions do not bind this process";
  }
  Installation installation;
  WriteStandardInstallation(installation, trap.extra_lines);
  // The trap is set after the standard files are written, since it removes, overwrites or protects
  // some of them.
  trap.arrange(installation);
  const std::filesystem::path& dir = installation.path();

  const ProgramResult checked =
      RunProgram(BALVORE_INSPECT, InspectArguments("check", trap), dir);
  const Json check = Json::parse(checked.output);
  const Json preview = Json::parse(
      RunProgram(BALVORE_INSPECT, InspectArguments("preview", trap), dir)
          .output);
  // The real run comes last because it can change the files; the inspector keeps what it would
  // create in memory, so check and preview see the same installation.
  const ProgramResult real = RunProgram(BALVORE_PROGRAM, trap.arguments, dir);

  // The table is held against the real run first, so a wrong entry shows up here and not as a
  // fault of the forecast.
  EXPECT_EQ(real.exit_code, trap.exit_code);
  EXPECT_EQ(KindOfRealRun(real), trap.kind) << real.output;
  // Built from what balvore did, not from the table. An ordered_json compares its keys in order
  // too, so exit_code must stay before kind.
  const Json end = {{"exit_code", real.exit_code},
                    {"kind", KindOfRealRun(real)}};
  EXPECT_EQ(check["end"], end);
  EXPECT_EQ(preview["end"], end);

  // The traps, each with its line, and no other failure.
  std::vector<std::pair<std::string, int>> failures;
  for (const Json& warning : check["warnings"]) {
    // Other warnings are allowed beside the trap's own, but a further one that fails the run is
    // not.
    if (!warning["fails_run"].get<bool>()) continue;
    failures.emplace_back(
        warning["code"].get<std::string>(),
        warning["line"].is_null() ? 0 : warning["line"].get<int>());
  }
  EXPECT_EQ(failures, trap.codes) << check["warnings"].dump(2);
  // Here warnings that do not fail the run count too, so check can exit with 1 where balvore would
  // succeed.
  EXPECT_EQ(checked.exit_code, check["warnings"].empty() ? 0 : 1);

  // So that the scratch directory can be removed.
  if (trap.needs_permissions) {
    // Removing a file needs write permission on its directory. A directory is given its
    // permissions before the iterator steps into it, and the checks above are EXPECTs, so a failed
    // one does not return before this loop.
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(dir)) {
      std::filesystem::permissions(entry.path(),
                                   std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Traps, RunEndTest, ::testing::ValuesIn(kTraps),
                         [](const ::testing::TestParamInfo<Trap>& info) {
                           // This becomes part of the test's name, so a trap's name must be unique
                           // and hold no spaces or punctuation.
                           return info.param.name;
                         });

// Another run holds the lock of MAREAPATH while check, preview and balvore
// look: check tests the lock without taking it.
TEST(RunEndLockTest, ALockHeldByAnotherRunIsForeseen) {
  Installation installation;
  WriteStandardInstallation(installation, {});
  const std::filesystem::path& dir = installation.path();
  // The test process plays the other run, so this object must live until both programs have ended.
  // Declared after the installation, it is destroyed before it.
  HostFileSystem other_run(dir.string());
  // The lock is on the directory of the named file. A DosError counts as true when something
  // failed, and without the lock the rest of the test would mean nothing, so it stops here.
  ASSERT_FALSE(other_run.LockDirectory("concord\\msgs\\MAREAS.DAT"));

  const Json check =
      Json::parse(RunProgram(BALVORE_INSPECT, {"check", "--json"}, dir).output);
  const ProgramResult real = RunBalvore(installation, {kSettingsFile});
  // 32 is the sharing violation, the one lock error that the forecast reports as lock-held;
  // another error would make it directory-unusable.
  EXPECT_EQ(real.exit_code, 32);
  EXPECT_EQ(check["end"],
            Json::parse(R"({"exit_code": 32, "kind": "runtime"})"));
  const Json& first = check["warnings"][0];
  EXPECT_EQ(first["code"], "lock-held") << check["warnings"].dump(2);
  EXPECT_EQ(first["line"], kMareaPathLine);
  // A lock that fails keeps the forecast from trying MAREAS.TMP, so no second failure may follow
  // from the same cause.
  for (size_t i = 1; i < check["warnings"].size(); ++i) {
    EXPECT_FALSE(check["warnings"][i]["fails_run"])
        << check["warnings"][i].dump();
  }
}

// The text names the end in words, with the reason of a run-time error.
TEST(RunEndTextTest, CheckAndPreviewNameTheEnd) {
  Installation installation;
  WriteStandardInstallation(installation, {});
  // The same condition as the trap MareaPathMissing, whose number and kind are tested there; here
  // it is the wording.
  RemoveMareasDirectory(installation);
  const std::string ends_with =
      "run-time error 3 (no such directory, or a name over 79 characters)";
  const ProgramResult check =
      RunProgram(BALVORE_INSPECT, {"check"}, installation.path());
  // The line break in front makes sure that the sentence starts a line of its own.
  EXPECT_NE(check.output.find("\nA run would end with " + ends_with + ".\n"),
            std::string::npos)
      << check.output;
  const ProgramResult preview =
      RunProgram(BALVORE_INSPECT, {"preview"}, installation.path());
  EXPECT_TRUE(
      preview.output.starts_with("balvore would end with " + ends_with + "\n"))
      << preview.output;
  // The lock is taken before the area import: nothing is counted.
  EXPECT_NE(
      preview.output.find("The run would end before it reaches an area of "
                          "IMAIL.AR"),
      std::string::npos)
      << preview.output;
  // The counts of the area import must be absent as well, not just preceded by the sentence above.
  EXPECT_EQ(preview.output.find("carried over,"), std::string::npos)
      << preview.output;
}

}  // namespace
}  // namespace balvore::test
