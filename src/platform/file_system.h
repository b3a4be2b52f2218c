// FileSystem: every file operation of the program, in DOS terms.
//
// Names are DOS names: a configured directory ending in a backslash followed
// by the file name. Every operation returns 0 or a DOS error number
// (platform/dos_error.h); none throws. HostFileSystem maps the operations
// onto the host; FaultyFileSystem wraps another one to fail a chosen
// operation in tests. Nothing above this interface calls the operating
// system's file functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace balvore {

using FileId = int;

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing regular file with read and write access. A read-only
  // file (owner-write bit clear) or a directory fails with 5.
  virtual int OpenExisting(std::string_view name, FileId& id) = 0;
  // Opens an existing file for reading only (the text file BALVORE.CFG).
  virtual int OpenForReading(std::string_view name, FileId& id) = 0;
  // Creates a file, or truncates an existing one, for reading and writing.
  virtual int Create(std::string_view name, FileId& id) = 0;

  // Reads exactly buffer.size() bytes; the end of the file first gives 100.
  virtual int Read(FileId id, std::span<uint8_t> buffer) = 0;
  // Reads up to buffer.size() bytes; fewer only at the end of the file.
  virtual int ReadSome(FileId id, std::span<uint8_t> buffer,
                       size_t& moved) = 0;
  // Writes every byte; a write that cannot store them all gives 101.
  virtual int Write(FileId id, std::span<const uint8_t> data) = 0;

  virtual int Seek(FileId id, uint32_t position) = 0;
  virtual int Size(FileId id, uint32_t& size) = 0;
  virtual int Position(FileId id, uint32_t& position) = 0;
  virtual int AtEnd(FileId id, bool& at_end) = 0;
  // Flushes the file's data to stable storage.
  virtual int Flush(FileId id) = 0;
  virtual int Close(FileId id) = 0;

  // Deletes a file; a read-only file is refused with 5.
  virtual int Delete(std::string_view name) = 0;
  // Renames within one directory; never replaces an existing name (5).
  virtual int Rename(std::string_view from, std::string_view to) = 0;
  // Flushes the directory that holds `name` to stable storage, so that
  // renames of its entries survive a crash.
  virtual int FlushDirectory(std::string_view name) = 0;
};

}  // namespace balvore
