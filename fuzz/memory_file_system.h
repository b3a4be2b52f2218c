// MemoryFileSystem: a FileSystem of read-only files held in memory, so a
// fuzz target can hand its input to a reader without touching the disk.
//
// Files are added by name before use. Opening, reading, seeking and closing
// behave as on the host; every operation that would change a file (create,
// write, delete, rename) fails with 5, as on a write-protected medium.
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

  int OpenExisting(std::string_view name, FileId& id) override;
  int OpenForReading(std::string_view name, FileId& id) override;
  int Create(std::string_view name, FileId& id) override;

  int Read(FileId id, std::span<uint8_t> buffer) override;
  int ReadSome(FileId id, std::span<uint8_t> buffer, size_t& moved) override;
  int Write(FileId id, std::span<const uint8_t> data) override;

  int Seek(FileId id, uint32_t position) override;
  int Size(FileId id, uint32_t& size) override;
  int Position(FileId id, uint32_t& position) override;
  int AtEnd(FileId id, bool& at_end) override;
  int Flush(FileId id) override;
  int Close(FileId id) override;

  int Delete(std::string_view name) override;
  int Rename(std::string_view from, std::string_view to) override;
  int FlushDirectory(std::string_view name) override;

 private:
  struct OpenFile {
    const std::vector<uint8_t>* bytes;
    size_t position;
  };

  // The open file of `id`, or nullptr when there is none.
  OpenFile* Find(FileId id);

  std::map<std::string, std::vector<uint8_t>, std::less<>> files_;
  std::map<FileId, OpenFile> open_;
  FileId next_id_ = 1;
};

}  // namespace balvore::fuzz
