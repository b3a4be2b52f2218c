// The program in a real terminal: tmux reads back what its control
// sequences drew, with the colours of the screen map and the cursor.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/standard_installation.h"
#include "terminal/tmux_run.h"

namespace balvore::test {
namespace {

using sample::ImailCf;
using sample::ImailCfFile;

constexpr int kBlack = 0;
constexpr int kLightBlue = 9;
constexpr int kLightGreen = 10;
constexpr int kLightCyan = 11;
constexpr int kLightRed = 12;
constexpr int kYellow = 14;
constexpr int kWhite = 15;

struct RowColours {
  int fg = kDefault;
  int bg = kDefault;
};

// The banner colours of rows 1 to 6 (rows 4 and 6 are empty), then one entry
// per row from row 7 on.
std::vector<RowColours> WithBannerColours(const std::vector<RowColours>& rest) {
  std::vector<RowColours> colours = {{kLightBlue}, {kLightCyan}, {kWhite},
                                     {},           {kYellow},    {}};
  colours.insert(colours.end(), rest.begin(), rest.end());
  return colours;
}

// The screen after a run that finds no IMAIL.AR.
std::vector<std::string> MissingImailArRows() {
  std::vector<std::string> rows = BannerRows();
  rows.insert(rows.end(),
              {Stage("Reading Configuration, Done."),
               Stage("I/O Error while accessing \"imail\\IMAIL.AR\""),
               Stage("Exiting with errorlevel #3")});
  return rows;
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmux_ = FindTmux();
    if (!tmux_) GTEST_SKIP() << "tmux is not installed";
  }

  TerminalRun Run(const TerminalSetup& setup = {}) {
    return RunInTerminal(*tmux_, BALVORE_PROGRAM, {kSettingsFile},
                         installation_.path(), sockets_.path(), setup);
  }

  // Rows 1 to rows.size(): the text exactly, every row below empty, and
  // every cell from the first to the last non-blank one of a row in that
  // row's colours.
  static void ExpectScreen(const TerminalRun& run,
                           const std::vector<std::string>& rows,
                           const std::vector<RowColours>& colours) {
    ASSERT_EQ(run.rows.size(), 25u);
    for (size_t i = 0; i < run.rows.size(); ++i) {
      const std::string expected = i < rows.size() ? rows[i] : "";
      EXPECT_EQ(run.rows[i].Text(), expected) << "row " << i + 1;
      if (i < colours.size()) ExpectRowColours(run.rows[i], colours[i], i + 1);
    }
  }

  // Each UTF-8 line as the rows of `columns` characters it fills.
  static std::vector<std::string> CutAt(const std::vector<std::string>& lines,
                                        size_t columns) {
    std::vector<std::string> rows;
    for (const std::string& line : lines) {
      std::string row;
      size_t characters = 0;
      for (const char c : line) {
        const bool starts_character =
            (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (starts_character && characters == columns) {
          rows.push_back(row);
          row.clear();
          characters = 0;
        }
        row += c;
        characters += starts_character;
      }
      rows.push_back(row);
    }
    return rows;
  }

  // Wine's console shows a black background in the terminal's own colours;
  // every other colour it sends as it is.
  static bool SameBackground(int shown, int expected) {
#ifdef BALVORE_PROGRAM_UNDER_WINE
    if (expected == 0 && shown == -1) return true;
#endif
    return shown == expected;
  }

  static void ExpectRowColours(const CapturedRow& row, RowColours colours,
                               size_t number) {
    const std::vector<CapturedCell>& cells = row.cells;
    size_t first = 0;
    while (first < cells.size() && cells[first].glyph == " ") ++first;
    size_t end = cells.size();
    while (end > first && cells[end - 1].glyph == " ") --end;
    for (size_t column = first; column < end; ++column) {
      const CapturedCell& cell = cells[column];
      if (cell.fg != colours.fg || !SameBackground(cell.bg, colours.bg)) {
        ADD_FAILURE() << "row " << number << " column " << column + 1
                      << ": colours " << cell.fg << " on " << cell.bg
                      << ", expected " << colours.fg << " on " << colours.bg;
        return;  // one report per row
      }
    }
  }

  std::optional<std::filesystem::path> tmux_;
  Installation installation_;
  ScratchDir sockets_;
};

// The screen map tests, each also on a terminal that takes the first frame
// only after a while.
class ScreenMapTest : public TerminalTest,
                      public ::testing::WithParamInterface<bool> {
 protected:
  TerminalRun Run() {
    TerminalSetup setup;
    setup.slow_first_frame = GetParam();
    return TerminalTest::Run(setup);
  }
};

// A slow first frame is the program waiting in its write to a terminal
// whose output is stopped. The Windows program under Wine never writes to
// the terminal: it draws into Wine's console, which does.
#ifdef BALVORE_PROGRAM_UNDER_WINE
constexpr bool kSlowFirstFrames[] = {false};
#else
constexpr bool kSlowFirstFrames[] = {false, true};
#endif
INSTANTIATE_TEST_SUITE_P(FirstFrame, ScreenMapTest,
                         ::testing::ValuesIn(kSlowFirstFrames),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Slow" : "AtOnce";
                         });

TEST_P(ScreenMapTest, SuccessfulRunDrawsTheScreenMapAndLeavesTheCursorOnRow14) {
  WriteStandardInstallation(installation_, {"IMPORTAKA"});

  const TerminalRun run = Run();

  EXPECT_EQ(run.exit_code, 0);
  const std::vector<std::string> rows = SuccessfulRunRows(true);
  ExpectScreen(run, rows,
               WithBannerColours({{kLightGreen},
                                  {kLightGreen},
                                  {kLightGreen},
                                  {kLightGreen},
                                  {kLightGreen},
                                  {},
                                  {kLightGreen}}));
  EXPECT_EQ(run.cursor_column, 1);
  EXPECT_EQ(run.cursor_row, 14);
}

TEST_P(ScreenMapTest, FatalErrorLinesAreLightRedOnBlack) {
  WriteStandardInstallation(installation_, {});
  installation_.Remove(kImailArFile);

  const TerminalRun run = Run();

  EXPECT_EQ(run.exit_code, 3);
  const std::vector<std::string> rows = MissingImailArRows();
  ExpectScreen(run, rows,
               WithBannerColours(
                   {{kLightGreen}, {kLightRed, kBlack}, {kLightRed, kBlack}}));
}

TEST_P(ScreenMapTest, RevisionGateLinesAreLightRed) {
  WriteStandardInstallation(installation_, {});
  ImailCf cf = StandardImailCf();
  cf.config_revision = 4;
  installation_.Write(kImailCfFile, ImailCfFile(cf));

  const TerminalRun run = Run();

  EXPECT_EQ(run.exit_code, 254);
  std::vector<std::string> rows = BannerRows();
  rows.insert(
      rows.end(),
      {Stage("Reading Configuration, Done."),
       Stage("Detected IMAIL 1.75 Configuration-Files."),
       Stage("This version of BALVORE only supports IMAIL 1.7x (Rev. 5) !"),
       Stage("Maybe you should upgrade IMAIL to a newer version ?!?")});
  ExpectScreen(run, rows,
               WithBannerColours(
                   {{kLightGreen}, {kLightGreen}, {kLightRed}, {kLightRed}}));
}

// A terminal that cannot place the cursor, or is too small for the screen,
// gets the screen printed once at the end, as a pipe does: plain lines in
// the terminal's own colours.
TEST_F(TerminalTest, DumbTerminalGetsThePlainScreen) {
  WriteStandardInstallation(installation_, {"IMPORTAKA"});
  TerminalSetup setup;
  setup.environment = {"TERM=dumb"};

  const TerminalRun run = Run(setup);

  EXPECT_EQ(run.exit_code, 0);
  const std::vector<std::string> rows = SuccessfulRunRows(true);
  ExpectScreen(run, rows, std::vector<RowColours>(rows.size()));
  EXPECT_EQ(run.lines, rows);
  EXPECT_EQ(run.cursor_column, 1);
  EXPECT_EQ(run.cursor_row, 14);
}

TEST_F(TerminalTest, TerminalSmallerThanTheScreenGetsThePlainScreen) {
  WriteStandardInstallation(installation_, {"IMPORTAKA"});
  TerminalSetup setup;
  setup.columns = 40;
  setup.rows = 10;

  const TerminalRun run = Run(setup);

  EXPECT_EQ(run.exit_code, 0);
#ifdef BALVORE_PROGRAM_UNDER_WINE
  // Wine's console wraps the long lines itself and sends each row of the
  // pane apart, so the pane's lines are the rows cut at 40 columns.
  EXPECT_EQ(run.lines, CutAt(SuccessfulRunRows(true), 40));
#else
  EXPECT_EQ(run.lines, SuccessfulRunRows(true));  // wrapped lines joined
#endif
  ASSERT_EQ(run.rows.size(), 10u);
  for (size_t i = 0; i < run.rows.size(); ++i) {
    ExpectRowColours(run.rows[i], RowColours{}, i + 1);
  }
}

TEST_F(TerminalTest, NoColorDrawsTheScreenMapInTheTerminalsOwnColours) {
  WriteStandardInstallation(installation_, {});
  installation_.Remove(kImailArFile);
  TerminalSetup setup;
  setup.environment = {"NO_COLOR=1"};

  const TerminalRun run = Run(setup);

  EXPECT_EQ(run.exit_code, 3);
  const std::vector<std::string> rows = MissingImailArRows();
  ExpectScreen(run, rows, std::vector<RowColours>(rows.size()));
  EXPECT_EQ(run.cursor_column, 1);
  EXPECT_EQ(run.cursor_row, 10);
}

}  // namespace
}  // namespace balvore::test
