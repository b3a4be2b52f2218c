/*
 * Checks that the bytes of a FrameEncoder, decoded by a test terminal, leave that terminal showing
 * the wanted picture. Each case draws in two steps with a frame sent after each, so the second
 * frame has to work from what the first one left; it runs once with and once without colour. The
 * tests at the end compare exact bytes instead, to hold the encoder to short cursor moves.
 */
#include "console/frame_encoder.h"

#include <cctype>
#include <functional>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "console/terminal_picture.h"
#include "support/decoded_terminal.h"

namespace balvore {
namespace {

using test::DecodedTerminal;
using test::Mismatch;

using Draw = std::function<void(TerminalPicture&)>;

constexpr TerminalColours kGreen{10, kOwnColour};
constexpr TerminalColours kRedOnBlack{12, 0};

// Leaves the cursor at column 25 of row 2, behind the 24 characters of the second text, with green
// still selected.
void Banner(TerminalPicture& p) {
  p.Clear({});
  p.SetColours({9, kOwnColour});
  p.MoveCursor(24, 1);
  p.Write("IMAIL 1.7x to CONCORD O.O1 v1.02");
  p.EndLine();
  p.SetColours(kGreen);
  p.Write(" \xFE Reading Configuration");
}

void Progress(TerminalPicture& p, std::string_view name,
              std::string_view count) {
  p.MoveCursor(18, 11);
  // Padding to 50 columns wipes a longer earlier name. The subtraction is unsigned, so `name` must
  // not be longer than 50.
  p.Write(std::string(name) + std::string(50 - name.size(), ' '));
  p.MoveCursor(70, 11);
  p.Write(count);
}

struct Case {
  const char* name;
  Draw before;  // drawn over the untouched terminal, sent as one frame
  Draw after;   // then drawn on top, sent as the second frame
};

const Case kCases[] = {
    {"nothing, then the first clear and the banner", [](TerminalPicture&) {},
     Banner},
    {"a text over untouched cells, no clear", [](TerminalPicture&) {},
     [](TerminalPicture& p) {
       p.MoveCursor(30, 12);
       p.Write("before");
     }},
    {"a shorter progress name and a larger count",
     [](TerminalPicture& p) {
       Banner(p);
       Progress(p, "A_VERY_LONG_AREA_NAME_INDEED", "(1/300)");
     },
     [](TerminalPicture& p) { Progress(p, "ECHO", "(299/300)"); }},
    {"changed cells with short and long gaps between them",
     [](TerminalPicture& p) {
       p.Clear({});
       p.Write(std::string(80, 'a'));
     },
     [](TerminalPicture& p) {
       // Columns 1, 3 and 8 have gaps of one and four unchanged cells and are sent as one run. The
       // five cells between 30 and 36 are one too many, so a cursor move skips them. Column 80
       // ends its row, after which the encoder no longer relies on the cursor's place.
       for (const int column : {1, 3, 8, 30, 36, 80}) {
         p.MoveCursor(column, 1);
         p.Write("b");
       }
     }},
    {"the same characters in other colours",
     [](TerminalPicture& p) { Banner(p); },
     [](TerminalPicture& p) {
       // Without colour these cells count as unchanged and the cursor ends where it was, so the
       // second frame is empty.
       p.SetColours(kRedOnBlack);
       p.MoveCursor(1, 2);
       p.Write(" \xFE Reading Configuration");
     }},
    {"a write that fills column 80 and wraps",
     [](TerminalPicture& p) { p.Clear({}); },
     [](TerminalPicture& p) {
       p.SetColours(kGreen);
       p.MoveCursor(70, 24);
       // Eleven characters fill columns 70 to 80; "xy" goes on in row 25.
       p.Write("(1234/5678)xy");
     }},
    {"line ends that scroll untouched cells up",
     [](TerminalPicture& p) {
       p.MoveCursor(5, 3);
       p.Write("row three");
     },
     [](TerminalPicture& p) {
       p.SetColours(kRedOnBlack);
       p.MoveCursor(1, 25);
       p.Write("bottom");
       // Two line ends on row 25 move "row three" from row 3 to row 1 and "bottom" to row 23.
       p.EndLine();
       p.EndLine();
       p.Write("new");
     }},
    {"more scrolls than rows", [](TerminalPicture& p) { Banner(p); },
     [](TerminalPicture& p) {
       p.MoveCursor(1, 25);
       // Thirty scrolls exceed the 25 rows, so the encoder sends no line feeds for them and
       // redraws the rows instead.
       for (int i = 0; i < 30; ++i) {
         p.Write("line " + std::to_string(i));
         p.EndLine();
       }
     }},
    {"a second clear in the current colours, then a clear to the line end",
     [](TerminalPicture& p) { Banner(p); },
     [](TerminalPicture& p) {
       p.SetColours(kRedOnBlack);
       p.Clear(kRedOnBlack);
       p.Write("text");
       p.SetColours({10, 1});
       p.MoveCursor(3, 1);
       p.ClearToLineEnd();
     }},
    {"a row cleared from column 1 and written again",
     [](TerminalPicture& p) {
       Banner(p);
       Progress(p, "NAME", "(3/3)");
     },
     [](TerminalPicture& p) {
       p.MoveCursor(1, 11);
       p.ClearToLineEnd();
       p.Write(" \xFE Renaming Files, Done.");
       p.EndLine();
     }},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class FrameEncoderTest : public ::testing::TestWithParam<Case> {};

TEST_P(FrameEncoderTest, TheBytesSentDrawTheWantedPicture) {
  for (const bool colour : {true, false}) {
    SCOPED_TRACE(colour ? "in colour" : "without colour");
    FrameEncoder encoder(colour);
    DecodedTerminal terminal;
    TerminalPicture picture;
    GetParam().before(picture);
    terminal.Apply(encoder.Frame(picture));
    EXPECT_EQ(Mismatch(terminal, picture, colour), "");
    GetParam().after(picture);
    const std::string frame = encoder.Frame(picture);
    terminal.Apply(frame);
    EXPECT_EQ(Mismatch(terminal, picture, colour), "");
    if (!colour) {
      EXPECT_FALSE(std::regex_search(frame, std::regex("\x1b\\[[0-9;]*m")))
          << frame;
    }
    // Nothing changed since: nothing to send.
    EXPECT_EQ(encoder.Frame(picture), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, FrameEncoderTest,
                         ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // commas and blanks of a case's name become underscores.
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c) {
                             name +=
                                 std::isalnum(static_cast<unsigned char>(*c))
                                     ? *c
                                     : '_';
                           }
                           return name;
                         });

TEST(FrameEncoderTest, AMovedCursorAloneSendsOnlyTheMove) {
  FrameEncoder encoder;
  TerminalPicture picture;
  Banner(picture);
  DecodedTerminal terminal;
  terminal.Apply(encoder.Frame(picture));
  picture.MoveCursor(47, 9);
  EXPECT_EQ(encoder.Frame(picture), "\x1b[9;47H");
  picture.MoveCursor(52, 9);
  // Same row, from column 47 to 52: a relative move of five.
  EXPECT_EQ(encoder.Frame(picture), "\x1b[5C");
}

TEST(FrameEncoderTest, TheFirstClearIsTheTerminalsOwnColoursAndAnErase) {
  FrameEncoder encoder;
  TerminalPicture picture;
  picture.Clear({});
  EXPECT_EQ(encoder.Frame(picture), "\x1b[0m\x1b[2J\x1b[H");
}

// One changed character of a progress count: a move and that character.
TEST(FrameEncoderTest, OneChangedCellCostsAMoveAndOneCharacter) {
  FrameEncoder encoder;
  TerminalPicture picture;
  Banner(picture);
  Progress(picture, "NAME", "(1/9)");
  static_cast<void>(encoder.Frame(picture));
  Progress(picture, "NAME", "(2/9)");
  // The digit stands in column 71, behind the bracket in 70. Drawing it leaves the cursor in 72,
  // three short of the picture's 75.
  EXPECT_EQ(encoder.Frame(picture), "\x1b[11;71H2\x1b[3C");
}

}  // namespace
}  // namespace balvore
