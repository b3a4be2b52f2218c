/*
 * Tests what the console's renderings and the character conversion put out. For the terminal
 * rendering, a FramedConsole joins a console to a recorded terminal and a clock that stands still
 * until the test moves it, so which operations share a frame is fixed. The writes are checked as
 * exact bytes or, where the bytes may differ, decoded into the screen they leave. For the plain
 * rendering, a Screen is drawn directly and its text compared.
 */
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/run_end.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/display.h"
#include "console/plain_rendering.h"
#include "console/terminal_rendering.h"
#include "platform/standard_output.h"
#include "support/decoded_terminal.h"

namespace balvore {
namespace {

using test::DecodedTerminal;
using test::Difference;

// What an 80 x 25 test terminal went through: each write, and whether the
// keyboard is quiet now. A broken one takes no more writes.
struct TerminalLog {
  std::vector<std::string> writes;
  bool quiet = false;
  bool broken = false;
};

// Keeps its record in a log owned by the test, which can so be read and broken while the console
// owns the terminal. The log must outlive it.
class RecordedTerminal : public StandardOutput {
 public:
  explicit RecordedTerminal(TerminalLog& log) : log_(log) {}
  bool IsTerminal() const override { return true; }
  std::optional<TerminalSize> Size() const override {
    return TerminalSize{80, 25};
  }
  void QuietKeyboard() override { log_.quiet = true; }
  void RestoreKeyboard() override { log_.quiet = false; }
  bool Write(std::string_view bytes) override {
    if (log_.broken) return false;
    log_.writes.emplace_back(bytes);
    return true;
  }

 private:
  TerminalLog& log_;
};

// A console drawing on a RecordedTerminal in frames, on a clock the test
// moves.
struct FramedConsole {
  explicit FramedConsole(bool colour = true) {
    TerminalRendering::Options options;
    options.colour = colour;
    // The clock reads `now` through `this`, so a FramedConsole must stay where it was built.
    options.clock = [this] { return now; };
    console = std::make_unique<Console>(std::make_unique<TerminalRendering>(
        std::make_unique<RecordedTerminal>(log), options));
  }
  std::string Bytes() const {
    std::string bytes;
    for (const std::string& write : log.writes) bytes += write;
    return bytes;
  }

  std::chrono::steady_clock::time_point now;
  TerminalLog log;
  // Declared last and so destroyed first, while the log and the clock's time still exist.
  std::unique_ptr<Console> console;
};

// Starts from a fresh terminal, so `bytes` has to hold everything sent since the start.
DecodedTerminal Decoded(std::string_view bytes) {
  DecodedTerminal terminal;
  terminal.Apply(bytes);
  return terminal;
}

TEST(Cp437Test, BlockCornerAndControlCodesBecomePrintableUtf8) {
  EXPECT_EQ(Cp437ToUtf8("\xFE"), "\u25A0");
  EXPECT_EQ(Cp437ToUtf8("\xC0"), "\u2514");
  EXPECT_EQ(Cp437ToUtf8("a\x81z"), "a\u00FCz");
  EXPECT_EQ(Cp437ToUtf8("\x1B[2J"),
            "\u2190[2J");  // no escape reaches a terminal
  // Built by length, because a NUL in a plain literal would end the string at once.
  EXPECT_EQ(Cp437ToUtf8(std::string(1, '\0')), " ");
}

// The reference streams are what the first design sent, one write per
// operation, each operation as its own control sequence: the frames must
// leave the terminal showing exactly the same.
TEST(TerminalRenderingTest, FramesShowWhatTheOperationsOwnSequencesShowed) {
  struct Case {
    const char* name;
    std::function<void(Console&)> draw;
    std::string reference;
  };
  const Case cases[] = {
      {"colours, a move, a move outside, a line end and a clear to its end",
       [](Console& console) {
         console.ClearScreen();
         console.SetForeground(9);
         console.SetForeground(4);
         console.SetBackground(1);
         console.MoveCursor(24, 1);
         console.WriteText(" \xFE ok");
         // Column 0 lies outside the screen and the cursor stays in row 1, so the line end leads
         // to row 2, not row 4.
         console.MoveCursor(0, 3);
         console.EndLine();
         console.ClearToLineEnd();
       },
       "\x1b[0m\x1b[2J\x1b[H\x1b[94m\x1b[31m\x1b[44m\x1b[1;24H \u25A0 ok"
       "\r\n\x1b[K"},
      {"a wrap after column 80",
       [](Console& console) {
         console.ClearScreen();
         console.MoveCursor(78, 1);
         // "abc" fills columns 78 to 80 of row 1 and "d" lands in column 1 of row 2.
         console.WriteText("abcd");
         console.MoveCursor(80, 2);
         console.WriteText("x");
       },
       "\x1b[0m\x1b[2J\x1b[H\x1b[1;78Habc\r\nd\x1b[2;80Hx\r\n"},
      {"a second clear in the current colours and a scroll at the bottom",
       [](Console& console) {
         console.ClearScreen();
         console.WriteText("top");
         console.SetForeground(12);
         console.SetBackground(0);
         console.ClearScreen();
         console.WriteText("first");
         console.MoveCursor(1, 25);
         console.WriteText("last");
         // Scrolls by one: "first" leaves the top, "last" moves up to row 24 and "below" is
         // written on row 25.
         console.EndLine();
         console.WriteText("below");
       },
       "\x1b[0m\x1b[2J\x1b[Htop\x1b[91m\x1b[40m\x1b[91m\x1b[40m\x1b[2J\x1b[H"
       "first\x1b[25;1Hlast\r\nbelow"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FramedConsole framed;
    c.draw(*framed.console);
    framed.console->Finish();
    // The streams differ in bytes, so the two decoded screens are compared.
    EXPECT_EQ(Difference(Decoded(framed.Bytes()), Decoded(c.reference)), "");
  }
}

TEST(TerminalRenderingTest, AFrameGoesOutAtMostEverySixtiethOfASecond) {
  FramedConsole framed;
  Console& console = *framed.console;
  console.ClearScreen();  // the first operation: a frame at once
  ASSERT_EQ(framed.log.writes.size(), 1u);
  EXPECT_EQ(framed.log.writes[0], "\x1b[0m\x1b[2J\x1b[H");
  console.WriteText("one");
  // Half an interval is too early, so "one" and " two" wait and go out with " three".
  framed.now += TerminalRendering::kFrameInterval / 2;
  console.WriteText(" two");
  EXPECT_EQ(framed.log.writes.size(), 1u);
  framed.now += TerminalRendering::kFrameInterval / 2;
  console.WriteText(" three");  // the interval is over: one frame of all
  ASSERT_EQ(framed.log.writes.size(), 2u);
  EXPECT_EQ(Decoded(framed.Bytes()).RowText(1), "one two three");
  console.WriteText(" four");
  EXPECT_EQ(framed.log.writes.size(), 2u);
  console.ShowNow();  // the run is about to wait
  ASSERT_EQ(framed.log.writes.size(), 3u);
  // The 13 characters of "one two three" leave the cursor in column 14; one step right reaches
  // column 15, where "four" starts.
  EXPECT_EQ(framed.log.writes[2], "\x1b[Cfour");  // the blank is there already
  console.ShowNow();                              // nothing new: nothing sent
  EXPECT_EQ(framed.log.writes.size(), 3u);
  console.EndLine();
  console.Finish();  // the last frame, then the terminal's own colours
  // Finish adds two writes: the line end still waiting and the reset.
  ASSERT_EQ(framed.log.writes.size(), 5u);
  EXPECT_EQ(framed.log.writes[3], "\r\n");
  EXPECT_EQ(framed.log.writes[4], "\x1b[0m");
}

// Between frames the progress row costs no drawing: the frame that falls
// due shows its latest state, and the last frame the final one.
TEST(TerminalRenderingTest, ProgressReachesTheTerminalInTheFramesThatFallDue) {
  FramedConsole framed;
  Console& console = *framed.console;
  auto shown = [&] {  // row 11 behind its label, as the terminal shows it
    const std::string row = Decoded(framed.Bytes()).RowText(11);
    const std::string label = "Curr. Area: ";
    return row.substr(row.find(label) + label.size());
  };
  console.ClearScreen();
  BeginAreaProgress(console);
  framed.now += TerminalRendering::kFrameInterval;
  ShowAreaProgress(console, "FIRST", 1, 500);  // due: drawn and sent
  // One write for the clear and one for this call; what BeginAreaProgress drew in between waited
  // for the second.
  ASSERT_EQ(framed.log.writes.size(), 2u);
  // The count starts 52 columns after the name does: 5 + 47 here, 7 + 45 and 4 + 48 below.
  EXPECT_EQ(shown(), "FIRST" + std::string(47, ' ') + "(1/500)");
  // The clock stands still, so these 298 calls add no write.
  for (int number = 2; number < 300; ++number) {
    ShowAreaProgress(console, "AREA" + std::to_string(number), number, 500);
  }
  EXPECT_EQ(framed.log.writes.size(), 2u);
  framed.now += TerminalRendering::kFrameInterval;
  ShowAreaProgress(console, "AREA300", 300, 500);
  ASSERT_EQ(framed.log.writes.size(), 3u);
  EXPECT_EQ(shown(), "AREA300" + std::string(45, ' ') + "(300/500)");
  ShowAreaProgress(console, "LAST", 500, 500);
  console.Finish();
  EXPECT_EQ(shown(), "LAST" + std::string(48, ' ') + "(500/500)");
}

TEST(TerminalRenderingTest,
     RunTimeMessageFollowsTheScreenWhereTheCursorStands) {
  FramedConsole framed;
  Console& console = *framed.console;
  console.ClearScreen();
  console.SetForeground(10);
  console.WriteText("row");
  console.WriteRunTimeMessage("Runtime error 002 at 0000:0001.\r\n");
  console.Finish();
  const std::string reference =
      "\x1b[0m\x1b[2J\x1b[H\x1b[92mrowRuntime error 002 at 0000:0001.\r\n";
  // The message takes the green still selected and starts right behind "row".
  EXPECT_EQ(Difference(Decoded(framed.Bytes()), Decoded(reference)), "");
  EXPECT_TRUE(framed.Bytes().ends_with("0001.\r\n\x1b[0m"));
}

TEST(TerminalRenderingTest, WithoutColourNoColourIsSelected) {
  FramedConsole framed(/*colour=*/false);
  Console& console = *framed.console;
  console.ClearScreen();
  console.SetForeground(12);
  console.SetBackground(0);
  console.MoveCursor(5, 2);
  console.WriteText("text");
  console.WriteRunTimeMessage("message");
  console.Finish();
  const std::string bytes = framed.Bytes();
  // Not even the closing reset is sent, since no colour was ever selected.
  EXPECT_EQ(bytes, "\x1b[2J\x1b[H\x1b[2;5Htextmessage");
}

TEST(TerminalRenderingTest, ATerminalThatTakesNothingEndsTheRun) {
  FramedConsole framed;
  framed.log.broken = true;
  try {
    // The first operation sends a frame at once, so the refused write shows here.
    framed.console->ClearScreen();
    FAIL() << "the run went on";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.exit_code, 162);
  }
}

// The process may end by a termination request right after the run, before
// any destructor: the modes must be back already.
TEST(TerminalRenderingTest, AFailedLastFrameStillRestoresTheKeyboard) {
  FramedConsole framed;
  framed.console->ClearScreen();
  EXPECT_TRUE(framed.log.quiet);
  // With the clock unmoved the text stays unsent, which gives Finish a frame to fail on.
  framed.console->WriteText("not sent yet");
  framed.log.broken = true;
  EXPECT_THROW(framed.console->Finish(), RunEnd);
  // Checked while the console still exists, so no destructor can have done it.
  EXPECT_FALSE(framed.log.quiet);
}

TEST(PlainRenderingTest, PrintsRowsUpToTheLastTextWithoutTrailingBlanks) {
  Screen screen;
  screen.MoveCursor(3, 1);
  screen.Write("first  ");
  screen.MoveCursor(1, 4);
  screen.Write(" \xFE fourth");
  screen.MoveCursor(1, 10);
  // Blanks before the text and the empty rows 2 and 3 stay, the two blanks after "first" go, and
  // the cursor in row 10 adds no rows.
  EXPECT_EQ(PlainRendering::Render(screen, false, ""),
            "  first\n\n\n \u25A0 fourth\n");
}

TEST(PlainRenderingTest, AfterARunTimeErrorTheMessageFollowsTheCursor) {
  Screen screen;
  screen.Write("banner");
  screen.MoveCursor(1, 3);
  screen.Write(" \xFE Reading Configuration");
  screen.MoveCursor(1, 5);
  screen.Write("below the cursor");
  // Column 25 is just behind the 24 characters of row 3, so nothing is cut from them; row 5 is
  // left out.
  screen.MoveCursor(25, 3);
  EXPECT_EQ(
      PlainRendering::Render(screen, true,
                             "Runtime error 002 at 1234:00AB.\r\n"),
      "banner\n\n \u25A0 Reading ConfigurationRuntime error 002 at 1234:00AB.\r\n");
}

TEST(PlainRenderingTest, BlankScreenPrintsNothing) {
  EXPECT_EQ(PlainRendering::Render(Screen(), false, ""), "");
}

}  // namespace
}  // namespace balvore
