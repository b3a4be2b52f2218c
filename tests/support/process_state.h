// What another process of this machine is doing, as Linux's /proc shows it:
// for tests that must act while the program waits at a known point rather
// than after a guessed time.
#pragma once

#include <sys/types.h>

#include <optional>

namespace balvore::test {

// True while the process `pid` waits in a write(2) to its standard output
// (a stopped terminal, a full pipe), false while it does anything else or
// has ended.
bool WaitsInOutputWrite(pid_t pid);

// The first process found whose parent is `pid`, if any.
std::optional<pid_t> ChildOf(pid_t pid);

}  // namespace balvore::test
