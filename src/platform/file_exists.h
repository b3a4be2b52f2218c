// FileExists: the one existence test of the program.
#pragma once

#include <string_view>

#include "platform/file_system.h"

namespace balvore {

// True when `name` is not empty and opens as an existing file with read and
// write access. The file is closed again at once; any failure only makes the
// answer false, so the test never ends the run and never leaves a file open.
bool FileExists(FileSystem& fs, std::string_view name);

// FileExists for the command-line argument, which may be a symbolic link to
// a regular file (FileSystem::OpenExistingFollowingLink).
bool FileExistsFollowingLink(FileSystem& fs, std::string_view name);

}  // namespace balvore
