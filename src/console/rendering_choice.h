// The choice of the rendering, made once at start-up from the standard
// output and the environment.
//
// A terminal gets the terminal rendering, unless it cannot show the screen:
// TERM=dumb cannot place the cursor, and a terminal smaller than 80 x 25
// would garble the rows; those get the plain rendering, as a pipe or a file
// does. NO_COLOR set and not empty: the terminal rendering sends no colour.
#pragma once

#include <memory>
#include <optional>

#include "console/console.h"
#include "platform/standard_output.h"

namespace balvore {

struct RenderingChoice {
  bool terminal = false;
  bool colour = false;
  friend bool operator==(RenderingChoice, RenderingChoice) = default;
};

// `term` and `no_color` are the variables' values, null when unset. A
// terminal that does not tell its size is taken to be large enough.
RenderingChoice ChooseRendering(bool is_terminal,
                                std::optional<TerminalSize> size,
                                const char* term, const char* no_color);

// The rendering for the program's standard output, chosen by the variables
// TERM and NO_COLOR of the environment. Where the terminal rendering is
// chosen and standard output is a console written cell by cell (Windows),
// the cell rendering takes its place.
std::unique_ptr<Rendering> RenderingFor(std::unique_ptr<StandardOutput> output);

}  // namespace balvore
