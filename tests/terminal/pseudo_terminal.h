// A pseudo terminal of a test's own, for a child that runs on it as a
// program started from a shell runs on its terminal.
#pragma once

#include <string>

namespace balvore::test {

struct PseudoTerminal {
  int keyboard = -1;          // the side the test types into and reads from
  std::string terminal_name;  // the side the child runs on
};

// Opens one; throws when the host gives none.
PseudoTerminal OpenPseudoTerminal();

// For a forked child: a session of its own whose controlling terminal is
// `terminal_name`. Returns the terminal's descriptor, or -1.
int StartSessionOn(const std::string& terminal_name);

}  // namespace balvore::test
