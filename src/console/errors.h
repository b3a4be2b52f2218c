// The ways a run ends early: fatal errors and run-time errors.
#pragma once

#include <cstdint>
#include <source_location>

#include "console/console.h"
#include "platform/dos_error.h"
#include "settings/converter_settings.h"

namespace balvore {

// Where a failed operation was called, shown as XXXX:XXXX: a number for the
// source file, then the line, both in upper-case hex.
struct CodeLocation {
  uint16_t file = 0;
  uint16_t line = 0;
  static CodeLocation From(const std::source_location& where);
};

// Writes the fatal error lines and ends the run with exit code = code.
// Codes 1, 2 and 3 name CONFIG.DAT, IMAIL.CF and IMAIL.AR in their
// configured directories, 4 the final rename of MAREAS.TMP, 253 a CONFIG.DAT
// of another layout, 255 the command-line argument (`first_argument`).
[[noreturn]] void FatalError(Console& console, const ConverterSettings& settings,
                             std::string_view first_argument, uint8_t code);

// Writes "Runtime error NNN at XXXX:XXXX." at the cursor and ends the run
// with the error's number as the exit code.
[[noreturn]] void RunTimeError(Console& console, DosError error,
                               CodeLocation location);

}  // namespace balvore
