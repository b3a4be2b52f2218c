// Windows implementation of HostFileReader.
#include "platform/host_file_reader.h"

#include <algorithm>
#include <string>

#include <windows.h>

#include "platform/windows_errors.h"

namespace balvore {
namespace {

// One ReadFile moves at most this many bytes.
constexpr size_t kMaxTransfer = 1u << 30;

DosError LastDosError() { return DosErrorFromWindowsError(GetLastError()); }

// The program's arguments come in the ANSI code page; the same code page
// turns a path back into the UTF-16 name it was made from.
std::wstring Widen(std::string_view path) {
  const int size = static_cast<int>(path.size());
  const int length =
      MultiByteToWideChar(CP_ACP, 0, path.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.data(), size, wide.data(), length);
  return wide;
}

// `path` as Win32 opens it: as it stands where it is short enough, else the
// extended-length form of its full path ("\\?\C:\...", "\\?\UNC\SERVER\..."),
// which has no MAX_PATH limit.
std::wstring Openable(const std::wstring& path) {
  if (path.starts_with(L"\\\\?\\")) return path;
  const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return path;
  std::wstring full(length, L'\0');
  const DWORD written =
      GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  if (written == 0 || written >= length) return path;
  full.resize(written);
  if (full.size() < MAX_PATH) return path;
  if (full.starts_with(L"\\\\.\\")) return full;  // a device
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace

HostFileReader::~HostFileReader() { Close(); }

void HostFileReader::Close() {
  // A file open for reading only loses nothing when its close fails.
  if (file_ != nullptr) CloseHandle(file_);
  file_ = nullptr;
  size_ = 0;
}

DosError HostFileReader::Open(std::string_view name) {
  Close();
  not_a_file_ = false;
  if (name.empty()) return dos::kFileNotFound;
  if (name.find('\0') != std::string_view::npos) return dos::kPathNotFound;
  const std::wstring path = Openable(Widen(name));
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastDosError();
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    not_a_file_ = true;
    return dos::kAccessDenied;
  }
  HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastDosError();
  LARGE_INTEGER size;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    not_a_file_ = true;
    return dos::kAccessDenied;
  }
  if (!GetFileSizeEx(handle, &size)) {
    const DosError error = LastDosError();
    CloseHandle(handle);
    return error;
  }
  file_ = handle;
  size_ = static_cast<uint64_t>(size.QuadPart);
  return dos::kOk;
}

DosError HostFileReader::ReadAt(uint64_t offset, std::span<uint8_t> bytes) {
  if (file_ == nullptr) return dos::kInvalidHandle;
  size_t moved = 0;
  while (moved < bytes.size()) {
    const uint64_t at = offset + moved;
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(at);
    place.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD want =
        static_cast<DWORD>(std::min(bytes.size() - moved, kMaxTransfer));
    DWORD got = 0;
    if (!ReadFile(file_, bytes.data() + moved, want, &got, &place)) {
      // A read at an offset past the end says so by this error.
      if (GetLastError() == ERROR_HANDLE_EOF) return dos::kReadPastEnd;
      return LastDosError();
    }
    if (got == 0) return dos::kReadPastEnd;
    moved += got;
  }
  return dos::kOk;
}

std::string_view HostFileName(std::string_view path) {
  const size_t end = path.find_last_of("\\/");
  if (end != std::string_view::npos) return path.substr(end + 1);
  if (path.size() >= 2 && path[1] == ':') return path.substr(2);
  return path;
}

}  // namespace balvore
