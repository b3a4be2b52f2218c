// The POSIX host's errno values as DOS error numbers.
#pragma once

#include "platform/dos_error.h"

namespace balvore {

// The one table from host errno values to DOS error numbers. ENOENT is 2 when
// the directory that should hold the entry exists and 3 when it does not;
// an errno without a counterpart is 162 (general failure).
DosError DosErrorFromErrno(int host_error, bool directory_exists);

}  // namespace balvore
