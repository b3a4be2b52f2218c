// The command line's two informational options, decided before a run starts.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "platform/file_system.h"

namespace balvore {

// The text to print instead of a run: the usage for "--help" or "-h", the
// version for "--version", when that option is the only argument and names
// no file that the run would accept as its argument. Empty for every other
// command line, which goes to Run unchanged; so a file called "--help" still
// works as the argument. Only the existence test touches `fs`.
std::optional<std::string> OptionReply(std::span<const std::string> arguments,
                                       FileSystem& fs);

}  // namespace balvore
