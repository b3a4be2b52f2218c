// FileSystem: every file operation of the program, in DOS terms.
//
// Names are DOS names: a configured directory ending in a backslash followed
// by the file name. Every operation returns a DosError (platform/dos_error.h),
// success or a DOS error number; none throws (a test's FaultyFileSystem
// does, to stop a run dead as at a crash). HostFileSystem maps the
// operations onto the host; FaultyFileSystem wraps another one to fail a
// chosen operation in tests. Nothing above this interface calls the operating
// system's file functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/dos_error.h"

namespace balvore {

// An open file, as issued by the FileSystem that opened it. Callers can keep,
// copy and compare a handle, and hand it back; only a FileSystem can make one
// or look inside. A default handle names no file.
class FileHandle {
 public:
  constexpr FileHandle() = default;
  friend constexpr bool operator==(FileHandle, FileHandle) = default;

 private:
  friend class FileSystem;
  constexpr explicit FileHandle(uint64_t value) : value_(value) {}

  uint64_t value_ = 0;
};

// What a name stands for, as FileSystem::Probe tells it.
enum class EntryKind : uint8_t {
  kMissing,       // nothing of that name, or no directory to hold it
  kWritableFile,  // a regular file that is not write-protected
  kReadOnlyFile,  // a regular file that is write-protected
  kNotAFile,      // a directory, a symbolic link, a FIFO, a device, ...
};

// How the four open operations of a FileSystem open an existing file: with
// read and write access or for reading only, and refusing or following a
// symbolic link in the last part of the name. A file system writes one open
// for the four.
enum class OpenMode : uint8_t {
  kReadWrite,               // OpenExisting
  kRead,                    // OpenForReading
  kReadWriteFollowingLink,  // OpenExistingFollowingLink
  kReadFollowingLink,       // OpenForReadingFollowingLink
};

constexpr bool OpensForWriting(OpenMode mode) {
  return mode == OpenMode::kReadWrite ||
         mode == OpenMode::kReadWriteFollowingLink;
}

constexpr bool FollowsLink(OpenMode mode) {
  return mode == OpenMode::kReadWriteFollowingLink ||
         mode == OpenMode::kReadFollowingLink;
}

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing regular file with read and write access. A read-only
  // file (owner-write bit clear), a directory, or a symbolic link in the last
  // part of the name (never followed) fails with 5.
  virtual DosError OpenExisting(std::string_view name, FileHandle& file) = 0;
  // Opens an existing file for reading only, on the same terms.
  virtual DosError OpenForReading(std::string_view name, FileHandle& file) = 0;
  // OpenExisting and OpenForReading for the two names the sysop gives the
  // program himself, the argument and BALVORE.CFG: a symbolic link in the
  // last part of the name is followed, and its target must be a regular
  // file. Every data file is opened by the operations above. A file system
  // without symbolic links needs no override.
  virtual DosError OpenExistingFollowingLink(std::string_view name,
                                             FileHandle& file) {
    return OpenExisting(name, file);
  }
  virtual DosError OpenForReadingFollowingLink(std::string_view name,
                                               FileHandle& file) {
    return OpenForReading(name, file);
  }
  // Creates a new, empty file for reading and writing. An existing entry of
  // that name is removed first (a read-only file or a directory fails with
  // 5; a symbolic link is removed, never followed); the file is then created
  // exclusively, so nothing is ever written through an old entry. Where
  // files have permission bits, the new file is its owner's alone until
  // TakeOwnerAndMode gives it its final ones.
  virtual DosError Create(std::string_view name, FileHandle& file) = 0;
  // Gives the newly created `file`, before anything is written to it, the
  // permission bits, owner and group of the file `model`, as far as the
  // process may set them (a superuser always can). A `model` that is not a
  // writable regular file (missing, read-only, a directory, a symbolic
  // link) gives `file` the permission bits of a new file (on POSIX hosts
  // 0666 less the umask).
  virtual DosError TakeOwnerAndMode(FileHandle file,
                                    std::string_view model) = 0;

  // Reads exactly buffer.size() bytes; the end of the file first gives 100.
  virtual DosError Read(FileHandle file, std::span<uint8_t> buffer) = 0;
  // Reads up to buffer.size() bytes; fewer only at the end of the file.
  virtual DosError ReadSome(FileHandle file, std::span<uint8_t> buffer,
                            size_t& moved) = 0;
  // Writes every byte; a write that cannot store them all gives 101.
  virtual DosError Write(FileHandle file, std::span<const uint8_t> data) = 0;

  virtual DosError Seek(FileHandle file, uint32_t position) = 0;
  virtual DosError Size(FileHandle file, uint32_t& size) = 0;
  virtual DosError Position(FileHandle file, uint32_t& position) = 0;
  virtual DosError AtEnd(FileHandle file, bool& at_end) = 0;
  // Flushes the file's data, and its owner and mode, to stable storage.
  virtual DosError Flush(FileHandle file) = 0;
  // Starts writing what was written to the file so far to stable storage,
  // without waiting, so that a later Flush has little left to do. A hint: a
  // host without such a call does nothing and succeeds.
  virtual DosError StartWriteback(FileHandle file) = 0;
  virtual DosError Close(FileHandle file) = 0;

  // Tells what `name` names, looked up as the other operations look it up,
  // without opening it and without following a symbolic link in its last
  // part. A name that is empty, too long or in a missing directory, and one
  // whose letter case matches two entries, is kMissing, as every operation
  // finds no file there. A failure to look (an I/O error) is its DOS error.
  // So a caller whose open failed can tell "no writable file there" from a
  // file that could not be opened for another reason.
  virtual DosError Probe(std::string_view name, EntryKind& kind) = 0;

  // Deletes a regular file; a read-only file, a directory or a symbolic link
  // is refused with 5.
  virtual DosError Delete(std::string_view name) = 0;
  // Renames a regular file within one directory; never replaces an existing
  // name (5).
  virtual DosError Rename(std::string_view from, std::string_view to) = 0;
  // Makes `to` a second name (a hard link) of the regular file `from`, in the
  // same directory; never replaces an existing name (5). A file system
  // without hard links fails with dos::kNotSupported.
  virtual DosError Link(std::string_view from, std::string_view to) = 0;
  // Renames the regular file `from` over the existing regular file `to` of
  // the same directory in one atomic step: at every instant `to` names the
  // old or the new file. Only for the replacement of a file that has just
  // been backed up or that would otherwise be deleted. A missing `to` fails
  // with 2; a `to` that is read-only, a directory or a symbolic link with 5.
  virtual DosError RenameOver(std::string_view from, std::string_view to) = 0;
  // Flushes the directory that holds `name` to stable storage, so that
  // changes of its entries survive a crash.
  virtual DosError FlushDirectory(std::string_view name) = 0;
  // Takes an advisory lock on the directory that holds `name`, held until
  // this FileSystem is destroyed; locking a directory again is a success. A
  // lock held by another process (or another FileSystem object) fails with
  // dos::kSharingViolation. Where the file system cannot lock, the result is
  // success without a lock. From then on, every operation on a name with
  // the same directory part acts in the directory that was locked, even if
  // that directory is renamed or its name comes to lead to another one.
  virtual DosError LockDirectory(std::string_view name) = 0;

 protected:
  // For implementations: a handle carries one number of their choosing
  // (an index, a host descriptor, a host handle's bits).
  static constexpr FileHandle MakeHandle(uint64_t value) {
    return FileHandle(value);
  }
  static constexpr uint64_t HandleValue(FileHandle file) { return file.value_; }
};

}  // namespace balvore
