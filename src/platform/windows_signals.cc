// Windows implementation of the signal flags: Ctrl-C and Ctrl-Break reach
// the program through its console control handler, which the system calls
// on a thread of its own.
#include <atomic>

#include <windows.h>

#include "platform/signals.h"

namespace balvore {
namespace {

std::atomic<bool> user_break_requested{false};

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  user_break_requested = true;
  return TRUE;  // handled: the process goes on to show "^C" itself
}

}  // namespace

// A failed write to a closed pipe is an error on Windows, never a signal,
// and so is a full disk; only the user break needs a handler.
void InstallSignalHandlers() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

bool TakeUserBreak() { return user_break_requested.exchange(false); }

void RequestUserBreak() { user_break_requested = true; }
void ClearUserBreak() { user_break_requested = false; }

}  // namespace balvore
