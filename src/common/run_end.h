// RunEnd: the one way a run ends early.
//
// A fatal error, a run-time error, the revision gate and a user break each
// write their lines and then throw RunEnd with the exit code. Only Run catches
// it. Nothing cleans up on the way out: destructors close files, no file is
// deleted or renamed.
#pragma once

#include <cstdint>

namespace balvore {

struct RunEnd {
  uint8_t exit_code;
};

}  // namespace balvore
