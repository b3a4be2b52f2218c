// balvore-inspect: explains settings, previews a run and lists the files of
// a migration, changing none; its undo puts the files from before the
// migration back.
#include <iostream>
#include <string>
#include <vector>

#include "inspect/inspect.h"
#include "inspect/inspect_error.h"
#include "platform/environment.h"
#include "platform/standard_output.h"

int main(int argc, char** argv) {
  // Tables, JSON and CSV go out as they are, with "\n" line ends, on every
  // host.
  balvore::UseBinaryStandardStreams();
  // Colour only on a terminal, and not when NO_COLOR asks for none; tables
  // as wide as the terminal, and of any width through a pipe.
  const char* no_colour = balvore::EnvironmentVariable("NO_COLOR");
  const auto standard_output = balvore::OpenStandardOutput();
  const bool terminal = standard_output->IsTerminal();
  const bool colour = terminal && (no_colour == nullptr || *no_colour == '\0');
  const auto width =
      balvore::inspect::LineWidth(terminal, standard_output->Size(),
                                  balvore::EnvironmentVariable("COLUMNS"));
  balvore::inspect::Output output{std::cout, std::cerr,
                                  balvore::inspect::Style(colour, width)};
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0),
                                           argv + argc);
  const int code = balvore::inspect::Inspect(arguments, output);
  std::cout.flush();
  return std::cout ? code : balvore::inspect::kExitBadFile;
}
