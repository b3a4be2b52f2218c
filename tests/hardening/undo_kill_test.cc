// balvore-inspect undo, killed at each of its renames, links, deletes,
// writes, flushes and changes of owner and mode on a converted installation,
// then run again: at the kill CONFIG.DAT and MAREAS.DAT each hold the file
// undo replaces or the whole file it puts back, the file it replaces is
// kept, the file it puts back is never lost and the .ORG files never
// change; the second undo leaves exactly the files of one uninterrupted
// undo.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "child.h"
#include "installation.h"
#include "kept_promise.h"
#include "support/scratch_dir.h"
#include "traced_run.h"

namespace balvore {
namespace {

using test::FileTree;

std::optional<test::Bytes> Find(const FileTree& tree, const std::string& name) {
  const auto found = tree.find(name);
  if (found == tree.end()) return std::nullopt;
  return found->second;
}

// The test installation after one run of balvore.
test::Installation Converted() {
  test::ScratchDir dir;
  test::MakeInstallation(4).WriteTo(dir);
  test::Child run(dir, test::BalvoreCommand());
  EXPECT_TRUE(run.Finish());
  EXPECT_EQ(run.exit_code(), 0) << run.output();
  test::Installation converted;
  for (const auto& [name, bytes] : test::ReadTree(dir.path())) {
    converted.Write(name, bytes);
  }
  return converted;
}

// Every way `tree`, left by an undo that stopped, breaks its promise, given
// the files `before` it and those `finished` by one uninterrupted undo.
std::vector<std::string> BrokenPromises(const FileTree& tree,
                                        const FileTree& before,
                                        const FileTree& finished) {
  std::vector<std::string> problems;
  for (const std::string stem : {"CF/CONFIG", "MA/MAREAS"}) {
    const std::string data_name = stem + ".DAT";
    const std::string backup_name = stem + ".BAK";
    const std::optional<test::Bytes> data = Find(tree, data_name);
    const std::optional<test::Bytes> backup = Find(tree, backup_name);
    const std::optional<test::Bytes> whole = Find(tree, stem + ".UND");
    const test::Bytes& replaced = before.at(data_name);
    const test::Bytes& put_back = finished.at(data_name);
    if (Find(tree, stem + ".ORG") != Find(before, stem + ".ORG")) {
      problems.push_back(stem + ".ORG changed");
    }
    if (!data) {
      problems.push_back(data_name + " is missing");
    } else if (*data != replaced && *data != put_back) {
      problems.push_back(data_name +
                         " is neither the old file nor the whole "
                         "file put back");
    } else if (*data == put_back && backup != replaced) {
      problems.push_back(data_name + " is put back, but " + backup_name +
                         " is not the file it replaced");
    }
    if (backup && backup != Find(before, backup_name) && backup != replaced) {
      problems.push_back(backup_name +
                         " is neither the earlier backup nor "
                         "the file replaced");
    }
    if (whole && whole != put_back) {
      problems.push_back(stem + ".UND is not the whole file to put back");
    }
    if (data != put_back && backup != put_back && whole != put_back &&
        Find(tree, stem + ".ORG") != put_back) {
      problems.push_back("the file to put back as " + data_name + " is lost");
    }
  }
  return problems;
}

struct UndoKill {
  const test::Conditions* conditions;
  bool from_bak;
};

void PrintTo(const UndoKill& c, std::ostream* out) {
  *out << c.conditions->name << (c.from_bak ? ", from bak" : "");
}

class UndoKillTest : public ::testing::TestWithParam<UndoKill> {};

TEST_P(UndoKillTest, NothingIsLostAndASecondUndoFinishesTheJob) {
  REQUIRE_STRACE();
  const test::Conditions& conditions = *GetParam().conditions;
  test::Command undo = {BALVORE_INSPECT, "undo"};
  if (GetParam().from_bak) undo.insert(undo.end(), {"--from", "bak"});
  const test::Installation converted = Converted();
  const FileTree& before = converted.written();

  FileTree finished;
  {
    test::ScratchDir dir;
    converted.WriteTo(dir);
    const test::Traced run = test::RunTraced(dir, conditions.options, undo);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    finished = test::ReadTree(dir.path());
  }
  const char* source = GetParam().from_bak ? ".BAK" : ".ORG";
  for (const std::string stem : {"CF/CONFIG", "MA/MAREAS"}) {
    ASSERT_EQ(finished.at(stem + ".DAT"), before.at(stem + source)) << stem;
    ASSERT_EQ(finished.at(stem + ".BAK"), before.at(stem + ".DAT")) << stem;
  }
  test::KillAtEveryChange(
      converted, conditions, finished,
      [&](const FileTree& tree) {
        return BrokenPromises(tree, before, finished);
      },
      undo);
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, UndoKillTest,
    ::testing::Values(UndoKill{&test::kConditions[0], false},
                      UndoKill{&test::kConditions[1], false},
                      UndoKill{&test::kConditions[2], false},
                      UndoKill{&test::kConditions[3], false},
                      UndoKill{&test::kConditions[0], true},
                      UndoKill{&test::kConditions[2], true}),
    [](const auto& info) {
      return std::string(info.param.conditions->name) +
             (info.param.from_bak ? "FromBak" : "");
    });

}  // namespace
}  // namespace balvore
