// Run: one run of the converter, from the cleared screen to the exit code.
#pragma once

#include <span>
#include <string>

#include "common/run_end.h"
#include "console/console.h"
#include "convert/convert_areas.h"
#include "platform/file_system.h"

namespace balvore {

// Runs the stages in their fixed order on `console` and `fs` and returns the
// exit code: 0 after the farewell, or the code of the fatal error, run-time
// error, revision gate or user break that ended the run. `arguments` are the
// command-line arguments after the program name; only the first is used.
// BALVORE.CFG is read from the file system's current directory. `areas`,
// when given, is told each decision of the area import (the program itself
// gives none); `end`, when given, is told the exit code and which way the
// run ended.
int Run(std::span<const std::string> arguments, Console& console,
        FileSystem& fs, AreaObserver* areas = nullptr, RunEnd* end = nullptr);

}  // namespace balvore
