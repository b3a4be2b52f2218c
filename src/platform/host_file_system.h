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
// On Windows a DOS name means what it says: a drive letter is a drive, the
// backslash is the separator, and letter case is the file system's own. The
// read-only attribute is the write-protected state of a file.
//
// Host failures become DOS error numbers through one table. An unknown or
// closed handle fails with dos::kInvalidHandle. Open files are closed when the
// object is destroyed.
//
// A directory lock is held by this object until it is destroyed (on POSIX an
// flock() lock on the directory itself), and so is the locked directory:
// names whose directory part (the name up to its last separator) is that
// of a locked name are looked up in the directory held open, by their last
// part only, and every operation on them acts there (on POSIX relative to
// the directory's descriptor; on Windows through the directory's own path,
// which cannot change while the directory is held). A lock is refused
// with 5 when the name leads to another directory than when this object
// first looked it up: the directory has been swapped meanwhile.
//
// On POSIX, constructing one makes the process ignore SIGXFSZ, so a write
// beyond the file-size limit fails with 101 instead of killing the process.
//
// What every host does alike is written once (host_file_system.cc); each
// host has its own implementation file for the rest (posix_file_system.cc,
// windows_file_system.cc, through host_calls.h).
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace balvore {

namespace host {
struct Host;
}  // namespace host

// What a DOS name stands for on the host. For explanations only: the
// converter decides by its file operations, never by this.
struct HostEntry {
  enum class Kind : uint8_t {
    kNameTooLong,     // over dos::kMaxNameLength characters
    kNoDirectory,     // a directory on the way is missing
    kAbsent,          // the directory is there, the entry is not
    kCaseAmbiguous,   // two or more entries differ from it only in letter case
    kFile,            // a regular file whose owner-write bit is set
    kWriteProtected,  // a regular file whose owner-write bit is clear
    kDirectory,
    kLink,   // a symbolic link in the last name part
    kOther,  // a FIFO, a device, a socket
  };
  Kind kind = Kind::kAbsent;
  std::string path;  // the host path the name maps to
  // Whether Create would remove the entry and make a new file in its place
  // (a writable file, a symbolic link, on POSIX a FIFO, socket or device
  // whose owner-write bit is set), as Create decides it.
  bool replaceable = false;
  // What making or removing an entry in the directory that holds this one
  // would fail with, as the host's own access check tells it without trying:
  // on POSIX 5 without write and search permission for the process (a
  // superuser has them), 150 on a file system mounted read-only. 0 when it
  // would not fail, when there is no such directory, and on Windows, whose
  // access lists are not asked.
  DosError directory_refusal;
};

class HostFileSystem : public FileSystem {
 public:
  explicit HostFileSystem(std::string base_directory = ".");
  ~HostFileSystem() override;
  HostFileSystem(const HostFileSystem&) = delete;
  HostFileSystem& operator=(const HostFileSystem&) = delete;

  DosError OpenExisting(std::string_view name, FileHandle& file) override;
  DosError OpenForReading(std::string_view name, FileHandle& file) override;
  DosError OpenExistingFollowingLink(std::string_view name,
                                     FileHandle& file) override;
  DosError OpenForReadingFollowingLink(std::string_view name,
                                       FileHandle& file) override;
  DosError Create(std::string_view name, FileHandle& file) override;
  // Creates a new, empty file as Create does, but only where no entry of
  // that name stands: any entry there (a file, a directory, a symbolic
  // link, one that leads nowhere) fails with 5 and is left as it is. The
  // test and the create are one step, so an entry that another program
  // makes meanwhile is never removed.
  DosError CreateNew(std::string_view name, FileHandle& file);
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

  // What `name` names on the host, looked up as the operations look it up.
  HostEntry Describe(std::string_view name) const;

 private:
  DosError Open(std::string_view name, OpenMode mode, FileHandle& file);

  // The host's side: the base directory, the open files and the lookups.
  std::unique_ptr<host::Host> host_;
};

}  // namespace balvore
