#include "replace/replace_target_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/run_end.h"
#include "console/display.h"
#include "platform/file_presence.h"
#include "platform/host_file_system.h"
#include "support/faulty_file_system.h"
#include "support/scratch_dir.h"

namespace balvore {
namespace {

using test::FaultyFileSystem;

// Every file of both directories and its text, e.g. {"MA/MAREAS.DAT", "new"}.
using Tree = std::map<std::string, std::string>;

constexpr std::string_view kStageDone = " \xFE Renaming Files, Done.";

struct Start {
  bool import_aka = false;
  bool no_backups = false;
  bool old_backups = true;  // CONFIG.BAK and MAREAS.BAK from an earlier run
  bool old_mareas_dat = true;
};

class ReplaceTargetFilesTest : public ::testing::Test {
 protected:
  ReplaceTargetFilesTest() : host_(dir_.path().string()) {
    settings_.config_path.Assign("CF\\");
    settings_.marea_path.Assign("MA\\");
    dir_.MakeDirectory("CF");
    dir_.MakeDirectory("MA");
  }

  // The files as the earlier stages leave them.
  void Prepare(const Start& start) {
    settings_.import_aka = start.import_aka;
    settings_.no_backups = start.no_backups;
    dir_.Write("CF/CONFIG.DAT", "cfg-old");
    if (start.import_aka) dir_.Write("CF/CONFIG.TMP", "cfg-new");
    if (start.old_backups) dir_.Write("CF/CONFIG.BAK", "cfg-bak");
    if (start.old_mareas_dat) dir_.Write("MA/MAREAS.DAT", "ma-old");
    dir_.Write("MA/MAREAS.TMP", "ma-new");
    if (start.old_backups) dir_.Write("MA/MAREAS.BAK", "ma-bak");
  }

  // Leaves row 11 as the area stage does: the progress row, cursor at its
  // start. A five-digit count runs past column 80: its end is on row 12.
  void ShowAreaStageEnd() {
    BeginAreaProgress(console_);
    ShowAreaProgress(console_, "SOME.AREA", 12345, 65535);
    console_.MoveCursor(47, 10);
    console_.WriteText(", Done.     ");
    console_.EndLine();
  }

  // Runs the stage; the exit code when the run ended, none when it returned.
  // Unless told, the run's presence check found a MAREAS.DAT when one opens
  // for writing now.
  std::optional<int> Replace(FileSystem* fs = nullptr,
                             std::optional<bool> had_mareas = std::nullopt) {
    if (!had_mareas) had_mareas = OpensForReadWrite(host_, "MA\\MAREAS.DAT");
    CheckedFiles files(fs ? *fs : host_, console_);
    try {
      ReplaceTargetFiles(console_, files, RunFilesOf(settings_), settings_,
                         *had_mareas);
    } catch (const RunEnd& end) {
      return end.exit_code;
    }
    return std::nullopt;
  }

  Tree Contents() const {
    Tree tree;
    for (const char* directory : {"CF", "MA"}) {
      for (const std::string& name : dir_.List(directory)) {
        const std::string relative = std::string(directory) + "/" + name;
        const test::Bytes bytes = dir_.Read(relative);
        tree[relative] = std::string(bytes.begin(), bytes.end());
      }
    }
    return tree;
  }

  std::string Row(int row) { return console_.screen().TrimmedRowText(row); }

  test::ScratchDir dir_;
  HostFileSystem host_;
  Console console_;
  ConverterSettings settings_;
};

struct Case {
  Start start;
  Tree after;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << "IMPORTAKA " << c.start.import_aka << ", NOBACKUPS "
       << c.start.no_backups << ", old .BAK files " << c.start.old_backups
       << ", old MAREAS.DAT " << c.start.old_mareas_dat;
}

// "ImportAka0NoBackups1OldBak1OldMareas0": the start, short enough for a test
// name.
std::string StartName(const ::testing::TestParamInfo<Case>& info) {
  const Start& s = info.param.start;
  return "ImportAka" + std::to_string(s.import_aka) + "NoBackups" +
         std::to_string(s.no_backups) + "OldBak" +
         std::to_string(s.old_backups) + "OldMareas" +
         std::to_string(s.old_mareas_dat);
}

class ResultTableTest : public ReplaceTargetFilesTest,
                        public ::testing::WithParamInterface<Case> {};

TEST_P(ResultTableTest, FilesAfterwards) {
  Prepare(GetParam().start);
  ShowAreaStageEnd();
  EXPECT_EQ(Replace(), std::nullopt);
  EXPECT_EQ(Contents(), GetParam().after);
  EXPECT_EQ(Row(11), kStageDone);
  EXPECT_EQ(Row(12), "");  // nothing of the progress row is left
  EXPECT_EQ(console_.screen().CursorColumn(), 1);
  EXPECT_EQ(console_.CursorRow(), 12);
}

INSTANTIATE_TEST_SUITE_P(
    ImportAkaAndNoBackups, ResultTableTest,
    ::testing::Values(
        // IMPORTAKA off, NOBACKUPS off.
        Case{{},
             {{"CF/CONFIG.DAT", "cfg-old"},
              {"CF/CONFIG.BAK", "cfg-bak"},
              {"MA/MAREAS.DAT", "ma-new"},
              {"MA/MAREAS.BAK", "ma-old"},
              {"MA/MAREAS.ORG", "ma-old"}}},
        Case{{.old_mareas_dat = false},
             {{"CF/CONFIG.DAT", "cfg-old"},
              {"CF/CONFIG.BAK", "cfg-bak"},
              {"MA/MAREAS.DAT", "ma-new"},
              {"MA/MAREAS.BAK", "ma-bak"}}},
        Case{{.old_backups = false},
             {{"CF/CONFIG.DAT", "cfg-old"},
              {"MA/MAREAS.DAT", "ma-new"},
              {"MA/MAREAS.BAK", "ma-old"},
              {"MA/MAREAS.ORG", "ma-old"}}},
        // IMPORTAKA off, NOBACKUPS on.
        Case{{.no_backups = true},
             {{"CF/CONFIG.DAT", "cfg-old"},
              {"CF/CONFIG.BAK", "cfg-bak"},
              {"MA/MAREAS.DAT", "ma-new"},
              {"MA/MAREAS.BAK", "ma-bak"}}},
        Case{{.no_backups = true, .old_backups = false},
             {{"CF/CONFIG.DAT", "cfg-old"}, {"MA/MAREAS.DAT", "ma-new"}}},
        // IMPORTAKA on, NOBACKUPS off.
        Case{{.import_aka = true},
             {{"CF/CONFIG.DAT", "cfg-new"},
              {"CF/CONFIG.BAK", "cfg-old"},
              {"CF/CONFIG.ORG", "cfg-old"},
              {"MA/MAREAS.DAT", "ma-new"},
              {"MA/MAREAS.BAK", "ma-old"},
              {"MA/MAREAS.ORG", "ma-old"}}},
        Case{{.import_aka = true, .old_mareas_dat = false},
             {{"CF/CONFIG.DAT", "cfg-new"},
              {"CF/CONFIG.BAK", "cfg-old"},
              {"CF/CONFIG.ORG", "cfg-old"},
              {"MA/MAREAS.DAT", "ma-new"},
              {"MA/MAREAS.BAK", "ma-bak"}}},
        Case{
            {.import_aka = true, .old_backups = false, .old_mareas_dat = false},
            {{"CF/CONFIG.DAT", "cfg-new"},
             {"CF/CONFIG.BAK", "cfg-old"},
             {"CF/CONFIG.ORG", "cfg-old"},
             {"MA/MAREAS.DAT", "ma-new"}}},
        // IMPORTAKA on, NOBACKUPS on.
        Case{{.import_aka = true, .no_backups = true},
             {{"CF/CONFIG.DAT", "cfg-new"},
              {"CF/CONFIG.BAK", "cfg-bak"},
              {"MA/MAREAS.DAT", "ma-new"},
              {"MA/MAREAS.BAK", "ma-bak"}}},
        Case{{.import_aka = true,
              .no_backups = true,
              .old_backups = false,
              .old_mareas_dat = false},
             {{"CF/CONFIG.DAT", "cfg-new"}, {"MA/MAREAS.DAT", "ma-new"}}}),
    StartName);

// The calls that change directory entries or flush them, in order.
std::vector<std::string> Changes(const FaultyFileSystem& fs) {
  std::vector<std::string> changes;
  for (const std::string& entry : fs.log()) {
    for (const char* call : {"Create", "Delete", "Rename", "Link", "Flush"}) {
      if (entry.starts_with(call)) {
        changes.push_back(entry);
        break;
      }
    }
  }
  return changes;
}

// The .ORG and the backup are second names of the old file, on disk before
// the new file is renamed over the old name in one step.
TEST_F(ReplaceTargetFilesTest, StepsInOrderAndDirectoriesFlushedAfterRenames) {
  Prepare({.import_aka = true});
  FaultyFileSystem logging(host_, 0, dos::kOk);
  ASSERT_EQ(Replace(&logging), std::nullopt);
  EXPECT_EQ(Changes(logging), (std::vector<std::string>{
                                  "Link CF\\CONFIG.DAT -> CF\\CONFIG.ORG",
                                  "Delete CF\\CONFIG.BAK",
                                  "Link CF\\CONFIG.DAT -> CF\\CONFIG.BAK",
                                  "FlushDirectory CF\\CONFIG.BAK",
                                  "RenameOver CF\\CONFIG.TMP -> CF\\CONFIG.DAT",
                                  "FlushDirectory CF\\CONFIG.DAT",
                                  "Link MA\\MAREAS.DAT -> MA\\MAREAS.ORG",
                                  "Delete MA\\MAREAS.BAK",
                                  "Link MA\\MAREAS.DAT -> MA\\MAREAS.BAK",
                                  "FlushDirectory MA\\MAREAS.BAK",
                                  "RenameOver MA\\MAREAS.TMP -> MA\\MAREAS.DAT",
                                  "FlushDirectory MA\\MAREAS.DAT",
                              }));
}

// A file system without hard links, for the copied backups; it logs the
// other calls.
class NoHardLinks : public FaultyFileSystem {
 public:
  explicit NoHardLinks(FileSystem& inner)
      : FaultyFileSystem(inner, 0, dos::kOk) {}
  DosError Link(std::string_view, std::string_view) override {
    return dos::kNotSupported;
  }
};

// There the .ORG and the backup are copies with the old file's mode, each
// written and flushed under a name of its own and renamed to its name,
// before the new file is renamed over the old one. A part copy that a crash
// left is replaced.
TEST_F(ReplaceTargetFilesTest, WithoutHardLinksTheBackupIsAFlushedCopy) {
  Prepare({.import_aka = true});
  // More than one chunk of the copy.
  const std::string big(4500, 'x');
  dir_.Write("MA/MAREAS.DAT", big);
  dir_.Write("MA/MAREAS.BK~", "part of an earlier copy");
  NoHardLinks fs(host_);
  ASSERT_EQ(Replace(&fs), std::nullopt);
  EXPECT_EQ(Contents(), (Tree{{"CF/CONFIG.DAT", "cfg-new"},
                              {"CF/CONFIG.BAK", "cfg-old"},
                              {"CF/CONFIG.ORG", "cfg-old"},
                              {"MA/MAREAS.DAT", "ma-new"},
                              {"MA/MAREAS.BAK", big},
                              {"MA/MAREAS.ORG", big}}));
  EXPECT_EQ(Changes(fs), (std::vector<std::string>{
                             "Create CF\\CONFIG.BK~",
                             "Flush",
                             "Rename CF\\CONFIG.BK~ -> CF\\CONFIG.ORG",
                             "Delete CF\\CONFIG.BAK",
                             "Create CF\\CONFIG.BK~",
                             "Flush",
                             "Rename CF\\CONFIG.BK~ -> CF\\CONFIG.BAK",
                             "FlushDirectory CF\\CONFIG.BAK",
                             "RenameOver CF\\CONFIG.TMP -> CF\\CONFIG.DAT",
                             "FlushDirectory CF\\CONFIG.DAT",
                             "Create MA\\MAREAS.BK~",
                             "Flush",
                             "Rename MA\\MAREAS.BK~ -> MA\\MAREAS.ORG",
                             "Delete MA\\MAREAS.BAK",
                             "Create MA\\MAREAS.BK~",
                             "Flush",
                             "Rename MA\\MAREAS.BK~ -> MA\\MAREAS.BAK",
                             "FlushDirectory MA\\MAREAS.BAK",
                             "RenameOver MA\\MAREAS.TMP -> MA\\MAREAS.DAT",
                             "FlushDirectory MA\\MAREAS.DAT",
                         }));
}

// A new file equal to the old one changes nothing, so a rerun keeps the
// backups of the first run; the other file is replaced as usual.
TEST_F(ReplaceTargetFilesTest, AnUnchangedResultChangesNothing) {
  struct Unchanged {
    const char* name;
    Tree after;
  };
  const Unchanged cases[] = {
      {"CF/CONFIG.TMP",
       {{"CF/CONFIG.DAT", "cfg-old"},
        {"CF/CONFIG.BAK", "cfg-bak"},
        {"MA/MAREAS.DAT", "ma-new"},
        {"MA/MAREAS.BAK", "ma-old"},
        {"MA/MAREAS.ORG", "ma-old"}}},
      {"MA/MAREAS.TMP",
       {{"CF/CONFIG.DAT", "cfg-new"},
        {"CF/CONFIG.BAK", "cfg-old"},
        {"CF/CONFIG.ORG", "cfg-old"},
        {"MA/MAREAS.DAT", "ma-old"},
        {"MA/MAREAS.BAK", "ma-bak"}}},
  };
  for (const Unchanged& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare({.import_aka = true});
    const bool config = std::string_view(c.name).starts_with("CF");
    dir_.Write(c.name, config ? "cfg-old" : "ma-old");
    ShowAreaStageEnd();
    EXPECT_EQ(Replace(), std::nullopt);
    EXPECT_EQ(Contents(), c.after);
    EXPECT_EQ(Row(11), kStageDone);
    for (const char* name :
         {"CF/CONFIG.BAK", "MA/MAREAS.BAK", "CF/CONFIG.DAT", "MA/MAREAS.DAT",
          "CF/CONFIG.ORG", "MA/MAREAS.ORG"}) {
      std::filesystem::remove(dir_ / name);
    }
  }
  // Same size, other bytes: replaced.
  Prepare({.import_aka = true});
  dir_.Write("MA/MAREAS.TMP", "ma-OLD");
  EXPECT_EQ(Replace(), std::nullopt);
  EXPECT_EQ(Contents().at("MA/MAREAS.DAT"), "ma-OLD");
  EXPECT_EQ(Contents().at("MA/MAREAS.BAK"), "ma-old");
}

// The .ORG is taken first: the run that fails at the backup has kept it.
TEST_F(ReplaceTargetFilesTest, WriteProtectedConfigBakEndsWithError5) {
  Prepare({.import_aka = true});
  dir_.MakeReadOnly("CF/CONFIG.BAK");
  ShowAreaStageEnd();
  EXPECT_EQ(Replace(), 5);
  EXPECT_TRUE(console_.run_time_message().starts_with("Runtime error 005 at "));
  EXPECT_EQ(Contents(), (Tree{{"CF/CONFIG.DAT", "cfg-old"},
                              {"CF/CONFIG.TMP", "cfg-new"},
                              {"CF/CONFIG.BAK", "cfg-bak"},
                              {"CF/CONFIG.ORG", "cfg-old"},
                              {"MA/MAREAS.DAT", "ma-old"},
                              {"MA/MAREAS.TMP", "ma-new"},
                              {"MA/MAREAS.BAK", "ma-bak"}}));
  EXPECT_EQ(Row(11), " \xFE Renaming Files");
}

std::string Text(const test::ScratchDir& dir, const std::string& name) {
  const test::Bytes bytes = dir.Read(name);
  return std::string(bytes.begin(), bytes.end());
}

// Whatever stands under a .ORG name stays as it is, whatever it is: the
// file of an earlier run, a write-protected file, a directory, a symbolic
// link; the run goes on as without it.
TEST_F(ReplaceTargetFilesTest, AnExistingOriginalIsNeverTouched) {
  enum class Kind { kFile, kReadOnlyFile, kDirectory, kLink };
  std::vector<std::pair<const char*, Kind>> kinds = {
      {"file", Kind::kFile},
      {"read-only file", Kind::kReadOnlyFile},
      {"directory", Kind::kDirectory}};
#ifndef _WIN32
  kinds.emplace_back("symbolic link", Kind::kLink);
#endif
  for (const auto& [what, kind] : kinds) {
    SCOPED_TRACE(what);
    test::ScratchDir dir;
    HostFileSystem host(dir.path().string());
    for (const char* stem : {"CF/CONFIG", "MA/MAREAS"}) {
      const std::string org = std::string(stem) + ".ORG";
      dir.Write(std::string(stem) + ".DAT", "old");
      dir.Write(std::string(stem) + ".TMP", "new");
      switch (kind) {
        case Kind::kFile:
        case Kind::kReadOnlyFile:
          dir.Write(org, "original");
          if (kind == Kind::kReadOnlyFile) dir.MakeReadOnly(org);
          break;
        case Kind::kDirectory:
          dir.MakeDirectory(org);
          break;
        case Kind::kLink:
          dir.Write("ELSEWHERE", "original");
          std::filesystem::create_symlink(dir / "ELSEWHERE", dir / org);
          break;
      }
    }
    settings_.import_aka = true;
    CheckedFiles files(host, console_);
    ReplaceTargetFiles(console_, files, RunFilesOf(settings_), settings_, true);
    for (const char* stem : {"CF/CONFIG", "MA/MAREAS"}) {
      const std::string org = std::string(stem) + ".ORG";
      EXPECT_EQ(Text(dir, std::string(stem) + ".DAT"), "new");
      EXPECT_EQ(Text(dir, std::string(stem) + ".BAK"), "old");
      const auto status = std::filesystem::symlink_status(dir / org);
      EXPECT_EQ(std::filesystem::is_directory(status),
                kind == Kind::kDirectory);
      EXPECT_EQ(std::filesystem::is_symlink(status), kind == Kind::kLink);
      if (kind != Kind::kDirectory) {
        EXPECT_EQ(Text(dir, org), "original");
      }
    }
  }
}

TEST_F(ReplaceTargetFilesTest, WriteProtectedMareasDatIsFatalError4) {
  Prepare({.import_aka = true});
  dir_.MakeReadOnly("MA/MAREAS.DAT");
  ShowAreaStageEnd();
  EXPECT_EQ(Replace(), 4);
  EXPECT_EQ(console_.run_time_message(), "");
  EXPECT_EQ(Contents(), (Tree{{"CF/CONFIG.DAT", "cfg-new"},
                              {"CF/CONFIG.BAK", "cfg-old"},
                              {"CF/CONFIG.ORG", "cfg-old"},
                              {"MA/MAREAS.DAT", "ma-old"},
                              {"MA/MAREAS.TMP", "ma-new"},
                              {"MA/MAREAS.BAK", "ma-bak"}}));
  EXPECT_EQ(Row(11), " \xFE Renaming Files");
  EXPECT_EQ(Row(12), " \xFE I/O Error while renaming MAREAS.TMP to MAREAS.DAT");
  EXPECT_EQ(Row(13), " \xFE Exiting with errorlevel #4");
  EXPECT_EQ(console_.screen().At(2, 12).fg, 12);
  EXPECT_EQ(console_.screen().At(2, 12).bg, 0);
}

TEST_F(ReplaceTargetFilesTest, WriteProtectedMareasBakEndsWithError5) {
  Prepare({.import_aka = true});
  dir_.MakeReadOnly("MA/MAREAS.BAK");
  EXPECT_EQ(Replace(), 5);
  EXPECT_TRUE(console_.run_time_message().starts_with("Runtime error 005 at "));
  // The configuration was already replaced.
  EXPECT_EQ(Contents(), (Tree{{"CF/CONFIG.DAT", "cfg-new"},
                              {"CF/CONFIG.BAK", "cfg-old"},
                              {"CF/CONFIG.ORG", "cfg-old"},
                              {"MA/MAREAS.DAT", "ma-old"},
                              {"MA/MAREAS.TMP", "ma-new"},
                              {"MA/MAREAS.BAK", "ma-bak"},
                              {"MA/MAREAS.ORG", "ma-old"}}));
}

// The stage acts on the presence check's answer: a MAREAS.DAT that appeared
// since is not replaced unseen, and MAREAS.BAK stays as it was.
TEST_F(ReplaceTargetFilesTest, AMareasDatThatAppearedSinceStaysAndIsFatal4) {
  Prepare({.old_mareas_dat = false});
  dir_.Write("MA/MAREAS.DAT", "appeared");
  EXPECT_EQ(Replace(nullptr, false), 4);
  EXPECT_EQ(Contents(), (Tree{{"CF/CONFIG.DAT", "cfg-old"},
                              {"CF/CONFIG.BAK", "cfg-bak"},
                              {"MA/MAREAS.DAT", "appeared"},
                              {"MA/MAREAS.TMP", "ma-new"},
                              {"MA/MAREAS.BAK", "ma-bak"}}));
}

}  // namespace
}  // namespace balvore
