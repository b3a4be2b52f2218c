// POSIX side of TemporaryFile: tmpfile() makes the file with a name no other
// program can guess and removes the name at once.
#include <sys/types.h>

#include "platform/temporary_file.h"

namespace balvore {

std::FILE* OpenAnonymousFile() { return std::tmpfile(); }

bool SeekFile(std::FILE* file, uint64_t offset) {
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

}  // namespace balvore
