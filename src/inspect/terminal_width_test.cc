// Every command's text output on an 80-column terminal: on the sample and on
// an installation of long names, paths and lines, no line is wider than 80
// columns and every cut falls between two characters; --wide and a pipe cut
// nothing.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/program_run.h"
#include "e2e/standard_installation.h"
#include "inspect/text_output.h"
#include "sample/concord_area_writer.h"
#include "sample/imail_ar_writer.h"
#include "support/inspect_run.h"
#include "support/scratch_dir.h"

namespace balvore::inspect {
namespace {

using test::Installation;

// Runs the commands in `dir`, as a sysop does, and goes back after.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& dir)
      : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(before_); }

 private:
  std::filesystem::path before_;
};

// A text of `length` code page 437 characters, some of them beyond ASCII
// (é, a box line, a block), which become UTF-8 sequences of two and three
// bytes.
std::string LongText(std::string_view start, size_t length) {
  std::string text(start);
  const char more[] = {'\x82', '-', '\xc4', 'X', '\xdb', ' '};
  for (size_t i = 0; text.size() < length; ++i) text += more[i % sizeof more];
  return text.substr(0, length);
}

// The standard installation with names, descriptions and paths as long as
// their fields, kept records of 60-character names, and lines of
// BALVORE.CFG longer than any terminal.
void WriteWideInstallation(Installation& installation) {
  const std::vector<std::string> lines = {
      "IMPORTAKA",
      "USEDESCRIPTION",
      "KEEPAREA=5",
      "KEEPAREA 2",
      "; " + LongText("a comment of 200 characters ", 200),
      "EXCLUDEAREA " + LongText("NO.SUCH.AREA.", 51)};
  test::WriteStandardInstallation(installation, lines);
  installation.Write(
      test::kSettingsFile,
      test::SettingsText(lines) +
          ":BEGINGROUP 7\r\n"
          "READSEC 10 0 0 XXXXXXXX OOOOOOOO -------- -------- -------- -------- "
          "-------- -------- -------- XXXXXXXX\r\n"
          "ORIGIN \"" +
          LongText("An origin line as long as its field ", 60) +
          "\"\r\n:END\r\n");
  std::vector<sample::ImailArea> areas = test::StandardAreas();
  for (int i = 0; i < 3; ++i) {
    const std::string number = std::to_string(i);
    areas.push_back({.name = LongText("ECHO." + number + ".", 51),
                     .description = LongText("Description " + number + " ", 61),
                     .origin = LongText("Origin ", 64),
                     .path = LongText("msgs\\", 80),
                     .group = 7,
                     .attributes = 0x84});
  }
  installation.Write(test::kImailArFile, sample::ImailArFile(areas));
  sample::ConcordArea kept{.base_type = 1,
                           .path = LongText("msgs\\kept", 79),
                           .name = LongText("Kept area ", 60),
                           .short_name = LongText("KEPT", 12),
                           .origin = LongText("Kept origin ", 60)};
  // A third record that the run writes anew: compare shows its fields.
  sample::ConcordArea before = kept;
  before.name = LongText("Description 0 ", 60);
  installation.Write(test::kMareasDat,
                     sample::ConcordAreasFile({kept, kept, before}, 344));
}

// The commands whose tables are measured, before and after a run.
const std::vector<std::vector<std::string>> kBeforeRun = {{"check"},
                                                          {"preview"}};
const std::vector<std::vector<std::string>> kAfterRun = {
    {"list", "imail/IMAIL.CF", "imail/IMAIL.AR", "concord/CONFIG.DAT",
     "concord/msgs/MAREAS.DAT"},
    {"compare", "concord/msgs/MAREAS.BAK", "concord/msgs/MAREAS.DAT"},
    {"compare", "concord/CONFIG.BAK", "concord/CONFIG.DAT"},
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

size_t WidestLine(const std::string& text) {
  size_t widest = 0;
  for (const std::string& line : Lines(text)) {
    widest = std::max(widest, DisplayWidth(line));
  }
  return widest;
}

// At 80 columns every line fits and is whole UTF-8; --wide prints what a
// pipe gets. Returns the widest line of the uncut output.
size_t ExpectFits(const std::vector<std::string>& command) {
  SCOPED_TRACE(command[0] + (command.size() > 1 ? " " + command[1] : ""));
  const InspectResult fitted = RunInspect(command, 80);
  EXPECT_LE(fitted.exit_code, 1) << fitted.err;
  for (const std::string& line : Lines(fitted.out)) {
    EXPECT_LE(DisplayWidth(line), 80u) << line;
    // A byte of a character cut off would be escaped here.
    EXPECT_EQ(Printable(line), line);
  }
  std::vector<std::string> wide = command;
  wide.push_back("--wide");
  const InspectResult uncut = RunInspect(command);
  EXPECT_EQ(RunInspect(wide, 80).out, uncut.out);
  return WidestLine(uncut.out);
}

// Runs every command in `dir` before and after a run of balvore there; the
// widest uncut line of each.
std::vector<size_t> ExpectEveryCommandFits(const std::filesystem::path& dir) {
  std::vector<size_t> widest;
  InDirectory in(dir);
  for (const auto& command : kBeforeRun) widest.push_back(ExpectFits(command));
  EXPECT_EQ(test::RunProgram(BALVORE_PROGRAM, {"BALVORE.CFG"}, dir).exit_code,
            0);
  for (const auto& command : kAfterRun) widest.push_back(ExpectFits(command));
  return widest;
}

TEST(TerminalWidthTest, EveryCommandFitsEightyColumnsOnTheSample) {
  test::ScratchDir dir;
  ASSERT_EQ(
      test::RunProgram(BALVORE_MAKE_SAMPLE, {dir.path().string()}, dir.path())
          .exit_code,
      0);
  ExpectEveryCommandFits(dir.path());
}

TEST(TerminalWidthTest,
     EveryCommandFitsEightyColumnsWithNamesAsLongAsTheirFields) {
  Installation installation;
  WriteWideInstallation(installation);
  // Uncut, every command has lines wider than the terminal, but compare of
  // the CONFIG files: an address list has no long cell.
  std::vector<size_t> widest = ExpectEveryCommandFits(installation.path());
  widest.pop_back();
  for (const size_t columns : widest) EXPECT_GT(columns, 80u);
}

}  // namespace
}  // namespace balvore::inspect
