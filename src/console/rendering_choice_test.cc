/*
 * Runs ChooseRendering over a table of terminal kinds, sizes and variable values and compares both
 * flags of the result.
 */
#include "console/rendering_choice.h"

#include <optional>

#include <gtest/gtest.h>

namespace balvore {
namespace {

TEST(RenderingChoiceTest, OnlyATerminalThatCanShowTheScreenGetsFrames) {
  constexpr RenderingChoice kPlain{false, false};
  constexpr RenderingChoice kColour{true, true};
  constexpr RenderingChoice kNoColour{true, false};
  const std::optional<TerminalSize> k80x25 = TerminalSize{80, 25};
  struct Case {
    bool is_terminal;
    std::optional<TerminalSize> size;
    const char* term;
    const char* no_color;
    RenderingChoice expected;
  };
  // 79 x 25 and 80 x 24 each miss one limit by one, while 80 x 25 just passes. "dumber" shows that
  // TERM is compared as a whole word, and 40 x 10 with NO_COLOR that size is decided before
  // colour.
  const Case cases[] = {
      {false, std::nullopt, "xterm", nullptr, kPlain},
      {true, k80x25, "xterm", nullptr, kColour},
      {true, TerminalSize{132, 50}, nullptr, nullptr, kColour},
      {true, std::nullopt, "xterm", nullptr, kColour},  // size not told
      {true, k80x25, "dumb", nullptr, kPlain},
      {true, k80x25, "dumber", nullptr, kColour},
      {true, TerminalSize{79, 25}, "xterm", nullptr, kPlain},
      {true, TerminalSize{80, 24}, "xterm", nullptr, kPlain},
      {true, TerminalSize{40, 10}, "xterm", "1", kPlain},
      {true, k80x25, "xterm", "1", kNoColour},
      {true, k80x25, "xterm", "", kColour},  // set but empty: colour
  };
  for (const Case& c : cases) {
    // A null variable is printed as "(unset)", since streaming a null character pointer is
    // undefined.
    EXPECT_EQ(ChooseRendering(c.is_terminal, c.size, c.term, c.no_color),
              c.expected)
        << "terminal " << c.is_terminal << " TERM "
        << (c.term ? c.term : "(unset)") << " NO_COLOR "
        << (c.no_color ? c.no_color : "(unset)");
  }
}

}  // namespace
}  // namespace balvore
