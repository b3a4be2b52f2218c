#include "include_graph.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/scratch_dir.h"

namespace balvore::layers {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(IncludeGraphTest, SourcesIncludeOnlyWhatTheReadmeGraphAllows) {
  for (const std::string& problem : IncludeGraphProblems(BALVORE_SOURCE_DIR)) {
    ADD_FAILURE() << problem;
  }
}

// A tree of two layers, top above low, that keeps to its graph.
class SmallTreeIncludeGraphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Write("README.md", kReadme);
    tree_.Write("src/low/b.h", "#pragma once\n");
    tree_.Write("src/low/b.cc", "#include \"b.h\"\n#include <vector>\n");
    tree_.Write("src/low/b_test.cc",
                "#include \"low/b.h\"\n  #  include \"support/s.h\"\n");
    tree_.Write("src/top/a.cc", "#include \"low/b.h\"\n#include \"top/a.h\"\n");
    tree_.Write("src/top/a.h", "");
    tree_.Write("tests/support/s.h", "");
  }

  static constexpr std::string_view kReadme =
      "# tree\n\n## Source tree\n\n"
      "| Path | May include | What is there |\n"
      "|---|---|---|\n"
      "| `src/top/` | `low/` | the top |\n"
      "| `src/low/` | nothing | the bottom |\n"
      "| `tests/` | | tests |\n\n"
      "## After\n\n| `src/gone/` | `top/` | not in the section |\n";

  test::ScratchDir tree_;
};

TEST_F(SmallTreeIncludeGraphTest, KeepsToItsGraph) {
  EXPECT_THAT(IncludeGraphProblems(tree_.path()), IsEmpty());
}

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

TEST_F(SmallTreeIncludeGraphTest, NamesAFolderWithoutARowAndARowWithoutAFolder) {
  tree_.Write("src/new/e.cc", "#include \"top/a.h\"\n");
  tree_.Write("src/f.cc", "");
  tree_.Write("README.md", std::string(kReadme.substr(0, kReadme.find("| `tests/`"))) +
                               "| `src/old/` | `low/` `mid/` | removed |\n");
  EXPECT_THAT(IncludeGraphProblems(tree_.path()),
              ElementsAre("src/new/: no row in the table of \"## Source "
                          "tree\" in README.md",
                          "README.md:9: src/old/ is not a folder",
                          "README.md:9: src/old/ may include mid/, which has "
                          "no row",
                          "src/f.cc: a file outside the folders of src/"));
}

TEST_F(SmallTreeIncludeGraphTest, NamesACycle) {
  tree_.Write("README.md",
              "## Source tree\n\n| Path | May include | What |\n|---|---|---|\n"
              "| `src/top/` | `low/` | |\n| `src/low/` | `top/` | |\n");
  EXPECT_THAT(IncludeGraphProblems(tree_.path()),
              ElementsAre("README.md: the graph has a cycle: low/ -> top/ -> "
                          "low/"));
}

TEST_F(SmallTreeIncludeGraphTest, NeedsTheTableAndItsColumn) {
  tree_.Write("README.md", "# tree\n");
  EXPECT_THAT(IncludeGraphProblems(tree_.path()),
              testing::Contains("README.md: no section \"## Source tree\""));
  tree_.Write("README.md", "## Source tree\n\n| Path | What |\n|---|---|\n");
  EXPECT_THAT(IncludeGraphProblems(tree_.path()),
              testing::Contains("README.md:3: the table has no column "
                                "\"May include\""));
}

}  // namespace
}  // namespace balvore::layers
