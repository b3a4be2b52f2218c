// The README's Migrating steps, followed word for word on a fresh sample.
//
// The commands are read from the fenced ```sh blocks of the README's
// Migrating section and run in order, in a scratch directory, with the
// built programs in place of their names; the first of them make the sample
// and go into it. They are run without a shell: each line is a program name
// and plain words, with at most a `> FILE` at its end, or `cd DIR`, or
// `echo $?`; any other line is one this test cannot follow the way a shell
// would, and fails it. kSteps below says what each command promises: its
// exit code, what it prints, and what it leaves on disk.
#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/program_run.h"
#include "support/file_tree.h"
#include "support/scratch_dir.h"

namespace balvore::test {
namespace {

namespace fs = std::filesystem;

// The sample's files, relative to the directory that holds BALVORE.CFG.
constexpr char kSettings[] = "BALVORE.CFG";
constexpr char kConfigDat[] = "concord/CONFIG.DAT";
constexpr char kConfigBak[] = "concord/CONFIG.BAK";
constexpr char kConfigOrg[] = "concord/CONFIG.ORG";
constexpr char kMareasDat[] = "concord/msgs/MAREAS.DAT";
constexpr char kMareasBak[] = "concord/msgs/MAREAS.BAK";
constexpr char kMareasOrg[] = "concord/msgs/MAREAS.ORG";
constexpr size_t kRecordSize = 344;
constexpr size_t kKeptRecords = 2;  // the sample's KEEPAREA

// One line of a Migrating block, as a shell would run it.
struct Command {
  std::vector<std::string> words;   // the program's name first
  std::optional<std::string> into;  // the file of `> FILE`
};

// The shell lines of every ```sh block between "## Migrating" and the next
// "## " heading, comments and blank lines left out.
std::vector<std::string> MigratingLines(const fs::path& readme) {
  std::ifstream in(readme);
  if (!in) throw std::runtime_error("cannot read " + readme.string());
  std::vector<std::string> lines;
  bool in_section = false, in_block = false;
  std::string line;
  while (std::getline(in, line)) {
    const std::string_view trimmed = std::string_view(line).substr(
        std::min(line.find_first_not_of(' '), line.size()));
    if (line.starts_with("## ")) {
      in_section = line == "## Migrating";
      continue;
    }
    if (!in_section) continue;
    if (trimmed.starts_with("```")) {
      in_block = !in_block && trimmed == "```sh";
      continue;
    }
    if (!in_block) continue;
    std::string command(trimmed.substr(0, trimmed.find(" #")));
    command.erase(command.find_last_not_of(' ') + 1);
    if (!command.empty() && !command.starts_with('#')) lines.push_back(command);
  }
  return lines;
}

// The line as words, or none when it holds what only a shell would make
// sense of (quotes, variables, pipes, several commands, patterns).
std::optional<Command> Parse(const std::string& line) {
  Command command;
  std::istringstream words(line);
  for (std::string word; words >> word;) command.words.push_back(word);
  if (line == "echo $?") return command;
  for (const std::string& word : command.words) {
    if (word.find_first_of("'\"`$|&;<>*?()[]{}\\~") != std::string::npos &&
        word != ">") {
      return std::nullopt;
    }
  }
  const auto redirect =
      std::find(command.words.begin(), command.words.end(), ">");
  if (redirect != command.words.end()) {
    if (redirect + 2 != command.words.end()) return std::nullopt;
    command.into = *(redirect + 1);
    command.words.erase(redirect, command.words.end());
  }
  if (command.words.front() == "cd" &&
      (command.words.size() != 2 || command.into)) {
    return std::nullopt;
  }
  return command;
}

// What the walk has seen: the sample as made, and the tree that balvore's
// run left.
struct Walk {
  FileTree made;
  FileTree after_run;
};

std::string Text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// The directory the walk went into holds a sample as balvore-make-sample
// writes it, untouched by any run.
void IsAFreshSample(Walk& walk, const FileTree& here, const ProgramResult&) {
  walk.made = here;
  for (const char* name : {kSettings, kConfigDat, kMareasDat}) {
    EXPECT_TRUE(here.contains(name)) << name;
  }
  for (const char* name : {kConfigBak, kConfigOrg, kMareasBak, kMareasOrg}) {
    EXPECT_FALSE(here.contains(name)) << name;
  }
}

// The run replaced both files, keeping the old ones as .ORG and .BAK, and
// carried the first KEEPAREA records over unchanged; balvore.log holds the
// screen that ends a run with exit code 0.
void RanAndKeptTheOldFiles(Walk& walk, const FileTree& after,
                           const ProgramResult&) {
  walk.after_run = after;
  const Bytes& old_areas = walk.made.at(kMareasDat);
  EXPECT_EQ(after.at(kMareasOrg), old_areas);
  EXPECT_EQ(after.at(kMareasBak), old_areas);
  EXPECT_EQ(after.at(kConfigOrg), walk.made.at(kConfigDat));
  EXPECT_EQ(after.at(kConfigBak), walk.made.at(kConfigDat));
  EXPECT_NE(after.at(kConfigDat), walk.made.at(kConfigDat));
  const Bytes& new_areas = after.at(kMareasDat);
  ASSERT_GT(new_areas.size(), kKeptRecords * kRecordSize);
  EXPECT_TRUE(std::equal(old_areas.begin(),
                         old_areas.begin() + kKeptRecords * kRecordSize,
                         new_areas.begin()));
  EXPECT_FALSE(after.contains("concord/CONFIG.TMP"));
  EXPECT_FALSE(after.contains("concord/msgs/MAREAS.TMP"));
  EXPECT_TRUE(
      Text(after.at("balvore.log")).ends_with(" ■ Have a nice day !\n"));
}

// CONFIG.DAT and MAREAS.DAT are again the files from before the migration;
// the run's results are the .BAK files; the .ORG files are as they were.
void PutTheOriginalsBack(Walk& walk, const FileTree& after,
                         const ProgramResult&) {
  ASSERT_FALSE(walk.after_run.empty());
  EXPECT_EQ(after.at(kConfigDat), walk.made.at(kConfigDat));
  EXPECT_EQ(after.at(kMareasDat), walk.made.at(kMareasDat));
  EXPECT_EQ(after.at(kConfigBak), walk.after_run.at(kConfigDat));
  EXPECT_EQ(after.at(kMareasBak), walk.after_run.at(kMareasDat));
  EXPECT_EQ(after.at(kConfigOrg), walk.made.at(kConfigDat));
  EXPECT_EQ(after.at(kMareasOrg), walk.made.at(kMareasDat));
}

// Each command of the Migrating section, in the README's order, with what
// it promises. A step added to the README is a row here.
struct Step {
  std::string_view command;
  int exit_code = 0;
  // What the README says the command shows, each text somewhere in its
  // output.
  std::vector<std::string_view> shows = {};
  // balvore-inspect changes no file but for undo; a `> FILE` is the
  // shell's.
  bool changes_files = false;
  void (*promises)(Walk&, const FileTree& after,
                   const ProgramResult&) = nullptr;
};

const Step kSteps[] = {
    {.command = "balvore-make-sample sample", .changes_files = true},
    {.command = "cd sample", .promises = IsAFreshSample},
    // That the run will make the .ORG files.
    {.command = "balvore-inspect check",
     .shows = {".ORG files", "CONFIG.ORG made", "MAREAS.ORG made"}},
    // The exit code of the run, the areas kept, the .ORG files among the
    // files created.
    {.command = "balvore-inspect preview",
     .shows = {"exit code 0", "Comments to the sysop", "Board news",
               "concord\\CONFIG.ORG", "concord\\msgs\\MAREAS.ORG"}},
    // The plan that verify holds the run to.
    {.command = "balvore-inspect preview --json > plan.json"},
    {.command = "balvore BALVORE.CFG > balvore.log",
     .changes_files = true,
     .promises = RanAndKeptTheOldFiles},
    {.command = "echo $?"},
    // The run did what the plan said, record by record.
    {.command = "balvore-inspect verify plan.json",
     .shows =
         {"concord\\msgs\\MAREAS.DAT: 10 records as planned, 2 carried over and 8 "
          "written, byte for byte",
          "concord\\CONFIG.DAT: as planned, byte for byte",
          "All agree: the run did what the plan said."}},
    // A migration differs: exit code 1, the KEEPAREA records unchanged.
    {.command =
         "balvore-inspect compare concord/msgs/MAREAS.BAK concord/msgs/MAREAS.DAT",
     .exit_code = 1,
     .shows = {"Unchanged: 2"}},
    // IMAIL's addresses in place of the one CONFIG.DAT held.
    {.command = "balvore-inspect list concord/CONFIG.DAT",
     .shows = {"2:280/5555.0", "2:280/5555.1", "21:1/100.0"}},
    {.command = "balvore-inspect undo --dry-run",
     .shows = {"would put CONFIG.ORG back", "would put MAREAS.ORG back"}},
    {.command = "balvore-inspect undo",
     .changes_files = true,
     .promises = PutTheOriginalsBack},
};

const std::map<std::string, std::string> kPrograms = {
    {"balvore", BALVORE_PROGRAM},
    {"balvore-inspect", BALVORE_INSPECT},
    {"balvore-make-sample", BALVORE_MAKE_SAMPLE},
};

FileTree Without(FileTree tree, const std::optional<std::string>& name) {
  if (name) tree.erase(*name);
  return tree;
}

TEST(MigratingTest, TheReadmeStepsHoldWordForWordOnAFreshSample) {
  const std::vector<std::string> lines =
      MigratingLines(fs::path(BALVORE_SOURCE_DIR) / "README.md");
  std::vector<std::string> expected;
  for (const Step& step : kSteps) expected.emplace_back(step.command);
  ASSERT_EQ(lines, expected)
      << "The README's Migrating commands are not the steps this test follows: "
         "a changed or new step needs its row in kSteps.";

  ScratchDir scratch;
  fs::path here = scratch.path();
  Walk walk;
  std::optional<int> last_exit_code;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Step& step = kSteps[i];
    SCOPED_TRACE(lines[i]);
    const std::optional<Command> command = Parse(lines[i]);
    ASSERT_TRUE(command) << "not a line this test can run as a shell would";
    const std::string& name = command->words.front();
    if (lines[i] == "echo $?") {
      EXPECT_TRUE(last_exit_code) << "no command before it";
      continue;
    }
    if (name == "cd") {
      here /= command->words[1];
      ASSERT_TRUE(fs::is_directory(here));
      if (step.promises) step.promises(walk, ReadFileTree(here), {});
      continue;
    }
    const auto program = kPrograms.find(name);
    ASSERT_NE(program, kPrograms.end()) << "no program of this project";
    const FileTree before = ReadFileTree(here);
    const std::vector<std::string> arguments(command->words.begin() + 1,
                                             command->words.end());

    const ProgramResult result = RunProgram(program->second, arguments, here);
    if (command->into) {
      WriteFileBytes(here / *command->into,
                     Bytes(result.output.begin(), result.output.end()));
    }

    last_exit_code = result.exit_code;
    EXPECT_EQ(result.exit_code, step.exit_code)
        << result.output << result.errors;
    for (std::string_view text : step.shows) {
      EXPECT_NE(result.output.find(text), std::string::npos)
          << "no \"" << text << "\" in\n"
          << result.output;
    }
    const FileTree after = ReadFileTree(here);
    if (!step.changes_files) {
      EXPECT_EQ(TreeDifferences(Without(before, command->into),
                                Without(after, command->into)),
                "");
    }
    if (step.promises) step.promises(walk, after, result);
  }
}

}  // namespace
}  // namespace balvore::test
