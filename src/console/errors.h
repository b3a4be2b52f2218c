// The ways a run ends early: fatal errors and run-time errors.
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

#include "console/console.h"
#include "platform/dos_error.h"

namespace balvore {

// Where a failed operation was called, shown as XXXX:XXXX: a number for the
// source file, then the line, both in upper-case hex.
struct CodeLocation {
  uint16_t file = 0;
  uint16_t line = 0;
  static CodeLocation From(const std::source_location& where);
};

// Writes the fatal error lines and ends the run with exit code = code.
// `name` is the file the message line shows: for codes 1, 2, 3 and 255 the
// file that could not be accessed (CONFIG.DAT, IMAIL.CF, IMAIL.AR, the
// command-line argument), for 253 the CONFIG.DAT of another layout. Code 4,
// the final rename of MAREAS.TMP, shows no name.
[[noreturn]] void FatalError(Console& console, uint8_t code,
                             std::string_view name = {});

// Writes "Runtime error NNN at XXXX:XXXX." at the cursor and ends the run
// with the error's number as the exit code.
[[noreturn]] void RunTimeError(Console& console, DosError error,
                               CodeLocation location);

}  // namespace balvore
