/*
 * Sets up a pseudo terminal in two steps: the test opens the keyboard side, then the forked child
 * opens the other side by name.
 */
#include "terminal/pseudo_terminal.h"

#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace balvore::test {

PseudoTerminal OpenPseudoTerminal() {
  PseudoTerminal pty;
  pty.keyboard = posix_openpt(O_RDWR | O_NOCTTY);
  if (pty.keyboard < 0 || grantpt(pty.keyboard) != 0 ||
      unlockpt(pty.keyboard) != 0) {
    throw std::runtime_error("no pseudo terminal");
  }
  pty.terminal_name = ptsname(pty.keyboard);
  return pty;
}

int StartSessionOn(const std::string& terminal_name) {
  // TIOCSCTTY needs a session leader without a controlling terminal, which setsid makes of the
  // child.
  setsid();
  const int terminal = open(terminal_name.c_str(), O_RDWR);
  if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) return -1;
  return terminal;
}

}  // namespace balvore::test
