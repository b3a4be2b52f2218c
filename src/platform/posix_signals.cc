// POSIX implementation of the signal flags: SIGINT is the user break,
// SIGTERM and SIGHUP are termination requests.
#include "platform/signals.h"

#include <csignal>

#include <unistd.h>

namespace balvore {
namespace {

volatile std::sig_atomic_t user_break_requested = 0;
volatile std::sig_atomic_t termination_requested = 0;  // the signal

extern "C" void OnInterrupt(int) { user_break_requested = 1; }
extern "C" void OnTermination(int signal) { termination_requested = signal; }

void Catch(int signal, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  Catch(SIGINT, OnInterrupt, SA_RESTART);
  // Without SA_RESTART: a termination request interrupts a write that waits
  // on an output taking nothing (a terminal stopped with Ctrl-S, a reader
  // that stopped reading), which would otherwise keep the process from
  // ending. Every other call the program waits in goes on after EINTR.
  Catch(SIGTERM, OnTermination, 0);
  Catch(SIGHUP, OnTermination, 0);
}

bool TakeUserBreak() {
  if (!user_break_requested) return false;
  user_break_requested = 0;
  return true;
}

void RequestUserBreak() { user_break_requested = 1; }
void ClearUserBreak() { user_break_requested = 0; }

int PendingTermination() { return termination_requested; }

void EndByTermination(int request) {
  std::signal(request, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, request);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(request);
  _exit(128 + request);  // the signal did not end the process after all
}

}  // namespace balvore
