// Windows side of TemporaryFile: a file of a new name in the user's
// temporary directory, opened to be deleted when it is closed, so no other
// program can open it meanwhile and it leaves nothing behind. (The C
// library's tmpfile() makes its file in the root of the drive, which a user
// may not write.)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/temporary_file.h"

namespace balvore {

std::FILE* OpenAnonymousFile() {
  wchar_t directory[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, directory);
  if (length == 0 || length > MAX_PATH) return nullptr;
  if (GetTempFileNameW(directory, L"bvi", 0, name) == 0) return nullptr;
  const HANDLE handle = CreateFileW(
      name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DeleteFileW(name);  // the empty file GetTempFileNameW made
    return nullptr;
  }
  const int descriptor =
      _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
  if (descriptor == -1) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(descriptor, "w+b");
  if (file == nullptr) _close(descriptor);
  return file;
}

bool SeekFile(std::FILE* file, uint64_t offset) {
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
}

}  // namespace balvore
