// FaultyFileSystem: a FileSystem for tests that fails one chosen call.
//
// It wraps another FileSystem and counts every call made through it, from 1
// (the calls FileExists makes included). The call numbered `fail_at` returns
// `error` without reaching the inner file system; every other call passes
// through unchanged. A test counts the calls of a clean run first, then runs
// once failing each of them to see what every failure leaves on disk. Each
// call is also written to a log ("Create MAREAS.TMP", "Write 344",
// "Rename A -> B"), so a test can assert on the I/O itself.
//
// The failed call leaves its outputs as they were (ReadSome's `moved` is 0);
// a failed Close leaves the inner file open, as a failed close may.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace balvore {

class FaultyFileSystem : public FileSystem {
 public:
  // fail_at 0 never fails.
  FaultyFileSystem(FileSystem& inner, int fail_at, DosError error);

  // The number of calls made so far.
  int operations() const { return operations_; }
  // One line per call made so far, the failed one included.
  const std::vector<std::string>& log() const { return log_; }

  DosError OpenExisting(std::string_view name, FileHandle& file) override;
  DosError OpenForReading(std::string_view name, FileHandle& file) override;
  DosError Create(std::string_view name, FileHandle& file) override;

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
  DosError FlushDirectory(std::string_view name) override;

 private:
  // Counts and logs one call; true when this is the call to fail.
  bool Fails(std::string entry);

  FileSystem& inner_;
  int fail_at_;
  DosError error_;
  int operations_ = 0;
  std::vector<std::string> log_;
};

}  // namespace balvore
