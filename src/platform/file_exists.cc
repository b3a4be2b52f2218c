#include "platform/file_exists.h"

namespace balvore {

namespace {

using Open = DosError (FileSystem::*)(std::string_view, FileHandle&);

bool OpensAndCloses(FileSystem& fs, std::string_view name, Open open) {
  if (name.empty()) return false;
  FileHandle file;
  if ((fs.*open)(name, file)) return false;
  // The file did open, which is the answer; a failed close changes nothing.
  IgnoreDosError(fs.Close(file));
  return true;
}

}  // namespace

bool FileExists(FileSystem& fs, std::string_view name) {
  return OpensAndCloses(fs, name, &FileSystem::OpenExisting);
}

bool FileExistsFollowingLink(FileSystem& fs, std::string_view name) {
  return OpensAndCloses(fs, name, &FileSystem::OpenExistingFollowingLink);
}

}  // namespace balvore
