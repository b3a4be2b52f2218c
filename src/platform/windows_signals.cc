// Windows implementation of the signal flags. The console control handler,
// which the system calls on a thread of its own, takes Ctrl-C and
// Ctrl-Break as the user break, and the closing of the console window, the
// user's logoff and the system's shutdown as termination requests.
#include <atomic>

#include <windows.h>

#include "platform/signals.h"

namespace balvore {
namespace {

std::atomic<bool> user_break_requested{false};
std::atomic<int> termination_requested{0};  // the control event, plus one

BOOL WINAPI OnConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      user_break_requested = true;
      return TRUE;  // handled: the run shows "^C" itself
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      termination_requested = static_cast<int>(event) + 1;
      // The process ends when this handler returns; it waits here, for the
      // few seconds the system allows, while the run ends at its next
      // screen write and the process ends by the request.
      Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// A failed write to a closed pipe is an error on Windows, never a signal,
// and so is a full disk; only the console's events need a handler.
void InstallSignalHandlers() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

bool TakeUserBreak() { return user_break_requested.exchange(false); }

void RequestUserBreak() { user_break_requested = true; }
void ClearUserBreak() { user_break_requested = false; }

int PendingTermination() { return termination_requested; }

// Uncaught, a console control event ends a process with this status.
void EndByTermination(int) { ExitProcess(STATUS_CONTROL_C_EXIT); }

}  // namespace balvore
