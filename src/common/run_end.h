// RunEnd: the one way a run ends early, and how a run ended.
//
// A fatal error, a run-time error, the revision gate and a user break each
// write their lines and then throw RunEnd with the exit code and the way the
// run ended. Only Run catches it. Nothing cleans up on the way out:
// destructors close files, no file is deleted or renamed.
#pragma once

#include <cstdint>

namespace balvore {

// The ways a run ends. The exit code alone does not tell them apart: 2, 3
// and 4 are fatal errors and DOS error numbers alike, and 255 is fatal
// error 255 or a user break.
enum class RunEndKind : uint8_t {
  kSuccess,       // exit code 0 after the farewell
  kFatalError,    // FatalError: the message and errorlevel lines
  kRunTimeError,  // RunTimeError, or a screen that can no longer be written
  kRevisionGate,  // an IMAIL.CF revision other than 5: exit code 254
  kUserBreak,     // Ctrl-C or Ctrl-Break, or a termination request: 255
};

struct RunEnd {
  uint8_t exit_code;
  RunEndKind kind;
};

// The exit codes of the ends a run expects and names; any other failure
// ends it with its DOS error number.
namespace exit_codes {

inline constexpr uint8_t kConfigDatMissing = 1;  // fatal errors
inline constexpr uint8_t kImailCfMissing = 2;
inline constexpr uint8_t kImailArMissing = 3;
inline constexpr uint8_t kRenameFailed = 4;
inline constexpr uint8_t kConfigDatLayout = 253;
inline constexpr uint8_t kArgumentRefused = 255;
inline constexpr uint8_t kRevisionGate = 254;
inline constexpr uint8_t kUserBreak = 255;

}  // namespace exit_codes

}  // namespace balvore
