// balvore-inspect: the commands that explain BALVORE.CFG, preview a run and
// list or compare the files of a migration, none of which changes a file,
// and undo, which puts the files from before the migration back.
#pragma once

#include <span>
#include <string>

#include "inspect/text_output.h"

namespace balvore::inspect {

// Parses the command line (`arguments` after the program name), runs the
// command and returns the exit code: 0 nothing to report (undo: done), 1
// findings (undo: refused), 2 wrong usage, 3 a file that cannot be read (or
// by undo written) or is not of the kind given.
[[nodiscard]] int Inspect(std::span<const std::string> arguments,
                          Output& output);

}  // namespace balvore::inspect
