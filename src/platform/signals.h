// Signals: what the host tells the program from outside, as flags the
// program looks at when it is ready to.
//
// A user break (Ctrl-C) only sets a flag; the console takes it at its next
// operation. So does a termination request (on POSIX SIGTERM and SIGHUP):
// the run then ends at the console's next operation as any run ends, its
// terminal's modes restored, and the process ends as the request asked. An
// output that takes nothing (a stopped terminal) does not hold that end up:
// the request ends a write waiting on it (standard_output.h).
// Failed writes are reported by the file and output operations as errors;
// they never end the process by a signal.
#pragma once

namespace balvore {

// Installs the handlers, once, at start-up.
void InstallSignalHandlers();

// True, once, when a user break was requested since the last call.
[[nodiscard]] bool TakeUserBreak();
// Requests a user break, as Ctrl-C does (also for tests).
void RequestUserBreak();
// Clears a pending request (tests).
void ClearUserBreak();

// The termination request received (the host's number for it, on POSIX the
// signal), or 0 when there is none. It stays pending once received.
[[nodiscard]] int PendingTermination();
// Ends the process as `request` would have ended it had nothing caught it.
[[noreturn]] void EndByTermination(int request);

}  // namespace balvore
