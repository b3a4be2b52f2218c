// POSIX implementation of HostFileReader.
#include "platform/host_file_reader.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix_errors.h"

namespace balvore {
namespace {

// Whether the directory that would hold `path` is there, which makes a
// missing entry 2 rather than 3.
bool DirectoryOfExists(const std::string& path) {
  const size_t end = path.find_last_of('/');
  const std::string directory = end == std::string::npos ? "."
                                : end == 0               ? "/"
                                                         : path.substr(0, end);
  struct stat st;
  return stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

HostFileReader::~HostFileReader() { Close(); }

void HostFileReader::Close() {
  // A file open for reading only loses nothing when its close fails.
  if (file_ >= 0) close(file_);
  file_ = -1;
  size_ = 0;
}

DosError HostFileReader::Open(std::string_view name) {
  Close();
  not_a_file_ = false;
  if (name.empty()) return dos::kFileNotFound;
  if (name.find('\0') != std::string_view::npos) return dos::kPathNotFound;
  const std::string path(name);
  // Looked at before it is opened: opening a FIFO would wait for a writer,
  // and opening a device may act on it.
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    const int error = errno;
    return DosErrorFromErrno(error, error == ENOENT && DirectoryOfExists(path));
  }
  if (!S_ISREG(st.st_mode)) {
    not_a_file_ = true;
    return dos::kAccessDenied;
  }
  int fd;
  do {
    // Without waiting, should the entry have become a FIFO meanwhile.
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return DosErrorFromErrno(errno, true);
  // The entry may have been replaced since it was looked at.
  const bool known = fstat(fd, &st) == 0;
  const int error = errno;
  if (!known || !S_ISREG(st.st_mode)) {
    close(fd);
    if (!known) return DosErrorFromErrno(error, true);
    not_a_file_ = true;
    return dos::kAccessDenied;
  }
  file_ = fd;
  size_ = static_cast<uint64_t>(st.st_size);
  return dos::kOk;
}

DosError HostFileReader::ReadAt(uint64_t offset, std::span<uint8_t> bytes) {
  if (file_ < 0) return dos::kInvalidHandle;
  size_t moved = 0;
  while (moved < bytes.size()) {
    const ssize_t got = pread(file_, bytes.data() + moved, bytes.size() - moved,
                              static_cast<off_t>(offset + moved));
    if (got < 0) {
      if (errno == EINTR) continue;
      return DosErrorFromErrno(errno, true);
    }
    if (got == 0) return dos::kReadPastEnd;
    moved += static_cast<size_t>(got);
  }
  return dos::kOk;
}

std::string_view HostFileName(std::string_view path) {
  const size_t end = path.find_last_of('/');
  return end == std::string_view::npos ? path : path.substr(end + 1);
}

}  // namespace balvore
