// MemoryFileSystem: a writable FileSystem held in memory, for the tests of a
// stage and for the fuzz targets, where a real directory adds nothing.
//
// It keeps the rules of the host layer that the stages meet: a name is a
// path of directories and a file, split at backslashes; a missing file is 2
// when its directory exists and 3 when it does not; a read-only file cannot
// be opened for writing, replaced or deleted (5); a directory is no file
// (5); Create always makes a new file, so a handle still open on the old one
// keeps the old bytes; Rename and Link never replace a name (5); RenameOver
// replaces only an existing file; a hard link shares the file's bytes.
// Names are exact: the host's letter-case matching and symbolic links are
// tested on the host layer itself. Flushes succeed,
// and a directory lock always succeeds.
//
// The test side mirrors ScratchDir: Write, MakeDirectory, MakeReadOnly,
// Remove, Exists, Read and List take names with '/' or '\' between their
// parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace balvore::test {

using Bytes = std::vector<uint8_t>;  // as in scratch_dir.h

class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem() = default;
  MemoryFileSystem(const MemoryFileSystem&) = delete;
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  // Puts a file in place (replacing one of that name), making its
  // directories.
  void Write(std::string_view name, const Bytes& bytes);
  void Write(std::string_view name, std::string_view text);
  // Makes a directory and the directories above it.
  void MakeDirectory(std::string_view name);
  // Makes an existing file read-only.
  void MakeReadOnly(std::string_view name);
  // Removes a file, read-only or not; throws std::runtime_error when there
  // is none.
  void Remove(std::string_view name);

  // True for a file or a directory of that name.
  bool Exists(std::string_view name) const;
  // The bytes of a file; throws std::runtime_error when there is none.
  Bytes Read(std::string_view name) const;
  // The names of the files and directories in a directory, sorted.
  std::vector<std::string> List(std::string_view directory = "") const;
  // How many files are open now.
  size_t OpenFiles() const { return open_.size(); }

  DosError OpenExisting(std::string_view name, FileHandle& file) override;
  DosError OpenForReading(std::string_view name, FileHandle& file) override;
  DosError Create(std::string_view name, FileHandle& file) override;
  DosError TakeOwnerAndMode(FileHandle file, std::string_view model) override;

  DosError Read(FileHandle file, std::span<uint8_t> buffer) override;
  DosError ReadSome(FileHandle file, std::span<uint8_t> buffer,
                    size_t& moved) override;
  DosError Write(FileHandle file, std::span<const uint8_t> data) override;

  DosError Seek(FileHandle file, uint32_t position) override;
  DosError Size(FileHandle file, uint32_t& size) override;
  DosError Position(FileHandle file, uint32_t& position) override;
  DosError AtEnd(FileHandle file, bool& at_end) override;
  DosError Flush(FileHandle file) override;
  DosError StartWriteback(FileHandle file) override;
  DosError Close(FileHandle file) override;

  DosError Probe(std::string_view name, EntryKind& kind) override;
  DosError Delete(std::string_view name) override;
  DosError Rename(std::string_view from, std::string_view to) override;
  DosError Link(std::string_view from, std::string_view to) override;
  DosError RenameOver(std::string_view from, std::string_view to) override;
  DosError FlushDirectory(std::string_view name) override;
  DosError LockDirectory(std::string_view name) override;

 private:
  // A file's contents, shared by its names (hard links) and open handles.
  struct Node {
    Bytes bytes;
    bool read_only = false;
  };
  struct OpenFile {
    std::shared_ptr<Node> node;
    size_t position = 0;
    bool writable = false;
  };

  // The name's parts joined by single backslashes ("MA\MAREAS.DAT"); the
  // empty name is the top directory.
  static std::string Key(std::string_view name);
  // The key of the directory that holds `key`.
  static std::string Parent(const std::string& key);

  // The file of `key`, or nullptr.
  const std::shared_ptr<Node>* FindFile(const std::string& key) const;
  bool IsDirectory(const std::string& key) const;
  // 2 or 3 for a name that is neither file nor directory.
  DosError Missing(const std::string& key) const;
  // 2 for an empty name, 3 for one longer than a DOS name can be, as on the
  // host; success otherwise.
  static DosError NameError(std::string_view name);
  // The checks of Rename, Link and RenameOver: `from` is an existing file
  // and `to` lies in its directory.
  DosError CheckPair(std::string_view from, std::string_view to) const;
  // The error of making a new entry `key`: 3 without its directory, 5 when
  // the name is taken; success otherwise.
  DosError CanAdd(const std::string& key) const;
  DosError Open(std::string_view name, bool writable, FileHandle& file);
  OpenFile* Find(FileHandle file);

  std::map<std::string, std::shared_ptr<Node>, std::less<>> files_;
  std::set<std::string, std::less<>> directories_{""};
  std::map<uint64_t, OpenFile> open_;  // by handle value
  uint64_t next_handle_ = 1;
};

}  // namespace balvore::test
