/*
 * Serves files from memory through handles, for reading only. Add() stores bytes under a name, an
 * open call ties a new handle to those bytes with a position of its own, and the calls on a handle
 * look it up through Find() first. Calls that would change a file or a name are refused with
 * access denied, while flushing and locking succeed without doing anything. A handle that is not
 * open gives kInvalidHandle, even where the call would be refused anyway.
 */
#include "fuzz/memory_file_system.h"

#include <algorithm>
#include <utility>

#include "platform/dos_error.h"

namespace balvore::fuzz {

// A name added again gets the new bytes. A handle already open on it refers to the same stored
// vector, so it sees them too and keeps its position.
void MemoryFileSystem::Add(std::string name, std::vector<uint8_t> bytes) {
  files_[std::move(name)] = std::move(bytes);
}

MemoryFileSystem::OpenFile* MemoryFileSystem::Find(FileHandle file) {
  const auto it = open_.find(HandleValue(file));
  return it == open_.end() ? nullptr : &it->second;
}

// Writing is refused on every handle, so opening an existing file needs no mode of its own.
DosError MemoryFileSystem::OpenExisting(std::string_view name,
                                        FileHandle& file) {
  return OpenForReading(name, file);
}

DosError MemoryFileSystem::OpenForReading(std::string_view name,
                                          FileHandle& file) {
  const auto it = files_.find(name);
  if (it == files_.end()) return dos::kFileNotFound;
  // Numbers count up and are not given out again after Close(), so a stale handle is reported as
  // invalid instead of reaching a file opened later.
  const uint64_t value = next_handle_++;
  open_[value] = OpenFile{&it->second, 0};
  file = MakeHandle(value);
  return dos::kOk;
}

DosError MemoryFileSystem::Create(std::string_view, FileHandle&) {
  return dos::kAccessDenied;
}

DosError MemoryFileSystem::TakeOwnerAndMode(FileHandle file,
                                            std::string_view) {
  return Find(file) == nullptr ? dos::kInvalidHandle : dos::kAccessDenied;
}

// A short read is an error here, but what was there has already been copied and the position
// moved. With 2 bytes left and a buffer of 4, both bytes arrive and the result is kReadPastEnd.
DosError MemoryFileSystem::Read(FileHandle file, std::span<uint8_t> buffer) {
  size_t moved = 0;
  if (const DosError error = ReadSome(file, buffer, moved)) return error;
  return moved == buffer.size() ? dos::kOk : dos::kReadPastEnd;
}

// Fewer bytes than asked for, even none, is a success here; the caller has to look at `moved`,
// which is not set when the handle is invalid.
DosError MemoryFileSystem::ReadSome(FileHandle file, std::span<uint8_t> buffer,
                                    size_t& moved) {
  OpenFile* open = Find(file);
  if (open == nullptr) return dos::kInvalidHandle;
  const std::vector<uint8_t>& bytes = *open->bytes;
  const size_t left = bytes.size() - std::min(open->position, bytes.size());
  moved = std::min(left, buffer.size());
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(open->position),
              moved, buffer.begin());
  open->position += moved;
  return dos::kOk;
}

DosError MemoryFileSystem::Write(FileHandle file, std::span<const uint8_t>) {
  return Find(file) == nullptr ? dos::kInvalidHandle : dos::kAccessDenied;
}

DosError MemoryFileSystem::Seek(FileHandle file, uint32_t position) {
  OpenFile* open = Find(file);
  if (open == nullptr) return dos::kInvalidHandle;
  open->position = position;
  return dos::kOk;
}

DosError MemoryFileSystem::Size(FileHandle file, uint32_t& size) {
  OpenFile* open = Find(file);
  if (open == nullptr) return dos::kInvalidHandle;
  size = static_cast<uint32_t>(open->bytes->size());
  return dos::kOk;
}

DosError MemoryFileSystem::Position(FileHandle file, uint32_t& position) {
  OpenFile* open = Find(file);
  if (open == nullptr) return dos::kInvalidHandle;
  position = static_cast<uint32_t>(open->position);
  return dos::kOk;
}

// A position beyond the last byte also counts as the end.
DosError MemoryFileSystem::AtEnd(FileHandle file, bool& at_end) {
  OpenFile* open = Find(file);
  if (open == nullptr) return dos::kInvalidHandle;
  at_end = open->position >= open->bytes->size();
  return dos::kOk;
}

DosError MemoryFileSystem::Flush(FileHandle file) {
  return Find(file) == nullptr ? dos::kInvalidHandle : dos::kOk;
}

DosError MemoryFileSystem::StartWriteback(FileHandle file) {
  return Find(file) == nullptr ? dos::kInvalidHandle : dos::kOk;
}

// The erase count tells whether the handle was open, so closing twice reports kInvalidHandle the
// second time.
DosError MemoryFileSystem::Close(FileHandle file) {
  return open_.erase(HandleValue(file)) == 1 ? dos::kOk : dos::kInvalidHandle;
}

// The name is not looked up, so a missing file gives access denied as well, not kFileNotFound.
DosError MemoryFileSystem::Delete(std::string_view) {
  return dos::kAccessDenied;
}

DosError MemoryFileSystem::Rename(std::string_view, std::string_view) {
  return dos::kAccessDenied;
}

DosError MemoryFileSystem::Link(std::string_view, std::string_view) {
  return dos::kAccessDenied;
}

DosError MemoryFileSystem::RenameOver(std::string_view, std::string_view) {
  return dos::kAccessDenied;
}

DosError MemoryFileSystem::FlushDirectory(std::string_view) { return dos::kOk; }

// No lock is recorded, so locking the same directory again succeeds too.
DosError MemoryFileSystem::LockDirectory(std::string_view) { return dos::kOk; }

}  // namespace balvore::fuzz
