// OverlayFileSystem: a FileSystem that reads another one and keeps every
// change in memory, so that a whole run of the converter can be watched
// without writing a byte.
//
// Files are read from the base file system until they change. A file that is
// created, written, renamed or deleted gets an entry of its own: its
// contents, or the mark that it is gone. Contents are kept in memory while
// they are small, else in an anonymous temporary file of the host's
// (TemporaryFile), so that a run's MAREAS.TMP of 65,535 areas costs no
// memory; where the host gives no such file they stay in memory. Every
// operation on a name first looks at these entries, then at the base, so the
// run sees the files as its own writes left them. The base decides what the
// real operation would refuse: a read-only file cannot be created over or
// deleted (5), a name in a missing directory is not found (3), a rename never
// replaces an existing name (5). What only the host can tell without changing a
// thing, it is asked (HostQuestions).
//
// Names are compared without regard to ASCII letter case and with "/" and
// "\" alike, as the host finds them.
//
// The overlay holds no lock of the base: a run's directory lock is only
// tested, taken and given back at once, so a real run may start while the
// overlay works; one that holds the lock makes the overlay's run fail as a
// second run would.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/wrapping_file_system.h"

namespace balvore {

class OverlayFileSystem : public WrappingFileSystem {
 public:
  // What the overlay asks the host behind its base, where the FileSystem
  // operations could answer only by changing something.
  struct HostQuestions {
    // Takes the lock a run takes on the directory of `name` and gives it
    // back at once: 0 when a run could take it now, else the error the run
    // gets (dos::kSharingViolation while another run holds it). Unset, the
    // base's own lock is taken and held as long as the base lives.
    std::function<DosError(std::string_view name)> test_lock;
    // Whether Create would remove the entry of that name, one that the base
    // does not open as a file (a symbolic link, a FIFO, a socket, a device;
    // a file the process may not open), and make a new file in its place.
    // Unset, only a file the base opens for writing is replaced.
    std::function<bool(std::string_view name)> create_replaces;
    // What Create fails with in the directory of `name` when it may not
    // make or remove entries there (5, or 150 on a read-only file system),
    // else 0: asked of a name the base would let Create take. Unset, every
    // directory that is there may be written.
    std::function<DosError(std::string_view name)> directory_refusal;
  };

  explicit OverlayFileSystem(FileSystem& base, HostQuestions host = {});
  ~OverlayFileSystem() override;
  OverlayFileSystem(const OverlayFileSystem&) = delete;
  OverlayFileSystem& operator=(const OverlayFileSystem&) = delete;

  // Every operation on `name` reaches `target` of the base instead (the
  // settings file given to the inspector plays BALVORE.CFG).
  void MapName(std::string_view name, std::string target);

  enum class Action : uint8_t { kCreate, kReplace, kDelete };
  struct Change {
    std::string name;  // as the run first named it
    Action action;
  };
  // What the run would have done to the base, in the order the names were
  // first touched. A file created and renamed away again is no change.
  std::vector<Change> Changes() const;
  // What the run did to `name`, as Changes() says it; nothing when the base
  // still holds it as it was.
  std::optional<Action> ChangeOf(std::string_view name) const;
  // The contents of `name` as the run left it; nothing when it is gone or
  // was never changed (then the base holds it), or cannot be read back.
  std::optional<std::vector<uint8_t>> ChangedContents(
      std::string_view name) const;
  // The names whose directory lock another run held when the run asked for
  // it, as the run named them, in that order.
  const std::vector<std::string>& Busy() const { return busy_; }

  DosError OpenExisting(std::string_view name, FileHandle& file) override;
  DosError OpenForReading(std::string_view name, FileHandle& file) override;
  DosError OpenExistingFollowingLink(std::string_view name,
                                     FileHandle& file) override;
  DosError OpenForReadingFollowingLink(std::string_view name,
                                       FileHandle& file) override;
  DosError Create(std::string_view name, FileHandle& file) override;
  // The file in memory has no owner or mode to take.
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
  // The second name shares the contents in memory.
  DosError Link(std::string_view from, std::string_view to) override;
  DosError RenameOver(std::string_view from, std::string_view to) override;
  DosError FlushDirectory(std::string_view name) override;
  // Tests the lock (HostQuestions::test_lock); nothing is held.
  DosError LockDirectory(std::string_view name) override;

 private:
  // The bytes of a file the overlay holds (defined in the .cc).
  class Contents;

  // A name the run has changed.
  struct Entry {
    std::string name;                    // as first given
    std::shared_ptr<Contents> contents;  // nullptr: the file is gone
    bool in_base = false;                // the base had a file of this name
    size_t order = 0;                    // when it was first touched
  };

  // An open file: either still the base's, or contents in memory.
  struct OpenFile {
    std::string key;
    FileHandle base;                     // while the base's file is read
    std::shared_ptr<Contents> contents;  // once in memory
    uint32_t position = 0;
  };

  // The file system read, which the overlay wraps.
  FileSystem& base() const { return wrapped(); }
  static std::string Key(std::string_view name);
  std::string Target(std::string_view name) const;
  Entry* Find(std::string_view name);
  const Entry* Find(std::string_view name) const;
  // The entry of `name`, made when there is none yet.
  Entry& Touch(std::string_view name, bool in_base);
  static std::optional<Action> ActionOf(const Entry& entry);
  // Whether the base has an entry of that name (a file or a directory).
  bool BaseHas(std::string_view name);
  // The contents of a file that must exist, from memory or the base.
  DosError Existing(std::string_view name, std::shared_ptr<Contents>& contents);
  // Whether `name` is free for a new name: 0, or 5 when it is taken.
  DosError Free(std::string_view name);
  // The whole of a base file, read through a handle of its own.
  DosError ReadBase(std::string_view name, Contents& contents);
  // The whole of the open base file `file`, from its start.
  DosError CopyBase(FileHandle file, Contents& contents);
  DosError Open(std::string_view name, OpenMode mode, FileHandle& file);
  OpenFile* Opened(FileHandle file);
  // Moves an open base file into memory, for its first write.
  DosError Materialize(OpenFile& open);
  FileHandle Issue(OpenFile open);

  HostQuestions host_;
  std::map<std::string, std::string> mapped_;  // by Key
  std::map<std::string, Entry> entries_;       // by Key
  std::map<uint64_t, OpenFile> open_;
  uint64_t next_handle_ = 1;
  size_t next_order_ = 0;
  std::vector<std::string> busy_;
};

}  // namespace balvore
