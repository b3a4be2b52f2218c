// POSIX implementation of the signal flags.
#include "platform/signals.h"

#include <csignal>

namespace balvore {
namespace {

volatile std::sig_atomic_t user_break_requested = 0;

extern "C" void OnInterrupt(int) { user_break_requested = 1; }

}  // namespace

void InstallSignalHandlers() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

bool TakeUserBreak() {
  if (!user_break_requested) return false;
  user_break_requested = 0;
  return true;
}

void RequestUserBreak() { user_break_requested = 1; }
void ClearUserBreak() { user_break_requested = 0; }

}  // namespace balvore
