// MemoryFileSystem: a FileSystem of read-only files held in memory, so a
// fuzz target can hand its input to a reader without touching the disk.
//
// Files are added by name before use. Opening, reading, seeking and closing
// behave as on the host; every operation that would change a file (create,
// write, delete, rename, link) fails with 5, as on a write-protected medium.
// A directory lock always succeeds.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace balvore::fuzz {

class MemoryFileSystem : public FileSystem {
 public:
  void Add(std::string name, std::vector<uint8_t> bytes);

  DosError OpenExisting(std::string_view name, FileHandle& file) override;
  DosError OpenForReading(std::string_view name, FileHandle& file) override;
  DosError Create(std::string_view name, FileHandle& file) override;
  DosError TakeOwnerAndMode(FileHandle file, std::string_view model) override;

  DosError Read(FileHandle file, std::span<uint8_t> buffer) override;
  DosError ReadSome(FileHandle file, std::span<uint8_t> buffer,
                    size_t& moved) override;
  DosError Write(FileHandle file, std::span<const uint8_t> data) override;

  DosError Seek(FileHandle file, uint32_t position) override;
  DosError Size(FileHandle file, uint32_t& size) override;
  DosError Position(FileHandle file, uint32_t& position) override;
  DosError AtEnd(FileHandle file, bool& at_end) override;
  DosError Flush(FileHandle file) override;
  DosError StartWriteback(FileHandle file) override;
  DosError Close(FileHandle file) override;

  DosError Delete(std::string_view name) override;
  DosError Rename(std::string_view from, std::string_view to) override;
  DosError Link(std::string_view from, std::string_view to) override;
  DosError RenameOver(std::string_view from, std::string_view to) override;
  DosError FlushDirectory(std::string_view name) override;
  DosError LockDirectory(std::string_view name) override;

 private:
  struct OpenFile {
    const std::vector<uint8_t>* bytes;
    size_t position;
  };

  // The open file of `file`, or nullptr when there is none.
  OpenFile* Find(FileHandle file);

  std::map<std::string, std::vector<uint8_t>, std::less<>> files_;
  std::map<uint64_t, OpenFile> open_;  // by handle value
  uint64_t next_handle_ = 1;
};

}  // namespace balvore::fuzz
