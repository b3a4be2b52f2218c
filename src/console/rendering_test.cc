#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/cp437.h"
#include "console/plain_rendering.h"
#include "console/terminal_rendering.h"
#include "platform/standard_output.h"

namespace balvore {
namespace {

// An 80 x 25 terminal that keeps every byte written to it in `bytes`.
class RecordedTerminal : public StandardOutput {
 public:
  explicit RecordedTerminal(std::string& bytes) : bytes_(bytes) {}
  bool IsTerminal() const override { return true; }
  std::optional<TerminalSize> Size() const override {
    return TerminalSize{80, 25};
  }
  void QuietKeyboard() override {}
  void RestoreKeyboard() override {}
  bool Write(std::string_view bytes) override {
    bytes_ += bytes;
    return true;
  }

 private:
  std::string& bytes_;
};

// Runs `draw` on a console with a terminal rendering and returns what the
// rendering wrote.
template <typename Draw>
std::string TerminalBytes(Draw draw) {
  std::string bytes;
  Console console(std::make_unique<TerminalRendering>(
      std::make_unique<RecordedTerminal>(bytes)));
  draw(console);
  console.Finish();
  return bytes;
}

TEST(Cp437Test, BlockCornerAndControlCodesBecomePrintableUtf8) {
  EXPECT_EQ(Cp437ToUtf8("\xFE"), "\u25A0");
  EXPECT_EQ(Cp437ToUtf8("\xC0"), "\u2514");
  EXPECT_EQ(Cp437ToUtf8("a\x81z"), "a\u00FCz");
  EXPECT_EQ(Cp437ToUtf8("\x1B[2J"), "\u2190[2J");  // no escape reaches a terminal
  EXPECT_EQ(Cp437ToUtf8(std::string(1, '\0')), " ");
}

TEST(TerminalRenderingTest, EachOperationIsSentAsItsControlSequence) {
  const std::string bytes = TerminalBytes([](Console& console) {
    console.ClearScreen();
    console.SetForeground(9);
    console.SetForeground(4);
    console.SetBackground(1);
    console.MoveCursor(24, 1);
    console.WriteText(" \xFE ok");
    console.MoveCursor(0, 3);  // outside the screen: nothing is sent
    console.EndLine();
    console.ClearToLineEnd();
  });
  EXPECT_EQ(bytes,
            "\x1b[0m\x1b[2J\x1b[H"  // the first clear: the terminal's colours
            "\x1b[94m\x1b[31m\x1b[44m"  // light blue, red, blue
            "\x1b[1;24H \u25A0 ok"
            "\r\n\x1b[K");
}

TEST(TerminalRenderingTest, AWrapIsSentAsCrLf) {
  EXPECT_EQ(TerminalRendering::TextSequence(78, "abcd"), "abc\r\nd");
  EXPECT_EQ(TerminalRendering::TextSequence(80, "x"), "x\r\n");
  EXPECT_EQ(TerminalRendering::TextSequence(1, std::string(81, 'y')),
            std::string(80, 'y') + "\r\ny");
}

TEST(TerminalRenderingTest, RunTimeMessageFollowsWhereTheCursorStands) {
  const std::string bytes = TerminalBytes([](Console& console) {
    console.WriteText("row");
    console.WriteRunTimeMessage("Runtime error 002 at 0000:0001.\r\n");
  });
  EXPECT_EQ(bytes, "rowRuntime error 002 at 0000:0001.\r\n");
}

TEST(PlainRenderingTest, PrintsRowsUpToTheLastTextWithoutTrailingBlanks) {
  Screen screen;
  screen.MoveCursor(3, 1);
  screen.Write("first  ");
  screen.MoveCursor(1, 4);
  screen.Write(" \xFE fourth");
  screen.MoveCursor(1, 10);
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
  screen.MoveCursor(25, 3);
  EXPECT_EQ(PlainRendering::Render(screen, true, "Runtime error 002 at 1234:00AB.\r\n"),
            "banner\n\n \u25A0 Reading ConfigurationRuntime error 002 at 1234:00AB.\r\n");
}

TEST(PlainRenderingTest, BlankScreenPrintsNothing) {
  EXPECT_EQ(PlainRendering::Render(Screen(), false, ""), "");
}

}  // namespace
}  // namespace balvore
