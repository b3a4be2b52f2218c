// Windows implementation of HostFileSystem's host side (host_calls.h): the
// Win32 file API. Every call of the operating system's file functions on DOS
// names in the Windows program is in this file (windows_file_reader.cc reads
// files named by host paths), and so is the one table from Win32 error codes
// to DOS error numbers.
//
// A DOS name means what it says on Windows: a drive letter is a drive, a
// backslash (or a slash) the separator, and letter case is the file
// system's own, so no name is looked up by case here. Names are code page
// 437 bytes and reach the file API as UTF-16. Files are opened in binary:
// the bytes read and written are the file's bytes.
#include "platform/host_file_system.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "platform/dos_error.h"
#include "platform/handle_table.h"
#include "platform/host_calls.h"
#include "platform/windows_errors.h"

namespace balvore {

namespace {

// One transfer of ReadFile or WriteFile moves at most this many bytes.
constexpr size_t kMaxTransfer = 1u << 30;

// Files stay open for others as on POSIX hosts: they may read, write,
// rename or delete them meanwhile.
constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A name that names its place without the base directory: one that starts
// at a root ("\\DIR", "\\\\SERVER\\SHARE") or with a drive ("C:...").
bool IsAbsolute(std::wstring_view name) {
  if (!name.empty() && IsSeparator(name[0])) return true;
  return name.size() >= 2 && name[1] == L':';
}

// Code page 437 to UTF-16; bytes below 0x80 stay as they are.
std::wstring Widen(std::string_view cp437) {
  if (cp437.empty()) return {};
  const int size = static_cast<int>(cp437.size());
  const int length =
      MultiByteToWideChar(437, 0, cp437.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(437, 0, cp437.data(), size, wide.data(), length);
  return wide;
}

// The directory part of a path, its last separator included; "" for a name
// in the current directory.
std::wstring DirectoryOf(const std::wstring& path) {
  const size_t end = path.find_last_of(L"\\/");
  if (end != std::wstring::npos) return path.substr(0, end + 1);
  if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
  return {};
}

DWORD Attributes(const std::wstring& path) {
  return GetFileAttributesW(path.c_str());
}

bool IsDirectory(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A symbolic link or junction in the last part of a name is not a regular
// file, as a directory is not.
bool IsRegularFile(DWORD attributes) {
  return (attributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
           FILE_ATTRIBUTE_DEVICE)) == 0;
}

bool IsReadOnly(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// A directory's identity: its volume's serial number and its file index.
struct DirectoryId {
  DWORD volume = 0;
  uint64_t index = 0;
  friend bool operator==(const DirectoryId&, const DirectoryId&) = default;
};

// False, with the error in GetLastError, when the directory cannot be read.
bool Identify(const std::wstring& path, DirectoryId& id) {
  const std::wstring directory = path.empty() ? L"." : path;
  HANDLE handle =
      CreateFileW(directory.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  const DWORD error = GetLastError();
  CloseHandle(handle);
  SetLastError(error);
  if (!known) return false;
  id.volume = info.dwVolumeSerialNumber;
  id.index = uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  return true;
}

bool SameDirectory(const std::wstring& a, const std::wstring& b) {
  DirectoryId ia, ib;
  return Identify(a, ia) && Identify(b, ib) && ia == ib;
}

// The directory part of a DOS name, its last separator included: the same
// text for every name of one directory that a run makes. "" for a name in
// the base directory, "C:" for one in a drive's current directory.
std::string_view DirectoryPart(std::string_view name) {
  const size_t end = name.find_last_of("\\/");
  if (end != std::string_view::npos) return name.substr(0, end + 1);
  if (name.size() >= 2 && name[1] == ':') return name.substr(0, 2);
  return {};
}

// The path of an open directory with every link and junction on the way
// resolved, as an ordinary Win32 path where it is short enough to be one
// (C:\DIR, \\SERVER\SHARE\DIR), ending in a separator; "" when the host
// cannot say.
std::wstring FinalPath(HANDLE directory) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(
        directory, path.data(), static_cast<DWORD>(path.size()),
        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(length);
  }
  if (!IsSeparator(path.back())) path += L'\\';
  // Room for a file name of the program's after the directory.
  constexpr size_t kRoom = 16;
  if (path.size() + kRoom < MAX_PATH) {
    if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
    if (path.starts_with(L"\\\\?\\")) return path.substr(4);
  }
  return path;
}

DosError LastDosError() { return DosErrorFromWindowsError(GetLastError()); }

}  // namespace

DosError DosErrorFromWindowsError(unsigned long host_error) {
  switch (host_error) {
    case ERROR_SUCCESS:
      return dos::kOk;
    case ERROR_FILE_NOT_FOUND:
      return dos::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
      return dos::kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return dos::kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    // A name that is taken: the rename that never replaces meets one.
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return dos::kAccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return DosError(
          static_cast<uint8_t>(host_error));  // DOS numbers them the same
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return dos::kDiskFull;
    case ERROR_WRITE_PROTECT:
      return dos::kWriteProtected;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return dos::kOutOfMemory;
    default:
      return dos::kGeneralFailure;
  }
}

namespace {

// A DOS name as a Win32 path.
struct HostName {
  std::wstring path;
  DWORD attributes = INVALID_FILE_ATTRIBUTES;  // of the entry, if it is there

  bool Exists() const { return attributes != INVALID_FILE_ATTRIBUTES; }
};

}  // namespace

namespace host {

struct Host {
  explicit Host(std::string base) : base_directory(std::move(base)) {}
  ~Host() {
    handles.ForEachOpen([](HANDLE handle) { CloseHandle(handle); });
    for (const HeldLock& lock : locks) {
      CloseHandle(lock.mutex);
      CloseHandle(lock.handle);
    }
  }

  DosError Resolve(std::string_view name, HostName& host) const;
  // Both names of a rename or link: the source a regular file, the target
  // in the same directory.
  DosError ResolvePair(std::string_view from, std::string_view to,
                       HostName& source, HostName& target) const;

  std::string base_directory;
  HandleTable<File, kNoFile> handles;

  // The directories this object has locked, with the mutex of each. Each is
  // held open, without sharing its deletion, so that it can be neither
  // renamed nor removed, nor (on NTFS and FAT) any directory above it, while
  // it is held: its final path leads to it until the run ends.
  struct HeldLock {
    DirectoryId directory;
    HANDLE mutex;
    HANDLE handle;      // the directory itself
    std::wstring path;  // its final path
  };
  std::vector<HeldLock> locks;
  // The held directory of each directory part of a name (DirectoryPart)
  // that was locked.
  std::map<std::string, size_t, std::less<>> locked_by_name;
  // The directory each directory part of a name led to when it was first
  // looked up; a lock refuses one that leads to another since.
  mutable std::map<std::string, DirectoryId, std::less<>> first_seen;
};

HandleTable<File, kNoFile>& OpenFiles(Host& state) { return state.handles; }

// Fills `host` from a DOS name: 0, 2 for an empty name, 3 when the name is
// too long or the directory that should hold it is not there, else the
// host's error about the entry itself (2 when it is not there).
DosError Host::Resolve(std::string_view name, HostName& host) const {
  if (const DosError error = CheckName(name)) return error;
  const std::string_view directory_part = DirectoryPart(name);
  const auto locked = locked_by_name.find(directory_part);
  const std::wstring wide = Widen(name);
  if (locked != locked_by_name.end()) {
    // In a held directory, by its final path: no link or junction on the
    // way can lead elsewhere.
    host.path =
        locks[locked->second].path + Widen(name.substr(directory_part.size()));
  } else if (IsAbsolute(wide) || base_directory == ".") {
    host.path = wide;
  } else {
    host.path = Widen(base_directory);
    if (!IsSeparator(host.path.back())) host.path += L'\\';
    host.path += wide;
  }
  if (locked == locked_by_name.end() && !first_seen.contains(directory_part)) {
    DirectoryId id;
    if (Identify(DirectoryOf(host.path), id)) {
      first_seen.emplace(std::string(directory_part), id);
    }
  }
  host.attributes = Attributes(host.path);
  if (host.Exists()) return dos::kOk;
  const DWORD error = GetLastError();
  const std::wstring directory = DirectoryOf(host.path);
  if (!directory.empty() && !IsDirectory(Attributes(directory))) {
    return dos::kPathNotFound;
  }
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
             ? dos::kOk  // the entry is missing: the caller decides
             : DosErrorFromWindowsError(error);
}

DosError Host::ResolvePair(std::string_view from, std::string_view to,
                           HostName& source, HostName& target) const {
  if (const DosError error = Resolve(from, source)) return error;
  if (!source.Exists()) return dos::kFileNotFound;
  if (const DosError error = Resolve(to, target)) return error;
  if (!IsRegularFile(source.attributes)) return dos::kAccessDenied;
  if (!SameDirectory(DirectoryOf(source.path), DirectoryOf(target.path))) {
    return dos::kAccessDenied;
  }
  return dos::kOk;
}

// A regular file; a symbolic link in the last part of the name stands for
// its target only where `mode` follows links.
DosError Open(Host& state, std::string_view name, OpenMode mode, File& file) {
  const bool writable = OpensForWriting(mode);
  const bool follow_link = FollowsLink(mode);
  HostName host;
  if (const DosError error = state.Resolve(name, host)) return error;
  if (!host.Exists()) return dos::kFileNotFound;
  // A link that is followed is judged by its target, once it is open.
  const bool through_link =
      follow_link && (host.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (!through_link) {
    if (!IsRegularFile(host.attributes)) return dos::kAccessDenied;
    // The read-only attribute is the write-protected state of a DOS file.
    if (writable && IsReadOnly(host.attributes)) return dos::kAccessDenied;
  }
  const DWORD access = GENERIC_READ | (writable ? GENERIC_WRITE : 0);
  // Unless followed, a link put in the file's place meanwhile is opened as
  // itself and refused.
  const DWORD flags =
      FILE_ATTRIBUTE_NORMAL | (follow_link ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  HANDLE handle = CreateFileW(host.path.c_str(), access, kShareAll, nullptr,
                              OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastDosError();
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info) ||
      !IsRegularFile(info.dwFileAttributes) ||
      (follow_link && writable && IsReadOnly(info.dwFileAttributes))) {
    CloseHandle(handle);
    return dos::kAccessDenied;
  }
  file = handle;
  return dos::kOk;
}

DosError Create(Host& state, std::string_view name, File& file) {
  HostName host;
  if (const DosError error = state.Resolve(name, host)) return error;
  if (host.Exists()) {
    if (IsDirectory(host.attributes)) return dos::kAccessDenied;
    // DOS cannot truncate a read-only file.
    if (IsReadOnly(host.attributes)) return dos::kAccessDenied;
    // The new file keeps the old one's name as it is written on the disk,
    // whatever the letter case of the DOS name.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(host.path.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      FindClose(search);
      host.path = DirectoryOf(host.path) + found.cFileName;
    }
    // The old entry goes first (a symbolic link only as a link). A deleted
    // file that is still open keeps its name on Windows until it is closed,
    // so it is first renamed out of the way to a name of its own.
    const std::wstring aside = host.path + L".balvore-deleted";
    if (MoveFileExW(host.path.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
      if (!DeleteFileW(aside.c_str())) {
        const DosError error = LastDosError();
        // Leave the old file under its name.
        MoveFileExW(aside.c_str(), host.path.c_str(), MOVEFILE_WRITE_THROUGH);
        return error;
      }
    } else if (!DeleteFileW(host.path.c_str())) {
      return LastDosError();
    }
  }
  // Created exclusively: nothing is ever written through an old entry.
  HANDLE handle =
      CreateFileW(host.path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastDosError();
  file = handle;
  return dos::kOk;
}

DosError CreateNew(Host& state, std::string_view name, File& file) {
  HostName host;
  if (const DosError error = state.Resolve(name, host)) return error;
  // CREATE_NEW fails on any entry of that name, a symbolic link too.
  HANDLE handle =
      CreateFileW(host.path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastDosError();
  file = handle;
  return dos::kOk;
}

DosError ReadFully(File handle, std::span<uint8_t> buffer, size_t& moved) {
  moved = 0;
  while (moved < buffer.size()) {
    const DWORD want =
        static_cast<DWORD>(std::min(buffer.size() - moved, kMaxTransfer));
    DWORD got = 0;
    if (!ReadFile(handle, buffer.data() + moved, want, &got, nullptr)) {
      return LastDosError();
    }
    if (got == 0) break;  // the end of the file
    moved += got;
  }
  return dos::kOk;
}

DosError Write(File handle, std::span<const uint8_t> data) {
  size_t done = 0;
  while (done < data.size()) {
    const DWORD want =
        static_cast<DWORD>(std::min(data.size() - done, kMaxTransfer));
    DWORD put = 0;
    if (!WriteFile(handle, data.data() + done, want, &put, nullptr)) {
      return LastDosError();
    }
    if (put == 0) return dos::kDiskFull;
    done += put;
  }
  return dos::kOk;
}

DosError Seek(File handle, uint32_t position) {
  LARGE_INTEGER to;
  to.QuadPart = position;
  if (!SetFilePointerEx(handle, to, nullptr, FILE_BEGIN)) return LastDosError();
  return dos::kOk;
}

DosError Size(File handle, uint32_t& size) {
  LARGE_INTEGER bytes;
  if (!GetFileSizeEx(handle, &bytes)) return LastDosError();
  // A DOS file size is 32 bits; a larger file has no answer.
  if (bytes.QuadPart > std::numeric_limits<uint32_t>::max()) {
    return dos::kGeneralFailure;
  }
  size = static_cast<uint32_t>(bytes.QuadPart);
  return dos::kOk;
}

DosError Position(File handle, uint32_t& position) {
  LARGE_INTEGER zero = {};
  LARGE_INTEGER at;
  if (!SetFilePointerEx(handle, zero, &at, FILE_CURRENT)) return LastDosError();
  if (at.QuadPart > std::numeric_limits<uint32_t>::max()) {
    return dos::kGeneralFailure;
  }
  position = static_cast<uint32_t>(at.QuadPart);
  return dos::kOk;
}

DosError Flush(File handle) {
  if (!FlushFileBuffers(handle)) return LastDosError();
  return dos::kOk;
}

DosError Close(File handle) {
  if (!CloseHandle(handle)) return LastDosError();
  return dos::kOk;
}

DosError Probe(Host& state, std::string_view name, EntryKind& kind) {
  kind = EntryKind::kMissing;
  HostName host;
  if (const DosError error = state.Resolve(name, host)) {
    // No directory, or a name too long: no file, for every operation.
    const bool missing =
        error == dos::kFileNotFound || error == dos::kPathNotFound;
    return missing ? dos::kOk : error;
  }
  if (!host.Exists()) return dos::kOk;
  if (!IsRegularFile(host.attributes)) {
    kind = EntryKind::kNotAFile;
  } else {
    kind = IsReadOnly(host.attributes) ? EntryKind::kReadOnlyFile
                                       : EntryKind::kWritableFile;
  }
  return dos::kOk;
}

DosError Delete(Host& state, std::string_view name) {
  HostName host;
  if (const DosError error = state.Resolve(name, host)) return error;
  if (!host.Exists()) return dos::kFileNotFound;
  if (!IsRegularFile(host.attributes)) return dos::kAccessDenied;
  if (IsReadOnly(host.attributes)) return dos::kAccessDenied;
  if (!DeleteFileW(host.path.c_str())) return LastDosError();
  return dos::kOk;
}

// MoveFileExW without MOVEFILE_REPLACE_EXISTING never replaces the target;
// MOVEFILE_WRITE_THROUGH returns only when the new name is on the disk.
DosError Rename(Host& state, std::string_view from, std::string_view to) {
  HostName source;
  HostName target;
  if (const DosError error = state.ResolvePair(from, to, source, target)) {
    return error;
  }
  if (target.Exists()) return dos::kAccessDenied;
  if (!MoveFileExW(source.path.c_str(), target.path.c_str(),
                   MOVEFILE_WRITE_THROUGH)) {
    return LastDosError();
  }
  return dos::kOk;
}

// A hard link, in the same directory, onto a name that is free.
DosError Link(Host& state, std::string_view from, std::string_view to) {
  HostName source;
  HostName target;
  if (const DosError error = state.ResolvePair(from, to, source, target)) {
    return error;
  }
  if (target.Exists()) return dos::kAccessDenied;
  if (!CreateHardLinkW(target.path.c_str(), source.path.c_str(), nullptr)) {
    const DWORD error = GetLastError();
    // FAT and some network drives have no hard links.
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) {
      return dos::kNotSupported;
    }
    return DosErrorFromWindowsError(error);
  }
  return dos::kOk;
}

// MoveFileExW with MOVEFILE_REPLACE_EXISTING replaces the target in one
// step; only this operation ever replaces a name.
DosError RenameOver(Host& state, std::string_view from, std::string_view to) {
  HostName source;
  HostName target;
  if (const DosError error = state.ResolvePair(from, to, source, target)) {
    return error;
  }
  if (!target.Exists()) return dos::kFileNotFound;
  if (!IsRegularFile(target.attributes) || IsReadOnly(target.attributes)) {
    return dos::kAccessDenied;
  }
  if (!MoveFileExW(source.path.c_str(), target.path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return LastDosError();
  }
  return dos::kOk;
}

// A new file on Windows already has what the program can give it: the
// permissions its directory passes on, as the old file had, and the
// read-only attribute clear, as a model must have. Owners stay as Windows
// sets them.
DosError TakeOwnerAndMode(Host&, File, std::string_view) { return dos::kOk; }

// Windows has no call that starts a writeback without waiting for it.
DosError StartWriteback(File) { return dos::kOk; }

// Windows cannot lock a directory itself. The lock is a named mutex whose
// name is the directory's identity, so every process that locks the
// directory, by whatever name, meets the same object: the one that made it
// holds the lock, and the object is gone when its last handle is closed,
// also when the process ends. The directory itself is held open from here
// on, and names in it are found by its final path.
DosError LockDirectory(Host& state, std::string_view name) {
  const std::string_view directory_part = DirectoryPart(name);
  if (state.locked_by_name.contains(directory_part)) return dos::kOk;
  HostName host;
  if (const DosError error = state.Resolve(name, host)) return error;
  std::wstring path = DirectoryOf(host.path);
  if (path.empty()) path = L".";
  // Read access, so that the handle takes part in the sharing checks; no
  // FILE_SHARE_DELETE, so that nobody can rename or remove the directory.
  HANDLE directory = CreateFileW(
      path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE) return LastDosError();
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(directory, &info)) {
    const DosError error = LastDosError();
    CloseHandle(directory);
    return error;
  }
  const DirectoryId id = {
      info.dwVolumeSerialNumber,
      uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
  const auto seen = state.first_seen.find(directory_part);
  if (seen != state.first_seen.end() && !(seen->second == id)) {
    CloseHandle(directory);  // swapped since it was first looked at
    return dos::kAccessDenied;
  }
  for (size_t i = 0; i < state.locks.size(); ++i) {
    if (state.locks[i].directory == id) {
      CloseHandle(directory);  // this object holds it already
      state.locked_by_name.emplace(std::string(directory_part), i);
      return dos::kOk;
    }
  }
  std::wstring final_path = FinalPath(directory);
  if (final_path.empty()) {
    CloseHandle(directory);
    return LastDosError();
  }
  wchar_t object[64];
  swprintf(object, 64, L"Global\\balvore-lock-%08lx-%016llx",
           static_cast<unsigned long>(id.volume),
           static_cast<unsigned long long>(id.index));
  HANDLE mutex = CreateMutexW(nullptr, FALSE, object);
  if (mutex == nullptr) {
    const DosError error = LastDosError();
    CloseHandle(directory);
    return error;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    CloseHandle(directory);
    return dos::kSharingViolation;
  }
  state.locks.push_back({id, mutex, directory, std::move(final_path)});
  state.locked_by_name.emplace(std::string(directory_part),
                               state.locks.size() - 1);
  return dos::kOk;
}

// Each rename was written through to the disk when it returned, so the
// directory needs no flush of its own; the name must still lead to one.
DosError FlushDirectory(Host& state, std::string_view name) {
  HostName host;
  return state.Resolve(name, host);
}

// The path is the DOS name as the file operations take it, in the name's
// own code page 437 bytes.
HostEntry Describe(const Host& state, std::string_view name) {
  HostEntry entry;
  using Kind = HostEntry::Kind;
  const bool absolute = IsAbsolute(Widen(name));
  if (absolute || state.base_directory == ".") {
    entry.path = name;
  } else {
    entry.path = state.base_directory;
    if (entry.path.back() != '\\' && entry.path.back() != '/')
      entry.path += '\\';
    entry.path += name;
  }
  if (name.size() > dos::kMaxNameLength) {
    entry.kind = Kind::kNameTooLong;
    return entry;
  }
  HostName host;
  if (state.Resolve(name, host)) {
    entry.kind = name.empty() ? Kind::kAbsent : Kind::kNoDirectory;
    return entry;
  }
  if (!host.Exists()) {
    entry.kind = Kind::kAbsent;
  } else if ((host.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    entry.kind = Kind::kLink;
  } else if (IsDirectory(host.attributes)) {
    entry.kind = Kind::kDirectory;
  } else if ((host.attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    entry.kind = Kind::kOther;
  } else {
    entry.kind =
        IsReadOnly(host.attributes) ? Kind::kWriteProtected : Kind::kFile;
  }
  // Create removes any entry but a directory (a link to one included) that
  // is not read-only.
  entry.replaceable = host.Exists() && !IsDirectory(host.attributes) &&
                      !IsReadOnly(host.attributes);
  return entry;
}

}  // namespace host

HostFileSystem::HostFileSystem(std::string base_directory)
    : host_(std::make_unique<host::Host>(
          base_directory.empty() ? "." : std::move(base_directory))) {}

HostFileSystem::~HostFileSystem() = default;

}  // namespace balvore
