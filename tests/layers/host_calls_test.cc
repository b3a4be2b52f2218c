/*
 * Runs the scan on the project's own tree, where each message is a failure, and on a small tree
 * written to a scratch directory, where the messages must match exactly in text and order.
 */
#include "host_calls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/scratch_dir.h"

namespace balvore::layers {
namespace {

using ::testing::ElementsAre;

TEST(HostCallsTest, OnlyPlatformCallsTheHost) {
  // ADD_FAILURE does not end the test, so one run lists every offending line.
  for (const std::string& problem : HostCallProblems(BALVORE_SOURCE_DIR)) {
    ADD_FAILURE() << problem;
  }
}

// A small tree: host calls and headers in a file of another folder are
// named; platform/'s files, tests, comments and texts may say anything.
TEST(HostCallsTest, NamesEachHostCallOutsidePlatform) {
  test::ScratchDir tree;
  tree.Write(
      "src/platform/host.cc",
      "#include <unistd.h>\n#include <fstream>\nint f() { return isatty(1); }\n");
  tree.Write("src/top/a_test.cc", "#include <filesystem>\nstd::ifstream in;\n");
  // Near misses that must stay silent: names in both kinds of comment, one of them spanning two
  // lines, a literal with an escaped quote before "getenv", and longer identifiers that merely
  // contain "fopen" or "signal".
  tree.Write("src/top/clean.cc",
             "#include <vector>\n#include \"platform/host.h\"\n"
             "// std::filesystem is platform's\n"
             "const char* kText = \"fopen(\\\" getenv\";\n"
             "/* ofstream\n   getenv */ int my_fopen_count = 0;\n"
             "int signals = 0;\n");
  tree.Write("src/top/a.cc",
             "#include <vector>\n"
             "  #  include <filesystem>\n"
             "#include <sys/stat.h>\n"
             "auto size = std::filesystem::file_size(\"x\");\n"
             "std::ifstream in(\"x\");  // a file\n"
             "FILE* f = ::fopen(\"x\", \"rb\");\n"
             "const char* home = getenv(\"HOME\");\n");
  tree.Write("src/top/b.h", "#include <windows.h>\n");
  // ElementsAre also rejects extra messages, so the other three files must yield none.
  EXPECT_THAT(
      HostCallProblems(tree.path()),
      ElementsAre(
          "src/top/a.cc:2: includes <filesystem>, a host header outside platform/",
          "src/top/a.cc:3: includes <sys/stat.h>, a host header outside platform/",
          "src/top/a.cc:4: calls the host (std::filesystem) outside platform/",
          "src/top/a.cc:5: calls the host (ifstream) outside platform/",
          "src/top/a.cc:6: calls the host (fopen) outside platform/",
          "src/top/a.cc:7: calls the host (getenv) outside platform/",
          "src/top/b.h:1: includes <windows.h>, a host header outside platform/"));
}

}  // namespace
}  // namespace balvore::layers
