// HostFileSystem: the FileSystem of the real program, on the host's files.
//
// DOS names are mapped onto host paths: every backslash becomes the host's
// directory separator; a name that starts with one is absolute, any other
// name is taken relative to the base directory given at construction. Each
// component is looked up exactly first; when there is no such entry, the one
// entry of its directory that differs only in ASCII letter case stands in for
// it (two or more such entries count as none). A name longer than
// dos::kMaxNameLength fails with 3 and never reaches the host.
//
// Host failures become DOS error numbers through DosErrorFromErrno. Handles
// are small numbers issued here; an unknown handle fails with
// kInvalidHandle. Open files are closed when the object is destroyed.
//
// Constructing one makes the process ignore SIGXFSZ, so a write beyond the
// file-size limit fails with 101 instead of killing the process.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace balvore {

// The DOS error number of an unknown or closed handle.
inline constexpr int kInvalidHandle = 6;

// The one table from host errno values to DOS error numbers. ENOENT is 2 when
// the directory that should hold the entry exists and 3 when it does not;
// an errno without a counterpart is 162 (general failure).
int DosErrorFromErrno(int host_error, bool directory_exists);

class HostFileSystem : public FileSystem {
 public:
  explicit HostFileSystem(std::string base_directory = ".");
  ~HostFileSystem() override;
  HostFileSystem(const HostFileSystem&) = delete;
  HostFileSystem& operator=(const HostFileSystem&) = delete;

  int OpenExisting(std::string_view name, FileId& id) override;
  int OpenForReading(std::string_view name, FileId& id) override;
  int Create(std::string_view name, FileId& id) override;

  int Read(FileId id, std::span<uint8_t> buffer) override;
  int ReadSome(FileId id, std::span<uint8_t> buffer, size_t& moved) override;
  int Write(FileId id, std::span<const uint8_t> data) override;

  int Seek(FileId id, uint32_t position) override;
  int Size(FileId id, uint32_t& size) override;
  int Position(FileId id, uint32_t& position) override;
  int AtEnd(FileId id, bool& at_end) override;
  int Flush(FileId id) override;
  int Close(FileId id) override;

  int Delete(std::string_view name) override;
  int Rename(std::string_view from, std::string_view to) override;
  int FlushDirectory(std::string_view name) override;

 private:
  struct HostName;

  int Resolve(std::string_view name, HostName& host) const;
  int OpenFile(std::string_view name, bool writable, FileId& id);
  FileId Issue(int fd);
  // The host descriptor of id, or -1 when id is not an open handle.
  int Descriptor(FileId id) const;

  std::string base_directory_;
  std::vector<int> descriptors_;  // by handle - kFirstHandle; -1 when free
};

}  // namespace balvore
