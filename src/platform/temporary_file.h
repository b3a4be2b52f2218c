// TemporaryFile: an anonymous file of the host's for bytes too many to keep
// in memory. No other program can open it by a name, and it is gone when it
// is closed or the process ends (on Windows: when it is closed).
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

namespace balvore {

class TemporaryFile {
 public:
  // A new, empty file; ok() says whether the host gave one.
  TemporaryFile();
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool ok() const { return file_ != nullptr; }
  // The bytes at `offset`; false when the host fails. A read must lie
  // within what was written.
  bool Write(uint64_t offset, std::span<const uint8_t> data);
  bool Read(uint64_t offset, std::span<uint8_t> data);

 private:
  // Moves to `offset` unless the last call of the same direction ended
  // there (the C library asks for a seek between a write and a read).
  bool MoveTo(uint64_t offset, bool writing);

  std::FILE* file_ = nullptr;
  uint64_t position_ = 0;
  bool writing_ = false;
  bool placed_ = false;  // position_ and writing_ hold
};

// The host's part (posix_temporary_file.cc, windows_temporary_file.cc): a
// new anonymous file opened for reading and writing, or nullptr; and a seek
// to a 64-bit offset.
std::FILE* OpenAnonymousFile();
bool SeekFile(std::FILE* file, uint64_t offset);

}  // namespace balvore
