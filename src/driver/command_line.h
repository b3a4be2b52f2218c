// The command line's two informational options, decided before a run
// starts, and the usage hint given after a run that had no file to take.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "common/run_end.h"
#include "platform/file_system.h"

namespace balvore {

// The text to print instead of a run: the usage for "--help" or "-h", the
// version for "--version", when that option is the only argument and names
// no file that the run would accept as its argument. Empty for every other
// command line, which goes to Run unchanged; so a file called "--help" still
// works as the argument. Only the existence test touches `fs`.
std::optional<std::string> OptionReply(std::span<const std::string> arguments,
                                       FileSystem& fs);

// The one line for standard error after a run that ended with fatal error
// 255 because it was given no argument, or one that names nothing: the
// screen says only that the file could not be accessed. Empty after every
// other run, also when the argument names a directory or a write-protected
// file, which the screen's message already explains.
std::optional<std::string> UsageHint(std::span<const std::string> arguments,
                                     FileSystem& fs, const RunEnd& end);

}  // namespace balvore
