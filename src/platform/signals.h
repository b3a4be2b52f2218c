// Signals: what the host tells the program from outside, as flags the
// program looks at when it is ready to.
//
// A user break (Ctrl-C) only sets a flag; the console takes it at its next
// operation. Failed writes are reported by the file and output operations as
// errors; they never end the process by a signal.
#pragma once

namespace balvore {

// Installs the handlers, once, at start-up.
void InstallSignalHandlers();

// True, once, when a user break was requested since the last call.
bool TakeUserBreak();
// Requests a user break, as Ctrl-C does (also for tests).
void RequestUserBreak();
// Clears a pending request (tests).
void ClearUserBreak();

}  // namespace balvore
