// The host's side of HostFileSystem, for platform/ only.
//
// host_file_system.cc writes the DOS side of HostFileSystem once for every
// host: the DOS handles of open files and the host files they stand for, the
// four open operations as one open of an OpenMode, a read of exactly N bytes
// as a read of up to N, the end-of-file test from position and size, and the
// refusal of an unknown or closed handle (6). Each host's implementation file
// (posix_file_system.cc, windows_file_system.cc) defines what is declared
// here: how a DOS name is found on the host, and the host call of each
// operation, with its errors as DOS error numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/file_system.h"
#include "platform/handle_table.h"
#include "platform/host_file_system.h"

namespace balvore::host {

// The host's own reference to an open file, and the value that stands for
// none.
#ifdef _WIN32
using File = void*;  // a HANDLE
inline constexpr File kNoFile = nullptr;
#else
using File = int;  // a file descriptor
inline constexpr File kNoFile = -1;
#endif

// One HostFileSystem's state on the host: its base directory, its open
// files, the directories it holds locked.
struct Host;

// Its open files by DOS handle number.
HandleTable<File, kNoFile>& OpenFiles(Host& host);

// 0 for a DOS name the host may be asked about; 2 for an empty one and 3
// for one that is too long or holds a NUL, which never reach the host.
inline DosError CheckName(std::string_view name) {
  if (name.empty()) return dos::kFileNotFound;
  if (name.size() > dos::kMaxNameLength ||
      name.find('\0') != std::string_view::npos) {
    return dos::kPathNotFound;
  }
  return dos::kOk;
}

// The operations on names, each as FileSystem and HostFileSystem describe
// it. Open and Create give the host file, which the caller then owns.
DosError Open(Host& host, std::string_view name, OpenMode mode, File& file);
DosError Create(Host& host, std::string_view name, File& file);
DosError CreateNew(Host& host, std::string_view name, File& file);
DosError Probe(Host& host, std::string_view name, EntryKind& kind);
DosError Delete(Host& host, std::string_view name);
DosError Rename(Host& host, std::string_view from, std::string_view to);
DosError Link(Host& host, std::string_view from, std::string_view to);
DosError RenameOver(Host& host, std::string_view from, std::string_view to);
DosError FlushDirectory(Host& host, std::string_view name);
DosError LockDirectory(Host& host, std::string_view name);
HostEntry Describe(const Host& host, std::string_view name);

// The operations on an open file.
DosError TakeOwnerAndMode(Host& host, File file, std::string_view model);
// Reads until `buffer` is full or the file ends; `moved` says how far.
DosError ReadFully(File file, std::span<uint8_t> buffer, size_t& moved);
DosError Write(File file, std::span<const uint8_t> data);
DosError Seek(File file, uint32_t position);
DosError Size(File file, uint32_t& size);
DosError Position(File file, uint32_t& position);
DosError Flush(File file);
DosError StartWriteback(File file);
// Closes the file; the host file is gone whatever the result.
DosError Close(File file);

}  // namespace balvore::host
