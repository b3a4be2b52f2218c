// The Windows host's error codes (GetLastError) as DOS error numbers.
#pragma once

#include "platform/dos_error.h"

namespace balvore {

// The one table from Win32 error codes to DOS error numbers: the codes DOS
// shares (2, 3, 4, 5, 32, 33) stay as they are, a full disk is 101, a
// write-protected medium 150, a lack of memory 203, anything else 162
// (general failure).
DosError DosErrorFromWindowsError(unsigned long host_error);

}  // namespace balvore
