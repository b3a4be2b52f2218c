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
  // Colour only on a terminal, and not when NO_COLOR asks for none.
  const char* no_colour = balvore::EnvironmentVariable("NO_COLOR");
  const bool colour = balvore::OpenStandardOutput()->IsTerminal() &&
                      (no_colour == nullptr || *no_colour == '\0');
  balvore::inspect::Output output{std::cout, std::cerr,
                                  balvore::inspect::Style(colour)};
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int code = balvore::inspect::Inspect(arguments, output);
  std::cout.flush();
  return std::cout ? code : balvore::inspect::kExitBadFile;
}
