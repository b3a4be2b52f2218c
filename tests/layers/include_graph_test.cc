/*
 * Runs IncludeGraphProblems first on the real source tree, where each problem becomes a failure of
 * its own, and then on a tiny tree in a scratch directory. The fixture writes a tree without
 * problems before each test, and a test then adds, overwrites or removes files, so the messages it
 * expects come from its own edits. Except where the table is missing, the messages are compared
 * whole and in order, so their wording, their line numbers and the order of the report are all
 * held fixed.
 */
#include "include_graph.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/scratch_dir.h"

namespace balvore::layers {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(IncludeGraphTest, SourcesIncludeOnlyWhatTheFolderGraphAllows) {
  for (const std::string& problem : IncludeGraphProblems(BALVORE_SOURCE_DIR)) {
    // ADD_FAILURE does not end the test, so one run lists all the problems of the tree.
    ADD_FAILURE() << problem;
  }
}

// A tree of two layers, top above low, that keeps to its graph.
class SmallTreeIncludeGraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Write("src/layers.txt", kTable);
    tree_.Write("src/low/b.h", "#pragma once\n");
    // A quoted name without a folder means a header beside the file; the one in angle brackets is
    // outside the graph.
    tree_.Write("src/low/b.cc", "#include \"b.h\"\n#include <vector>\n");
    // Blanks before and after the # still make a directive, and support/ is allowed here because
    // the file is a *_test.cc.
    tree_.Write("src/low/b_test.cc",
                "#include \"low/b.h\"\n  #  include \"support/s.h\"\n");
    tree_.Write("src/top/a.cc", "#include \"low/b.h\"\n#include \"top/a.h\"\n");
    tree_.Write("src/top/a.h", "");
    tree_.Write("tests/support/s.h", "");
  }

  static constexpr std::string_view kTable =
      "# The folders of the tree.\n"
      "\n"
      "top:  low   # the top\r\n"
      "low:\n";

  test::ScratchDir tree_;
};

TEST_F(SmallTreeIncludeGraphTest, KeepsToItsGraph) {
  EXPECT_THAT(IncludeGraphProblems(tree_.path()), IsEmpty());
}

// The report goes by path, not by the order of writing: c.cc comes before c.h, although c.h is
// written first.
TEST_F(SmallTreeIncludeGraphTest, NamesEachIncludeTheGraphDoesNotAllow) {
  tree_.Write("src/low/c.h", "#pragma once\n\n#include \"top/a.h\"\n");
  tree_.Write("src/low/c.cc", "#include \"support/s.h\"\n");
  tree_.Write("src/top/d.cc", "#include \"other/x.h\"\n");
  EXPECT_THAT(
      IncludeGraphProblems(tree_.path()),
      ElementsAre(
          "src/low/c.cc:1: includes \"support/s.h\", test support that only "
          "*_test.cc may include",
          "src/low/c.h:3: includes \"top/a.h\", but low/ may include no "
          "other folder",
          "src/top/d.cc:1: includes \"other/x.h\", which is in no folder of "
          "src/ or tests/"));
}

// Files that stand alone include no header of another of them, by either
// way of naming it; their tests and the other files of the folder may.
TEST_F(SmallTreeIncludeGraphTest, NamesAnIncludeBetweenFilesThatStandAlone) {
  tree_.Write("src/layers.txt", std::string(kTable) + "alone: top/*_cmd\n");
  tree_.Write("src/top/one_cmd.h", "#pragma once\n");
  tree_.Write("src/top/two_cmd.h", "#pragma once\n#include \"one_cmd.h\"\n");
  tree_.Write("src/top/two_cmd.cc",
              "#include \"top/two_cmd.h\"\n#include \"top/a.h\"\n"
              "#include \"top/one_cmd.h\"\n");
  tree_.Write("src/top/two_cmd_test.cc", "#include \"top/one_cmd.h\"\n");
  tree_.Write("src/top/a.cc",
              "#include \"top/one_cmd.h\"\n#include \"top/two_cmd.h\"\n");
  EXPECT_THAT(
      IncludeGraphProblems(tree_.path()),
      ElementsAre("src/top/two_cmd.cc:3: includes \"top/one_cmd.h\", but the "
                  "files of top/*_cmd stand alone (src/layers.txt:5)",
                  "src/top/two_cmd.h:2: includes \"one_cmd.h\", but the files "
                  "of top/*_cmd stand alone (src/layers.txt:5)"));
}

TEST_F(SmallTreeIncludeGraphTest, NamesARowOfFilesThatIsNoPattern) {
  // The first row has no slash and no star, the second has a slash after its star; the third is
  // well formed but names a folder the table lacks.
  tree_.Write(
      "src/layers.txt",
      std::string(kTable) + "alone: top\nalone: top/*a/b\nalone: mid/*_cmd\n");
  EXPECT_THAT(
      IncludeGraphProblems(tree_.path()),
      ElementsAre("src/layers.txt:5: not a row \"alone: folder/name*name\"",
                  "src/layers.txt:6: not a row \"alone: folder/name*name\"",
                  "src/layers.txt:7: mid/ has no row"));
}

TEST_F(SmallTreeIncludeGraphTest,
       NamesAFolderWithoutARowAndARowWithoutAFolder) {
  tree_.Write("src/new/e.cc", "#include \"top/a.h\"\n");
  tree_.Write("src/f.cc", "");
  // Of the two folders old/ may include, low has a row, so only mid is reported. Problems of the
  // table come before those of single files such as src/f.cc.
  tree_.Write("src/layers.txt", "top: low\nlow:\nold: low mid\n");
  EXPECT_THAT(IncludeGraphProblems(tree_.path()),
              ElementsAre("src/new/: no row in src/layers.txt",
                          "src/layers.txt:3: src/old/ is not a folder",
                          "src/layers.txt:3: src/old/ may include mid/, which "
                          "has no row",
                          "src/f.cc: a file outside the folders of src/"));
}

TEST_F(SmallTreeIncludeGraphTest, TestsMayAlsoIncludeWhatTheTestsRowNames) {
  tree_.Write("src/layers.txt", "top: low\nlow:\n*_test.cc: top\n");
  tree_.Write("src/low/c_test.cc", "#include \"top/a.h\"\n");
  tree_.Write("src/low/c.cc", "#include \"top/a.h\"\n");
  EXPECT_THAT(IncludeGraphProblems(tree_.path()),
              ElementsAre("src/low/c.cc:1: includes \"top/a.h\", but low/ may "
                          "include no other folder"));

  // An unknown folder in the tests row does not cancel the rest of it: c_test.cc may still include
  // top/a.h.
  tree_.Write("src/layers.txt", "top: low\nlow:\n*_test.cc: top mid\n");
  EXPECT_THAT(IncludeGraphProblems(tree_.path()),
              ElementsAre("src/layers.txt:3: the tests may include mid/, which "
                          "has no row",
                          "src/low/c.cc:1: includes \"top/a.h\", but low/ may "
                          "include no other folder"));
}

TEST_F(SmallTreeIncludeGraphTest, NamesACycle) {
  tree_.Write("src/layers.txt", "top: low\nlow: top\n");
  EXPECT_THAT(IncludeGraphProblems(tree_.path()),
              ElementsAre("src/layers.txt: the graph has a cycle: low/ -> "
                          "top/ -> low/"));
}

TEST_F(SmallTreeIncludeGraphTest, NamesEachLineThatIsNotARow) {
  tree_.Write("src/layers.txt",
              "top: low ../low\nlow:\nlow: top\ntop low\nsrc/mid: low\n");
  EXPECT_THAT(
      IncludeGraphProblems(tree_.path()),
      ElementsAre(
          "src/layers.txt:1: \"../low\" is not a folder name such as "
          "\"common\"",
          "src/layers.txt:3: a second row for low/, after line 2",
          "src/layers.txt:4: not a row \"folder: the folders it may include\"",
          "src/layers.txt:5: not a row \"folder: the folders it may include\""));
}

TEST_F(SmallTreeIncludeGraphTest, NeedsTheTable) {
  std::filesystem::remove(tree_.path() / "src/layers.txt");
  // Contains leaves room for further messages beside this one.
  EXPECT_THAT(IncludeGraphProblems(tree_.path()),
              testing::Contains("src/layers.txt: no such file"));
}

}  // namespace
}  // namespace balvore::layers
