#include "platform/faulty_file_system.h"

#include <utility>

namespace balvore {

namespace {

std::string Named(std::string_view operation, std::string_view name) {
  std::string entry(operation);
  entry += ' ';
  entry += name;
  return entry;
}

std::string Counted(std::string_view operation, size_t count) {
  return Named(operation, std::to_string(count));
}

}  // namespace

FaultyFileSystem::FaultyFileSystem(FileSystem& inner, int fail_at, int error)
    : inner_(inner), fail_at_(fail_at), error_(error) {}

bool FaultyFileSystem::Fails(std::string entry) {
  log_.push_back(std::move(entry));
  return ++operations_ == fail_at_;
}

int FaultyFileSystem::OpenExisting(std::string_view name, FileId& id) {
  if (Fails(Named("OpenExisting", name))) return error_;
  return inner_.OpenExisting(name, id);
}

int FaultyFileSystem::OpenForReading(std::string_view name, FileId& id) {
  if (Fails(Named("OpenForReading", name))) return error_;
  return inner_.OpenForReading(name, id);
}

int FaultyFileSystem::Create(std::string_view name, FileId& id) {
  if (Fails(Named("Create", name))) return error_;
  return inner_.Create(name, id);
}

int FaultyFileSystem::Read(FileId id, std::span<uint8_t> buffer) {
  if (Fails(Counted("Read", buffer.size()))) return error_;
  return inner_.Read(id, buffer);
}

int FaultyFileSystem::ReadSome(FileId id, std::span<uint8_t> buffer,
                               size_t& moved) {
  if (Fails(Counted("ReadSome", buffer.size()))) {
    moved = 0;
    return error_;
  }
  return inner_.ReadSome(id, buffer, moved);
}

int FaultyFileSystem::Write(FileId id, std::span<const uint8_t> data) {
  if (Fails(Counted("Write", data.size()))) return error_;
  return inner_.Write(id, data);
}

int FaultyFileSystem::Seek(FileId id, uint32_t position) {
  if (Fails(Counted("Seek", position))) return error_;
  return inner_.Seek(id, position);
}

int FaultyFileSystem::Size(FileId id, uint32_t& size) {
  if (Fails("Size")) return error_;
  return inner_.Size(id, size);
}

int FaultyFileSystem::Position(FileId id, uint32_t& position) {
  if (Fails("Position")) return error_;
  return inner_.Position(id, position);
}

int FaultyFileSystem::AtEnd(FileId id, bool& at_end) {
  if (Fails("AtEnd")) return error_;
  return inner_.AtEnd(id, at_end);
}

int FaultyFileSystem::Flush(FileId id) {
  if (Fails("Flush")) return error_;
  return inner_.Flush(id);
}

int FaultyFileSystem::Close(FileId id) {
  if (Fails("Close")) return error_;
  return inner_.Close(id);
}

int FaultyFileSystem::Delete(std::string_view name) {
  if (Fails(Named("Delete", name))) return error_;
  return inner_.Delete(name);
}

int FaultyFileSystem::Rename(std::string_view from, std::string_view to) {
  std::string entry = Named("Rename", from);
  entry += " -> ";
  entry += to;
  if (Fails(std::move(entry))) return error_;
  return inner_.Rename(from, to);
}

int FaultyFileSystem::FlushDirectory(std::string_view name) {
  if (Fails(Named("FlushDirectory", name))) return error_;
  return inner_.FlushDirectory(name);
}

}  // namespace balvore
