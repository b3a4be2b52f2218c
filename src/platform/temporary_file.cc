/*
 * Serves reads and writes at caller-given offsets through one C stream, remembering where the last
 * transfer ended so that adjacent ones in the same direction need no seek. A failed seek or short
 * transfer returns false and drops that memory.
 */
#include "platform/temporary_file.h"

namespace balvore {

TemporaryFile::TemporaryFile() : file_(OpenAnonymousFile()) {}

TemporaryFile::~TemporaryFile() {
  if (file_ != nullptr) std::fclose(file_);  // its bytes are of no more use
}

bool TemporaryFile::MoveTo(uint64_t offset, bool writing) {
  // After writing 100 bytes at 0, a write at 100 returns here, but a read at 100 seeks.
  if (placed_ && position_ == offset && writing_ == writing) return true;
  placed_ = SeekFile(file_, offset);
  position_ = offset;
  writing_ = writing;
  return placed_;
}

bool TemporaryFile::Write(uint64_t offset, std::span<const uint8_t> data) {
  if (file_ == nullptr) return false;
  if (data.empty()) return true;  // an empty span may have no pointer
  if (!MoveTo(offset, true)) return false;
  const size_t moved = std::fwrite(data.data(), 1, data.size(), file_);
  position_ += moved;
  if (moved == data.size()) return true;
  placed_ = false;
  return false;
}

bool TemporaryFile::Read(uint64_t offset, std::span<uint8_t> data) {
  if (file_ == nullptr) return false;
  if (data.empty()) return true;
  if (!MoveTo(offset, false)) return false;
  const size_t moved = std::fread(data.data(), 1, data.size(), file_);
  position_ += moved;
  if (moved == data.size()) return true;
  placed_ = false;
  return false;
}

}  // namespace balvore
