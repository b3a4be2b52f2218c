#include "fuzz/memory_file_system.h"

#include <algorithm>
#include <utility>

#include "platform/dos_error.h"

namespace balvore::fuzz {
namespace {

constexpr int kInvalidHandle = 6;

}  // namespace

void MemoryFileSystem::Add(std::string name, std::vector<uint8_t> bytes) {
  files_[std::move(name)] = std::move(bytes);
}

MemoryFileSystem::OpenFile* MemoryFileSystem::Find(FileId id) {
  const auto it = open_.find(id);
  return it == open_.end() ? nullptr : &it->second;
}

int MemoryFileSystem::OpenExisting(std::string_view name, FileId& id) {
  return OpenForReading(name, id);
}

int MemoryFileSystem::OpenForReading(std::string_view name, FileId& id) {
  const auto it = files_.find(name);
  if (it == files_.end()) return dos::kFileNotFound;
  id = next_id_++;
  open_[id] = OpenFile{&it->second, 0};
  return dos::kOk;
}

int MemoryFileSystem::Create(std::string_view, FileId&) {
  return dos::kAccessDenied;
}

int MemoryFileSystem::Read(FileId id, std::span<uint8_t> buffer) {
  size_t moved = 0;
  if (const int error = ReadSome(id, buffer, moved)) return error;
  return moved == buffer.size() ? dos::kOk : dos::kReadPastEnd;
}

int MemoryFileSystem::ReadSome(FileId id, std::span<uint8_t> buffer,
                               size_t& moved) {
  OpenFile* file = Find(id);
  if (file == nullptr) return kInvalidHandle;
  const std::vector<uint8_t>& bytes = *file->bytes;
  const size_t left = bytes.size() - std::min(file->position, bytes.size());
  moved = std::min(left, buffer.size());
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(file->position),
              moved, buffer.begin());
  file->position += moved;
  return dos::kOk;
}

int MemoryFileSystem::Write(FileId id, std::span<const uint8_t>) {
  return Find(id) == nullptr ? kInvalidHandle : dos::kAccessDenied;
}

int MemoryFileSystem::Seek(FileId id, uint32_t position) {
  OpenFile* file = Find(id);
  if (file == nullptr) return kInvalidHandle;
  file->position = position;
  return dos::kOk;
}

int MemoryFileSystem::Size(FileId id, uint32_t& size) {
  OpenFile* file = Find(id);
  if (file == nullptr) return kInvalidHandle;
  size = static_cast<uint32_t>(file->bytes->size());
  return dos::kOk;
}

int MemoryFileSystem::Position(FileId id, uint32_t& position) {
  OpenFile* file = Find(id);
  if (file == nullptr) return kInvalidHandle;
  position = static_cast<uint32_t>(file->position);
  return dos::kOk;
}

int MemoryFileSystem::AtEnd(FileId id, bool& at_end) {
  OpenFile* file = Find(id);
  if (file == nullptr) return kInvalidHandle;
  at_end = file->position >= file->bytes->size();
  return dos::kOk;
}

int MemoryFileSystem::Flush(FileId id) {
  return Find(id) == nullptr ? kInvalidHandle : dos::kOk;
}

int MemoryFileSystem::Close(FileId id) {
  return open_.erase(id) == 1 ? dos::kOk : kInvalidHandle;
}

int MemoryFileSystem::Delete(std::string_view) { return dos::kAccessDenied; }

int MemoryFileSystem::Rename(std::string_view, std::string_view) {
  return dos::kAccessDenied;
}

int MemoryFileSystem::FlushDirectory(std::string_view) { return dos::kOk; }

}  // namespace balvore::fuzz
