// preview --write DIR against real runs: DIR then holds exactly the files
// the run writes, and the installation stays as it was to the byte; a DIR
// that is not new or empty is refused with nothing changed.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/standard_installation.h"
#include "inspect/inspect_error.h"
#include "inspect/stage.h"
#include "platform/wrapping_file_system.h"
#include "support/file_tree.h"
#include "support/memory_file_system.h"
#include "support/scratch_dir.h"

namespace balvore::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Stages the run of `dir` into `stage`, then makes the real run: the tree
// is untouched by the preview, and `stage` holds the files the run replaced
// (MAREAS.DAT, with IMPORTAKA CONFIG.DAT) as it left them.
void ExpectStagedAsTheRunWrites(const fs::path& dir, const fs::path& stage,
                                const std::vector<std::string>& data_files) {
  const FileTree before = ReadFileTree(dir);
  const ProgramResult staged = RunProgram(
      BALVORE_INSPECT, {"preview", "--json", "--write", stage.string()}, dir);
  // 1 for the warnings the installation gives (a backup replaced).
  ASSERT_NE(staged.exit_code, 3) << staged.errors;
  EXPECT_EQ(TreeDifferences(before, ReadFileTree(dir)), "");
  const Json preview = Json::parse(staged.output);
  ASSERT_EQ(preview["exit_code"], 0);
  const Json& written = preview["staged"];
  EXPECT_EQ(written["directory"], stage.string());

  ASSERT_EQ(RunProgram(BALVORE_PROGRAM, {kSettingsFile}, dir).exit_code, 0);
  const FileTree after = ReadFileTree(dir);
  FileTree expected;
  std::vector<std::string> listed;
  for (const std::string& name : data_files) {
    const std::string file = fs::path(name).filename().string();
    expected[file] = after.at(name);
    EXPECT_NE(after.at(name), before.at(name))
        << name << " is no file the run changed";
    listed.push_back(file);
  }
  EXPECT_EQ(TreeDifferences(expected, ReadFileTree(stage)), "");
  std::vector<std::string> names;
  for (const Json& file : written["files"]) {
    names.push_back(file["name"]);
    EXPECT_EQ(file["size"], expected.at(file["name"]).size());
  }
  std::sort(names.begin(), names.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(names, listed);
}

TEST(StageTest, TheDirectoryHoldsWhatTheRunThenWrites) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> data_files;
    bool existing_empty_directory;
  };
  const Case cases[] = {
      {"Plain", {}, {kMareasDat}, false},
      {"ImportAkaKeepArea",
       {"IMPORTAKA", "KEEPAREA 2"},
       {kConfigDat, kMareasDat},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation installation;
    WriteStandardInstallation(installation, c.lines);
    ScratchDir scratch;
    const fs::path stage = scratch.path() / "stage";
    if (c.existing_empty_directory) fs::create_directory(stage);
    ExpectStagedAsTheRunWrites(installation.path(), stage, c.data_files);
  }
}

TEST(StageTest, TheSampleIsStagedAsItsRunWritesIt) {
  ScratchDir dir;
  ASSERT_EQ(RunProgram(BALVORE_MAKE_SAMPLE, {dir.path().string()}, dir.path())
                .exit_code,
            0);
  ScratchDir scratch;
  ExpectStagedAsTheRunWrites(dir.path(), scratch.path() / "new",
                             {"concord/CONFIG.DAT", "concord/msgs/MAREAS.DAT"});
}

// A directory that is not new or empty, or whose parent is missing, is
// refused before anything is written: exit code 3, the tree and the
// directory as they were, the reason on standard error.
TEST(StageTest, ADirectoryThatIsNotNewOrEmptyIsRefused) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& stage)> plant;
    const char* reason;
  };
  const Case cases[] = {
      {"NotEmpty",
       [](const fs::path& stage) {
         fs::create_directory(stage);
         std::ofstream(stage / "MAREAS.DAT") << "the sysop's own";
       },
       "it is not empty"},
      {"AFile", [](const fs::path& stage) { std::ofstream(stage) << "a file"; },
       "it is not a directory"},
      {"NoParent", [](const fs::path&) {},
       "the directory that would hold it is missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installation installation;
    WriteStandardInstallation(installation, {"IMPORTAKA"});
    ScratchDir scratch;
    fs::path stage = scratch.path() / "stage";
    c.plant(stage);
    if (std::string(c.name) == "NoParent")
      stage = scratch.path() / "missing" / "stage";
    const FileTree tree = ReadFileTree(installation.path());
    const FileTree around = ReadFileTree(scratch.path());
    const ProgramResult result =
        RunProgram(BALVORE_INSPECT, {"preview", "--write", stage.string()},
                   installation.path());
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_NE(result.errors.find(c.reason), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find("nothing was written"), std::string::npos)
        << result.errors;
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(TreeDifferences(tree, ReadFileTree(installation.path())), "");
    EXPECT_EQ(TreeDifferences(around, ReadFileTree(scratch.path())), "");
  }
}

// A run that would not end with 0 writes neither file: nothing is staged
// and no directory made, and the preview says so.
TEST(StageTest, ARunThatWouldFailStagesNothing) {
  Installation installation;
  WriteStandardInstallation(installation, {});
  installation.Remove(kConfigDat);
  ScratchDir scratch;
  const fs::path stage = scratch.path() / "stage";
  const ProgramResult result =
      RunProgram(BALVORE_INSPECT, {"preview", "--write", stage.string()},
                 installation.path());
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.output.find("Written to " + stage.string() +
                               "\n  nothing: the run would not end with 0"),
            std::string::npos)
      << result.output;
  EXPECT_FALSE(fs::exists(stage));
}

// Between the look at DIR (empty) and the create of each file, another
// program may make an entry of that name: the write refuses it, never
// removes it, and takes back only its own files. Here MAREAS.DAT appears
// while CONFIG.DAT is being written.
TEST(StageTest, AnEntryThatAppearsMeanwhileIsLeftAsItIs) {
  ScratchDir scratch;
  const fs::path stage = scratch.path() / "stage";
  struct AppearingMareas : WrappingFileSystem {
    using WrappingFileSystem::WrappingFileSystem;
    DosError OpenForReading(std::string_view name, FileHandle& file) override {
      if (name == "CF\\CONFIG.DAT")
        std::ofstream(stage / "MAREAS.DAT") << "theirs";
      return WrappingFileSystem::OpenForReading(name, file);
    }
    fs::path stage;
  };
  MemoryFileSystem run;
  run.MakeDirectory("CF");
  run.MakeDirectory("MA");
  run.Write("CF\\CONFIG.DAT", "new config");
  run.Write("MA\\MAREAS.DAT", "new areas");
  AppearingMareas overlay(run);
  overlay.stage = stage;
  const std::vector<inspect::RunOutput> outputs = {
      {{"CF\\CONFIG.DAT", "CF\\CONFIG.TMP", "CF\\CONFIG.BAK", "CF\\CONFIG.ORG"},
       "CONFIG.DAT",
       true},
      {{"MA\\MAREAS.DAT", "MA\\MAREAS.TMP", "MA\\MAREAS.BAK", "MA\\MAREAS.ORG"},
       "MAREAS.DAT",
       false}};
  try {
    inspect::Stage(overlay, outputs, stage.string());
    ADD_FAILURE() << "staged over an entry that appeared meanwhile";
  } catch (const inspect::InspectError& error) {
    EXPECT_EQ(error.exit_code(), 3);
    EXPECT_EQ(
        std::string(error.what()),
        "cannot create MAREAS.DAT: something else made an entry of that name "
        "meanwhile, which was left as it is; the files written into " +
            stage.string() + " were removed");
  }
  const FileTree theirs = {{"MAREAS.DAT", Bytes{'t', 'h', 'e', 'i', 'r', 's'}}};
  EXPECT_EQ(TreeDifferences(theirs, ReadFileTree(stage)), "");
}

}  // namespace
}  // namespace balvore::test
