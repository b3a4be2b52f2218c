#include "platform/file_exists.h"

namespace balvore {

bool FileExists(FileSystem& fs, std::string_view name) {
  if (name.empty()) return false;
  FileId id;
  if (fs.OpenExisting(name, id) != 0) return false;
  fs.Close(id);  // a failed close is taken up here: the file did open
  return true;
}

}  // namespace balvore
