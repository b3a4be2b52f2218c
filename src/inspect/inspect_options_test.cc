// The command line of balvore-inspect: help and version, each command's
// help, and wrong usage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/version.h"
#include "e2e/program_run.h"
#include "inspect/inspect_error.h"
#include "support/inspect_run.h"
#include "support/scratch_dir.h"

namespace balvore::inspect {
namespace {

// Both spellings of the help option go through the same checks, and only fragments are looked for,
// so the wording around them may change. The version line is compared whole, newline included, and
// BALVORE_VERSION has to be a string literal for the concatenation to compile.
TEST(InspectOptionsTest, HelpNamesEveryCommandAndTheExitCodes) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"-h"}}) {
    const InspectResult result = RunInspect(arguments);
    EXPECT_EQ(result.exit_code, kExitClean);
    for (const char* text : {"check", "preview", "list", "compare", "--version",
                             "2 wrong usage"}) {
      EXPECT_NE(result.out.find(text), std::string::npos) << text;
    }
  }
  const InspectResult version = RunInspect({"--version"});
  EXPECT_EQ(version.exit_code, kExitClean);
  EXPECT_EQ(version.out, "balvore-inspect " BALVORE_VERSION "\n");
}

// The help of check must also name warning codes such as bad-number, not just its options.
TEST(InspectOptionsTest, EachCommandHasItsHelp) {
  struct Case {
    std::string command;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"check", {"--config", "--json", "bad-number", "backup-replaced"}},
      {"preview", {"--config", "--argument", "--json"}},
      {"list", {"FILE", "--json", "--csv", "--type", "--layout"}},
      {"compare", {"OLD", "NEW", "--json", "--type", "--layout"}},
  };
  for (const Case& c : cases) {
    const InspectResult result = RunInspect({c.command, "--help"});
    EXPECT_EQ(result.exit_code, kExitClean) << c.command;
    for (const std::string& option : c.options) {
      EXPECT_NE(result.out.find(option), std::string::npos)
          << c.command << " " << option;
    }
  }
}

// Each case must leave standard output empty, so a caller that reads it as JSON or CSV never takes
// half a result for a whole one.
TEST(InspectOptionsTest, WrongUsageIsExitCode2OnStandardError) {
  const std::vector<std::vector<std::string>> wrong = {
      {},
      {"frobnicate"},
      {"check", "--bogus"},
      {"list"},
      {"compare", "ONE"},
      {"list", "X", "--json", "--csv"},
      {"preview", "--config"},
      // Help or the version asked for beside a word that is not expected.
      {"nosuch", "--help"},
      {"--help", "nosuch"},
      {"check", "extra", "--help"},
      {"--bogus", "--help"},
      {"nosuch", "--version"}};
  for (const auto& arguments : wrong) {
    const InspectResult result = RunInspect(arguments);
    EXPECT_EQ(result.exit_code, kExitUsage)
        << testing::PrintToString(arguments);
    EXPECT_TRUE(result.out.empty()) << testing::PrintToString(arguments);
    EXPECT_FALSE(result.err.empty()) << testing::PrintToString(arguments);
  }
  // The unknown word wins over --help. Only the start of the message is compared.
  const InspectResult unknown = RunInspect({"nosuch", "--help"});
  EXPECT_TRUE(unknown.err.starts_with(
      "balvore-inspect: unknown command nosuch; the commands are check, "
      "preview, list"))
      << unknown.err;
  // Adding --help must not alter the message.
  EXPECT_EQ(RunInspect({"nosuch"}).err, unknown.err);
}

// Through a pipe the tables carry no control sequence.
TEST(InspectOptionsTest, NoColourWhenStandardOutputIsNoTerminal) {
  // The real programs run here, as the case needs a process with an output of its own. No --config
  // is passed, so the sample has to stand in the working directory, and the ASSERT ends the test
  // if it was not made.
  test::ScratchDir dir;
  ASSERT_EQ(
      test::RunProgram(BALVORE_MAKE_SAMPLE, {dir.path().string()}, dir.path())
          .exit_code,
      0);
  for (const char* command : {"check", "preview"}) {
    const test::ProgramResult result =
        test::RunProgram(BALVORE_INSPECT, {command}, dir.path());
    EXPECT_EQ(result.exit_code, 0) << command;
    EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << command;
    // Finding this text shows that output was captured at all; otherwise an empty output would
    // pass the escape check above.
    EXPECT_NE(result.output.find("No warnings."), std::string::npos) << command;
  }
}

}  // namespace
}  // namespace balvore::inspect
