#include "platform/file_exists.h"

namespace balvore {

bool FileExists(FileSystem& fs, std::string_view name) {
  if (name.empty()) return false;
  FileHandle file;
  if (fs.OpenExisting(name, file)) return false;
  // The file did open, which is the answer; a failed close changes nothing.
  IgnoreDosError(fs.Close(file));
  return true;
}

}  // namespace balvore
