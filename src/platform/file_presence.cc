#include "platform/file_presence.h"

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

bool OpensForReadWrite(FileSystem& fs, std::string_view name) {
  return OpensAndCloses(fs, name, &FileSystem::OpenExisting);
}

bool OpensForReadWriteFollowingLink(FileSystem& fs, std::string_view name) {
  return OpensAndCloses(fs, name, &FileSystem::OpenExistingFollowingLink);
}

DosError DataFilePresence(FileSystem& fs, std::string_view name,
                          bool& present) {
  present = false;
  if (name.empty()) return dos::kOk;
  FileHandle file;
  const DosError opened = fs.OpenExisting(name, file);
  if (!opened) {
    IgnoreDosError(fs.Close(file));  // it did open, which is the answer
    present = true;
    return dos::kOk;
  }
  if (opened == dos::kFileNotFound || opened == dos::kPathNotFound) {
    return dos::kOk;
  }
  // Refused: by the write protection or because it is no regular file, or
  // for a passing reason, which the probe tells apart. A probe that fails
  // too leaves the open's failure standing.
  EntryKind kind = EntryKind::kWritableFile;
  if (fs.Probe(name, kind)) return opened;
  return kind == EntryKind::kWritableFile ? opened : dos::kOk;
}

}  // namespace balvore
