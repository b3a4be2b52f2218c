#include "replace/replace_target_files.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_end.h"
#include "console/display.h"
#include "platform/faulty_file_system.h"
#include "platform/host_file_system.h"
#include "support/scratch_dir.h"

namespace balvore {
namespace {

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
  std::optional<int> Replace(FileSystem* fs = nullptr) {
    Files files(fs ? *fs : host_, console_);
    try {
      ReplaceTargetFiles(console_, files, RunFilesOf(settings_), settings_);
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

  std::string Row(int row) const {
    return console_.screen().TrimmedRowText(row);
  }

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
              {"MA/MAREAS.BAK", "ma-old"}}},
        Case{{.old_mareas_dat = false},
             {{"CF/CONFIG.DAT", "cfg-old"},
              {"CF/CONFIG.BAK", "cfg-bak"},
              {"MA/MAREAS.DAT", "ma-new"},
              {"MA/MAREAS.BAK", "ma-bak"}}},
        Case{{.old_backups = false},
             {{"CF/CONFIG.DAT", "cfg-old"},
              {"MA/MAREAS.DAT", "ma-new"},
              {"MA/MAREAS.BAK", "ma-old"}}},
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
              {"MA/MAREAS.DAT", "ma-new"},
              {"MA/MAREAS.BAK", "ma-old"}}},
        Case{{.import_aka = true, .old_mareas_dat = false},
             {{"CF/CONFIG.DAT", "cfg-new"},
              {"CF/CONFIG.BAK", "cfg-old"},
              {"MA/MAREAS.DAT", "ma-new"},
              {"MA/MAREAS.BAK", "ma-bak"}}},
        Case{
            {.import_aka = true, .old_backups = false, .old_mareas_dat = false},
            {{"CF/CONFIG.DAT", "cfg-new"},
             {"CF/CONFIG.BAK", "cfg-old"},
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
             {{"CF/CONFIG.DAT", "cfg-new"}, {"MA/MAREAS.DAT", "ma-new"}}}));

TEST_F(ReplaceTargetFilesTest, StepsInOrderAndDirectoriesFlushedAfterRenames) {
  Prepare({.import_aka = true});
  FaultyFileSystem logging(host_, 0, dos::kOk);
  ASSERT_EQ(Replace(&logging), std::nullopt);
  std::vector<std::string> changes;
  for (const std::string& entry : logging.log()) {
    if (entry.starts_with("Delete") || entry.starts_with("Rename") ||
        entry.starts_with("FlushDirectory")) {
      changes.push_back(entry);
    }
  }
  EXPECT_EQ(changes, (std::vector<std::string>{
                         "Delete CF\\CONFIG.BAK",
                         "Rename CF\\CONFIG.DAT -> CF\\CONFIG.BAK",
                         "Rename CF\\CONFIG.TMP -> CF\\CONFIG.DAT",
                         "FlushDirectory CF\\CONFIG.DAT",
                         "Delete MA\\MAREAS.BAK",
                         "Rename MA\\MAREAS.DAT -> MA\\MAREAS.BAK",
                         "Rename MA\\MAREAS.TMP -> MA\\MAREAS.DAT",
                         "FlushDirectory MA\\MAREAS.DAT",
                     }));
}

TEST_F(ReplaceTargetFilesTest, WriteProtectedConfigBakEndsWithError5) {
  Prepare({.import_aka = true});
  dir_.MakeReadOnly("CF/CONFIG.BAK");
  ShowAreaStageEnd();
  EXPECT_EQ(Replace(), 5);
  EXPECT_TRUE(console_.run_time_message().starts_with("Runtime error 005 at "));
  EXPECT_EQ(Contents(), (Tree{{"CF/CONFIG.DAT", "cfg-old"},
                              {"CF/CONFIG.TMP", "cfg-new"},
                              {"CF/CONFIG.BAK", "cfg-bak"},
                              {"MA/MAREAS.DAT", "ma-old"},
                              {"MA/MAREAS.TMP", "ma-new"},
                              {"MA/MAREAS.BAK", "ma-bak"}}));
  EXPECT_EQ(Row(11), " \xFE Renaming Files");
}

TEST_F(ReplaceTargetFilesTest, WriteProtectedMareasDatIsFatalError4) {
  Prepare({.import_aka = true});
  dir_.MakeReadOnly("MA/MAREAS.DAT");
  ShowAreaStageEnd();
  EXPECT_EQ(Replace(), 4);
  EXPECT_EQ(console_.run_time_message(), "");
  EXPECT_EQ(Contents(), (Tree{{"CF/CONFIG.DAT", "cfg-new"},
                              {"CF/CONFIG.BAK", "cfg-old"},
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
                              {"MA/MAREAS.DAT", "ma-old"},
                              {"MA/MAREAS.TMP", "ma-new"},
                              {"MA/MAREAS.BAK", "ma-bak"}}));
}

}  // namespace
}  // namespace balvore
