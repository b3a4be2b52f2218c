// FaultyFileSystem: a FileSystem for tests that fails one chosen call, or
// stops the run dead after it.
//
// It wraps another FileSystem and counts every call made through it, from 1
// (the calls OpensForReadWrite makes included). The call numbered `fail_at`
// returns `error` without reaching the inner file system; every other call
// passes through unchanged. A test counts the calls of a clean run first, then
// runs once failing each of them to see what every failure leaves on disk. Each
// call is also written to a log ("Create MAREAS.TMP", "Write 344",
// "Rename A -> B"), so a test can assert on the I/O itself.
//
// The failed call leaves its outputs as they were (ReadSome's `moved` is 0);
// a failed Close leaves the inner file open, as a failed close may.
//
// Made with a Crash, it passes calls 1 to `after` through and throws
// FaultyFileSystem::Crashed at the next one, which nothing in the program
// catches: the run stops dead, as at a crash of the machine. That call and
// every later one (the closes of unwinding included) fail with 162 without
// reaching the inner file system, so nothing more happens on disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wrapping_file_system.h"

namespace balvore::test {

class FaultyFileSystem : public WrappingFileSystem {
 public:
  struct Crash {
    int after;  // the calls made before the crash
  };
  // Thrown at the crash.
  struct Crashed {};

  // fail_at 0 never fails.
  FaultyFileSystem(FileSystem& inner, int fail_at, DosError error);
  FaultyFileSystem(FileSystem& inner, Crash crash);

  // True once the crash has happened.
  bool crashed() const { return crashed_; }

  // The number of calls made so far.
  int operations() const { return operations_; }
  // One line per call made so far, the failed one included.
  const std::vector<std::string>& log() const { return log_; }
  // What each call of the log returned: its DOS error number, followed for
  // ReadSome by the bytes moved, for Size and Position by the number, for
  // AtEnd by 1 or 0, for Probe by the EntryKind's number; "crash" for the
  // call the crash stopped.
  const std::vector<std::string>& outcomes() const { return outcomes_; }

  DosError OpenExisting(std::string_view name, FileHandle& file) override;
  DosError OpenForReading(std::string_view name, FileHandle& file) override;
  DosError OpenExistingFollowingLink(std::string_view name,
                                     FileHandle& file) override;
  DosError OpenForReadingFollowingLink(std::string_view name,
                                       FileHandle& file) override;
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

  DosError Probe(std::string_view name, EntryKind& kind) override;
  DosError Delete(std::string_view name) override;
  DosError Rename(std::string_view from, std::string_view to) override;
  DosError Link(std::string_view from, std::string_view to) override;
  DosError RenameOver(std::string_view from, std::string_view to) override;
  DosError FlushDirectory(std::string_view name) override;
  DosError LockDirectory(std::string_view name) override;

 private:
  // Counts and logs one call; true when this call fails (error_ then holds
  // its result). Throws Crashed at the crash.
  bool Fails(std::string entry);
  // Notes the outcome of a call passed through, and returns it.
  DosError Passed(DosError result);
  DosError Passed(DosError result, uint64_t value);

  int fail_at_ = 0;
  DosError error_;
  int crash_after_ = -1;  // -1: no crash
  bool crashed_ = false;
  int operations_ = 0;
  std::vector<std::string> log_;
  std::vector<std::string> outcomes_;
};

}  // namespace balvore::test
