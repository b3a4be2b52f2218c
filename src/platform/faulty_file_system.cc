/*
 * Each override here builds a log entry, passes it to Fails, and then either returns the chosen
 * error or forwards its arguments unchanged to the inner file system. Fails alone advances the log
 * and the counter, so call n is entry n - 1 of the log. An override must call it exactly once,
 * before forwarding, or the call numbers taken from a clean run would no longer fit.
 */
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

// The temporary string lives until Named has copied it, so the view passed on stays valid.
// Counted("Seek", 512) gives "Seek 512".
std::string Counted(std::string_view operation, size_t count) {
  return Named(operation, std::to_string(count));
}

}  // namespace

// Only a reference to `inner` is kept, so it must outlive this object.
FaultyFileSystem::FaultyFileSystem(FileSystem& inner, int fail_at,
                                   DosError error)
    : inner_(inner), fail_at_(fail_at), error_(error) {}

bool FaultyFileSystem::Fails(std::string entry) {
  log_.push_back(std::move(entry));
  // Counting before comparing makes the first call number 1, so a fail_at_ of 0 matches no call.
  // Equality limits the failure to one call: with fail_at_ 3, calls 1, 2 and 4 pass.
  return ++operations_ == fail_at_;
}

DosError FaultyFileSystem::OpenExisting(std::string_view name,
                                        FileHandle& file) {
  if (Fails(Named("OpenExisting", name))) return error_;
  return inner_.OpenExisting(name, file);
}

DosError FaultyFileSystem::OpenForReading(std::string_view name,
                                          FileHandle& file) {
  if (Fails(Named("OpenForReading", name))) return error_;
  return inner_.OpenForReading(name, file);
}

DosError FaultyFileSystem::Create(std::string_view name, FileHandle& file) {
  if (Fails(Named("Create", name))) return error_;
  return inner_.Create(name, file);
}

DosError FaultyFileSystem::Read(FileHandle file, std::span<uint8_t> buffer) {
  if (Fails(Counted("Read", buffer.size()))) return error_;
  return inner_.Read(file, buffer);
}

DosError FaultyFileSystem::ReadSome(FileHandle file, std::span<uint8_t> buffer,
                                    size_t& moved) {
  if (Fails(Counted("ReadSome", buffer.size()))) {
    // Clears a count left in the caller's variable by an earlier read, which could otherwise pass
    // for bytes read now.
    moved = 0;
    return error_;
  }
  return inner_.ReadSome(file, buffer, moved);
}

DosError FaultyFileSystem::Write(FileHandle file,
                                 std::span<const uint8_t> data) {
  // The error comes before any byte is forwarded, so it stands for a write that stored nothing,
  // not a partial one.
  if (Fails(Counted("Write", data.size()))) return error_;
  return inner_.Write(file, data);
}

DosError FaultyFileSystem::Seek(FileHandle file, uint32_t position) {
  if (Fails(Counted("Seek", position))) return error_;
  return inner_.Seek(file, position);
}

DosError FaultyFileSystem::Size(FileHandle file, uint32_t& size) {
  if (Fails("Size")) return error_;
  return inner_.Size(file, size);
}

DosError FaultyFileSystem::Position(FileHandle file, uint32_t& position) {
  if (Fails("Position")) return error_;
  return inner_.Position(file, position);
}

DosError FaultyFileSystem::AtEnd(FileHandle file, bool& at_end) {
  if (Fails("AtEnd")) return error_;
  return inner_.AtEnd(file, at_end);
}

DosError FaultyFileSystem::Flush(FileHandle file) {
  if (Fails("Flush")) return error_;
  return inner_.Flush(file);
}

DosError FaultyFileSystem::StartWriteback(FileHandle file) {
  if (Fails("StartWriteback")) return error_;
  return inner_.StartWriteback(file);
}

DosError FaultyFileSystem::Close(FileHandle file) {
  if (Fails("Close")) return error_;
  return inner_.Close(file);
}

DosError FaultyFileSystem::Delete(std::string_view name) {
  if (Fails(Named("Delete", name))) return error_;
  return inner_.Delete(name);
}

DosError FaultyFileSystem::Rename(std::string_view from, std::string_view to) {
  // Both names share one entry because a rename counts as one call.
  std::string entry = Named("Rename", from);
  entry += " -> ";
  entry += to;
  if (Fails(std::move(entry))) return error_;
  return inner_.Rename(from, to);
}

DosError FaultyFileSystem::FlushDirectory(std::string_view name) {
  if (Fails(Named("FlushDirectory", name))) return error_;
  return inner_.FlushDirectory(name);
}

}  // namespace balvore
