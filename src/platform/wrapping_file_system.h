// WrappingFileSystem: a FileSystem over another one, the wrapped, to which
// it forwards every operation unchanged, handles included. A file system
// that changes what some operations of another one do (the overlay that
// keeps every change in memory, a test's file system that fails a chosen
// call) derives from it and overrides only those.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/file_system.h"

namespace balvore {

// Holds nothing but a reference to another file system and passes each call on with the same
// arguments, returning that object's DosError as it came. Results such as `file`, `moved` or
// `size` are filled in by the wrapped object directly. Calls go one way: what the wrapped file
// system does inside one of its own operations never reaches an override in a derived class. A
// derived class that hands out handles of its own must therefore override the operations that take
// a handle as well.
class WrappingFileSystem : public FileSystem {
 public:
  // Only the reference is kept, so `wrapped` must outlive this object.
  explicit WrappingFileSystem(FileSystem& wrapped) : wrapped_(wrapped) {}

  // The open calls are forwarded one by one, so a derived class that must see every open has to
  // override this one, the three below it and Create.
  DosError OpenExisting(std::string_view name, FileHandle& file) override {
    return wrapped_.OpenExisting(name, file);
  }
  DosError OpenForReading(std::string_view name, FileHandle& file) override {
    return wrapped_.OpenForReading(name, file);
  }
  DosError OpenExistingFollowingLink(std::string_view name,
                                     FileHandle& file) override {
    return wrapped_.OpenExistingFollowingLink(name, file);
  }
  DosError OpenForReadingFollowingLink(std::string_view name,
                                       FileHandle& file) override {
    return wrapped_.OpenForReadingFollowingLink(name, file);
  }
  DosError Create(std::string_view name, FileHandle& file) override {
    return wrapped_.Create(name, file);
  }
  DosError TakeOwnerAndMode(FileHandle file, std::string_view model) override {
    return wrapped_.TakeOwnerAndMode(file, model);
  }

  DosError Read(FileHandle file, std::span<uint8_t> buffer) override {
    return wrapped_.Read(file, buffer);
  }
  // Forwarded apart from Read: an override of Read alone leaves this path unchanged.
  DosError ReadSome(FileHandle file, std::span<uint8_t> buffer,
                    size_t& moved) override {
    return wrapped_.ReadSome(file, buffer, moved);
  }
  DosError Write(FileHandle file, std::span<const uint8_t> data) override {
    return wrapped_.Write(file, data);
  }

  // Positions are 32 bits, so 4294967295 is the highest that can be asked for.
  DosError Seek(FileHandle file, uint32_t position) override {
    return wrapped_.Seek(file, position);
  }
  DosError Size(FileHandle file, uint32_t& size) override {
    return wrapped_.Size(file, size);
  }
  DosError Position(FileHandle file, uint32_t& position) override {
    return wrapped_.Position(file, position);
  }
  DosError AtEnd(FileHandle file, bool& at_end) override {
    return wrapped_.AtEnd(file, at_end);
  }
  DosError Flush(FileHandle file) override { return wrapped_.Flush(file); }
  DosError StartWriteback(FileHandle file) override {
    return wrapped_.StartWriteback(file);
  }
  DosError Close(FileHandle file) override { return wrapped_.Close(file); }

  DosError Probe(std::string_view name, EntryKind& kind) override {
    return wrapped_.Probe(name, kind);
  }
  DosError Delete(std::string_view name) override {
    return wrapped_.Delete(name);
  }
  DosError Rename(std::string_view from, std::string_view to) override {
    return wrapped_.Rename(from, to);
  }
  DosError Link(std::string_view from, std::string_view to) override {
    return wrapped_.Link(from, to);
  }
  DosError RenameOver(std::string_view from, std::string_view to) override {
    return wrapped_.RenameOver(from, to);
  }
  DosError FlushDirectory(std::string_view name) override {
    return wrapped_.FlushDirectory(name);
  }
  DosError LockDirectory(std::string_view name) override {
    return wrapped_.LockDirectory(name);
  }

 protected:
  // Lets an override do its own part and then call the real operation.
  FileSystem& wrapped() const { return wrapped_; }

 private:
  FileSystem& wrapped_;
};

}  // namespace balvore
