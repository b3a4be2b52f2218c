// The POSIX StandardOutput over any open descriptor, for the benchmarks and
// for tests that run the terminal rendering on a pseudo terminal.
#pragma once

#include <memory>

#include "platform/standard_output.h"

namespace balvore {

// The descriptor stays open after the object is gone.
std::unique_ptr<StandardOutput> StandardOutputOnDescriptor(int fd);

}  // namespace balvore
