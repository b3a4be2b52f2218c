// HostFileReader: one file named by a host path, open for reading only.
//
// For files the user names himself on a command line (balvore-inspect's
// list and compare), which are host paths and not DOS names: the path is
// taken as it stands, relative to the current directory unless it is
// absolute, of any length the host allows, and a symbolic link is followed
// as the user's own name for its target. Sizes and offsets are 64 bits, so
// a file of any size is read at any place. Failures are DOS error numbers
// from the same tables as HostFileSystem's.
//
// On Windows the path is in the code page the program's arguments come in
// (the ANSI code page) and is opened by its UTF-16 name; a path too long for
// the plain Win32 form is opened in its extended-length form.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/dos_error.h"

namespace balvore {

class HostFileReader {
 public:
  HostFileReader() = default;
  ~HostFileReader();
  HostFileReader(const HostFileReader&) = delete;
  HostFileReader& operator=(const HostFileReader&) = delete;

  // Opens the regular file at `path` (closing the one open before, if any).
  // 2 when it is missing, 3 when a directory on the way is (or for an empty
  // path, or one that holds a NUL), 5 when it may not be read or is no
  // regular file (a directory, a FIFO, a device), which is never opened;
  // not_a_file() tells the last case apart.
  DosError Open(std::string_view path);
  // Whether the last Open that failed found something other than a regular
  // file there.
  bool not_a_file() const { return not_a_file_; }

  // The size of the file when it was opened.
  uint64_t size() const { return size_; }
  // Reads exactly bytes.size() bytes from `offset` on; the end of the file
  // before the last of them gives 100.
  DosError ReadAt(uint64_t offset, std::span<uint8_t> bytes);

 private:
  void Close();

#ifdef _WIN32
  void* file_ = nullptr;  // a HANDLE
#else
  int file_ = -1;
#endif
  uint64_t size_ = 0;
  bool not_a_file_ = false;
};

// The last part of a host path, its file name ("" when the path ends in a
// separator): after the last '/', on Windows also after a '\' or a drive's
// "C:".
std::string_view HostFileName(std::string_view path);

}  // namespace balvore
