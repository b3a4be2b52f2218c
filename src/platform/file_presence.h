// OpensForReadWrite: the existence test of the argument; DataFilePresence:
// the presence check of a data file.
#pragma once

#include <string_view>

#include "platform/file_system.h"

namespace balvore {

// True when `name` is not empty and opens as an existing file with read and
// write access. The file is closed again at once; any failure only makes the
// answer false, so the test never ends the run and never leaves a file open.
[[nodiscard]] bool OpensForReadWrite(FileSystem& fs, std::string_view name);

// OpensForReadWrite for the command-line argument, which may be a symbolic
// link to a regular file (FileSystem::OpenExistingFollowingLink).
[[nodiscard]] bool OpensForReadWriteFollowingLink(FileSystem& fs,
                                                  std::string_view name);

// Whether the data file `name` is there for the run. A file that opens for
// reading and writing is present (and closed again at once). Nothing of that
// name (an empty name, 2, 3) and an entry that is no writable regular file
// (write-protected, a directory, a symbolic link, a FIFO, ...) are absent:
// the result is 0 and `present` false. Any other failure to open the file
// (an I/O error, no free handle, a refusal that is not the write protection)
// is that failure's DOS error, for the caller to end the run with: such a
// file is there, and taking it as absent would lose it.
DosError DataFilePresence(FileSystem& fs, std::string_view name, bool& present);

}  // namespace balvore
