// FileSystem: every file operation of the program, in DOS terms.
//
// Names are DOS names: a configured directory ending in a backslash followed
// by the file name. Every operation returns a DosError (platform/dos_error.h),
// success or a DOS error number; none throws. HostFileSystem maps the
// operations onto the host; FaultyFileSystem wraps another one to fail a
// chosen operation in tests. Nothing above this interface calls the operating
// system's file functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/dos_error.h"

namespace balvore {

// An open file, as issued by the FileSystem that opened it. Callers can keep,
// copy and compare a handle, and hand it back; only a FileSystem can make one
// or look inside. A default handle names no file.
class FileHandle {
 public:
  constexpr FileHandle() = default;
  friend constexpr bool operator==(FileHandle, FileHandle) = default;

 private:
  friend class FileSystem;
  constexpr explicit FileHandle(uint64_t value) : value_(value) {}

  uint64_t value_ = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing regular file with read and write access. A read-only
  // file (owner-write bit clear) or a directory fails with 5.
  virtual DosError OpenExisting(std::string_view name, FileHandle& file) = 0;
  // Opens an existing file for reading only (the text file BALVORE.CFG).
  virtual DosError OpenForReading(std::string_view name, FileHandle& file) = 0;
  // Creates a file, or truncates an existing one, for reading and writing.
  virtual DosError Create(std::string_view name, FileHandle& file) = 0;

  // Reads exactly buffer.size() bytes; the end of the file first gives 100.
  virtual DosError Read(FileHandle file, std::span<uint8_t> buffer) = 0;
  // Reads up to buffer.size() bytes; fewer only at the end of the file.
  virtual DosError ReadSome(FileHandle file, std::span<uint8_t> buffer,
                            size_t& moved) = 0;
  // Writes every byte; a write that cannot store them all gives 101.
  virtual DosError Write(FileHandle file, std::span<const uint8_t> data) = 0;

  virtual DosError Seek(FileHandle file, uint32_t position) = 0;
  virtual DosError Size(FileHandle file, uint32_t& size) = 0;
  virtual DosError Position(FileHandle file, uint32_t& position) = 0;
  virtual DosError AtEnd(FileHandle file, bool& at_end) = 0;
  // Flushes the file's data to stable storage.
  virtual DosError Flush(FileHandle file) = 0;
  // Starts writing what was written to the file so far to stable storage,
  // without waiting, so that a later Flush has little left to do. A hint: a
  // host without such a call does nothing and succeeds.
  virtual DosError StartWriteback(FileHandle file) = 0;
  virtual DosError Close(FileHandle file) = 0;

  // Deletes a file; a read-only file is refused with 5.
  virtual DosError Delete(std::string_view name) = 0;
  // Renames within one directory; never replaces an existing name (5).
  virtual DosError Rename(std::string_view from, std::string_view to) = 0;
  // Flushes the directory that holds `name` to stable storage, so that
  // renames of its entries survive a crash.
  virtual DosError FlushDirectory(std::string_view name) = 0;

 protected:
  // For implementations: a handle carries one number of their choosing
  // (an index, a host descriptor, a host handle's bits).
  static constexpr FileHandle MakeHandle(uint64_t value) {
    return FileHandle(value);
  }
  static constexpr uint64_t HandleValue(FileHandle file) { return file.value_; }
};

}  // namespace balvore
