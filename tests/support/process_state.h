// What another process of this machine is doing, as Linux's /proc shows it:
// for tests that must act while the program waits at a known point rather
// than after a guessed time.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string_view>

namespace balvore::test {

// True while the process `pid` waits in a write(2) to its standard output
// (a stopped terminal, a full pipe), false while it does anything else or
// has ended.
bool WaitsInOutputWrite(pid_t pid);

// A process whose parent is `pid` and whose command name is `name` (cut,
// as the kernel keeps it, to 15 characters), if there is one.
std::optional<pid_t> ChildNamed(pid_t pid, std::string_view name);

}  // namespace balvore::test
