/*
 * Picks how the screen reaches standard output. ChooseRendering decides from plain values, without
 * touching the environment, so it can be called with any combination; RenderingFor gathers those
 * values, follows the choice and builds the one rendering that fits.
 */
#include "console/rendering_choice.h"

#include <string_view>
#include <utility>

#include "console/cell_rendering.h"
#include "console/plain_rendering.h"
#include "console/screen.h"
#include "console/terminal_rendering.h"
#include "platform/cell_console.h"
#include "platform/environment.h"

namespace balvore {

RenderingChoice ChooseRendering(bool is_terminal,
                                std::optional<TerminalSize> size,
                                const char* term, const char* no_color) {
  if (!is_terminal) return {};
  if (term != nullptr && std::string_view(term) == "dumb") return {};
  // One side too small is enough: 132 x 24 gets the plain rendering.
  if (size &&
      (size->columns < Screen::kColumns || size->rows < Screen::kRows)) {
    return {};
  }
  return {true, no_color == nullptr || *no_color == '\0'};
}

std::unique_ptr<Rendering> RenderingFor(
    std::unique_ptr<StandardOutput> output) {
  // Asks `output` before a rendering takes it over by move.
  const RenderingChoice choice = ChooseRendering(
      output->IsTerminal(), output->Size(), EnvironmentVariable("TERM"),
      EnvironmentVariable("NO_COLOR"));
  if (!choice.terminal)
    return std::make_unique<PlainRendering>(std::move(output));
  // A console written cell by cell (Windows) takes the cells themselves.
  if (auto console = OpenStandardOutputConsole()) {
    // `output` is not passed on here; it ends with this call.
    return std::make_unique<CellRendering>(std::move(console), choice.colour);
  }
  TerminalRendering::Options options;
  options.colour = choice.colour;
  return std::make_unique<TerminalRendering>(std::move(output),
                                             std::move(options));
}

}  // namespace balvore
