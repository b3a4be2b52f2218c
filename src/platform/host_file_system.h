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
// Host failures become DOS error numbers through one table. An unknown or
// closed handle fails with dos::kInvalidHandle. Open files are closed when the
// object is destroyed.
//
// Constructing one makes the process ignore SIGXFSZ, so a write beyond the
// file-size limit fails with 101 instead of killing the process.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace balvore {

class HostFileSystem : public FileSystem {
 public:
  explicit HostFileSystem(std::string base_directory = ".");
  ~HostFileSystem() override;
  HostFileSystem(const HostFileSystem&) = delete;
  HostFileSystem& operator=(const HostFileSystem&) = delete;

  DosError OpenExisting(std::string_view name, FileHandle& file) override;
  DosError OpenForReading(std::string_view name, FileHandle& file) override;
  DosError Create(std::string_view name, FileHandle& file) override;

  DosError Read(FileHandle file, std::span<uint8_t> buffer) override;
  DosError ReadSome(FileHandle file, std::span<uint8_t> buffer,
                    size_t& moved) override;
  DosError Write(FileHandle file, std::span<const uint8_t> data) override;

  DosError Seek(FileHandle file, uint32_t position) override;
  DosError Size(FileHandle file, uint32_t& size) override;
  DosError Position(FileHandle file, uint32_t& position) override;
  DosError AtEnd(FileHandle file, bool& at_end) override;
  DosError Flush(FileHandle file) override;
  DosError Close(FileHandle file) override;

  DosError Delete(std::string_view name) override;
  DosError Rename(std::string_view from, std::string_view to) override;
  DosError FlushDirectory(std::string_view name) override;

 private:
  struct HostName;

  DosError Resolve(std::string_view name, HostName& host) const;
  DosError OpenFile(std::string_view name, bool writable, FileHandle& file);
  FileHandle Issue(int fd);
  // The index of `file` in descriptors_, or descriptors_.size() for a handle
  // never issued.
  size_t Slot(FileHandle file) const;
  // The host descriptor of `file`, or -1 when it is not an open handle.
  int Descriptor(FileHandle file) const;

  std::string base_directory_;
  std::vector<int> descriptors_;  // by handle - kFirstHandle; -1 when free
};

}  // namespace balvore
