/*
 * Puts a counting and logging gate in front of the file system calls. An operation first builds a
 * log line and hands it to Fails, which lets the call go on, fails it or stops the run; only a
 * call let through reaches wrapped(), and Passed then notes its result. Fails itself notes the
 * outcome of a call it stops, so log_ and outcomes_ both gain one entry per counted call, and the
 * same index in both means the same call. All operations share one counter, so an extra call in
 * the code under test shifts the numbers of those after it.
 */
#include "support/faulty_file_system.h"

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace balvore::test {

namespace {

std::string Named(std::string_view operation, std::string_view name) {
  std::string entry(operation);
  entry += ' ';
  entry += name;
  return entry;
}

// The number takes the place of the name, so a buffer of 344 bytes gives "Write 344". Seek passes
// its target position here, which makes its number an offset and not a length.
std::string Counted(std::string_view operation, size_t count) {
  return Named(operation, std::to_string(count));
}

std::string Paired(std::string_view operation, std::string_view from,
                   std::string_view to) {
  std::string entry = Named(operation, from);
  entry += " -> ";
  entry += to;
  return entry;
}

}  // namespace

FaultyFileSystem::FaultyFileSystem(FileSystem& inner, int fail_at,
                                   DosError error)
    : WrappingFileSystem(inner), fail_at_(fail_at), error_(error) {}

// fail_at_ keeps its default of 0, so no single call is failed in this mode, and error_ is what
// calls return once the crash has happened. Crash{0} stops the very first call, since the count is
// then 1 and 1 > 0.
FaultyFileSystem::FaultyFileSystem(FileSystem& inner, Crash crash)
    : WrappingFileSystem(inner),
      error_(dos::kGeneralFailure),
      crash_after_(crash.after) {}

bool FaultyFileSystem::Fails(std::string entry) {
  // Returns before the log and the counter are touched, so operations() stays at the number of the
  // crashing call however many closes follow.
  if (crashed_) return true;  // a dead machine does nothing more
  log_.push_back(std::move(entry));
  ++operations_;
  // The count already includes this call: with `after` = 2, call 2 gives 2 > 2 and passes, while
  // call 3 stops the run. The test for >= 0 keeps the default of -1 from crashing at call 1.
  if (crash_after_ >= 0 && operations_ > crash_after_) {
    // Set before the throw, so that a destructor closing its file during the unwinding finds the
    // flag and gets a plain error.
    crashed_ = true;
    outcomes_.push_back("crash");
    // A call made while the stack unwinds (a destructor's close) must not
    // throw again; it only fails.
    if (std::uncaught_exceptions() == 0) throw Crashed{};
    return true;
  }
  // The first call has number 1, so a fail_at_ of 0 never matches. Equality makes the failure a
  // single one: the next call passes again.
  if (operations_ != fail_at_) return false;
  outcomes_.push_back(std::to_string(error_.number()));
  return true;
}

DosError FaultyFileSystem::Passed(DosError result) {
  outcomes_.push_back(std::to_string(result.number()));
  return result;
}

// Used where the call also gives back a number: result 0 with 3 bytes moved becomes "0 3". The
// number is written whatever the result is.
DosError FaultyFileSystem::Passed(DosError result, uint64_t value) {
  outcomes_.push_back(std::to_string(result.number()) + " " +
                      std::to_string(value));
  return result;
}

DosError FaultyFileSystem::OpenExisting(std::string_view name,
                                        FileHandle& file) {
  if (Fails(Named("OpenExisting", name))) return error_;
  return Passed(wrapped().OpenExisting(name, file));
}

DosError FaultyFileSystem::OpenForReading(std::string_view name,
                                          FileHandle& file) {
  if (Fails(Named("OpenForReading", name))) return error_;
  return Passed(wrapped().OpenForReading(name, file));
}

DosError FaultyFileSystem::OpenExistingFollowingLink(std::string_view name,
                                                     FileHandle& file) {
  if (Fails(Named("OpenExistingFollowingLink", name))) return error_;
  return Passed(wrapped().OpenExistingFollowingLink(name, file));
}

DosError FaultyFileSystem::OpenForReadingFollowingLink(std::string_view name,
                                                       FileHandle& file) {
  if (Fails(Named("OpenForReadingFollowingLink", name))) return error_;
  return Passed(wrapped().OpenForReadingFollowingLink(name, file));
}

DosError FaultyFileSystem::Create(std::string_view name, FileHandle& file) {
  if (Fails(Named("Create", name))) return error_;
  return Passed(wrapped().Create(name, file));
}

DosError FaultyFileSystem::TakeOwnerAndMode(FileHandle file,
                                            std::string_view model) {
  if (Fails(Named("TakeOwnerAndMode", model))) return error_;
  return Passed(wrapped().TakeOwnerAndMode(file, model));
}

DosError FaultyFileSystem::Read(FileHandle file, std::span<uint8_t> buffer) {
  if (Fails(Counted("Read", buffer.size()))) return error_;
  return Passed(wrapped().Read(file, buffer));
}

DosError FaultyFileSystem::ReadSome(FileHandle file, std::span<uint8_t> buffer,
                                    size_t& moved) {
  if (Fails(Counted("ReadSome", buffer.size()))) {
    // The inner call that would set the count is skipped, so without this the caller could take
    // the count of an earlier read for this one.
    moved = 0;
    return error_;
  }
  // The call needs a statement of its own because `moved` is its output. Written as two arguments
  // of one Passed call, the order of evaluation would be open and the old value could be logged.
  // Size, Position, AtEnd and Probe are split for the same reason.
  const DosError result = wrapped().ReadSome(file, buffer, moved);
  return Passed(result, moved);
}

DosError FaultyFileSystem::Write(FileHandle file,
                                 std::span<const uint8_t> data) {
  if (Fails(Counted("Write", data.size()))) return error_;
  return Passed(wrapped().Write(file, data));
}

DosError FaultyFileSystem::Seek(FileHandle file, uint32_t position) {
  if (Fails(Counted("Seek", position))) return error_;
  return Passed(wrapped().Seek(file, position));
}

DosError FaultyFileSystem::Size(FileHandle file, uint32_t& size) {
  if (Fails("Size")) return error_;
  const DosError result = wrapped().Size(file, size);
  return Passed(result, size);
}

DosError FaultyFileSystem::Position(FileHandle file, uint32_t& position) {
  if (Fails("Position")) return error_;
  const DosError result = wrapped().Position(file, position);
  return Passed(result, position);
}

DosError FaultyFileSystem::AtEnd(FileHandle file, bool& at_end) {
  if (Fails("AtEnd")) return error_;
  const DosError result = wrapped().AtEnd(file, at_end);
  return Passed(result, at_end ? 1 : 0);
}

DosError FaultyFileSystem::Flush(FileHandle file) {
  if (Fails("Flush")) return error_;
  return Passed(wrapped().Flush(file));
}

DosError FaultyFileSystem::StartWriteback(FileHandle file) {
  if (Fails("StartWriteback")) return error_;
  return Passed(wrapped().StartWriteback(file));
}

DosError FaultyFileSystem::Close(FileHandle file) {
  if (Fails("Close")) return error_;
  return Passed(wrapped().Close(file));
}

DosError FaultyFileSystem::Probe(std::string_view name, EntryKind& kind) {
  if (Fails(Named("Probe", name))) return error_;
  const DosError result = wrapped().Probe(name, kind);
  return Passed(result, static_cast<uint64_t>(kind));
}

DosError FaultyFileSystem::Delete(std::string_view name) {
  if (Fails(Named("Delete", name))) return error_;
  return Passed(wrapped().Delete(name));
}

DosError FaultyFileSystem::Rename(std::string_view from, std::string_view to) {
  // Both names go into the line in call order, so a test that compares the log also notices
  // swapped arguments.
  if (Fails(Paired("Rename", from, to))) return error_;
  return Passed(wrapped().Rename(from, to));
}

DosError FaultyFileSystem::Link(std::string_view from, std::string_view to) {
  if (Fails(Paired("Link", from, to))) return error_;
  return Passed(wrapped().Link(from, to));
}

DosError FaultyFileSystem::RenameOver(std::string_view from,
                                      std::string_view to) {
  if (Fails(Paired("RenameOver", from, to))) return error_;
  return Passed(wrapped().RenameOver(from, to));
}

DosError FaultyFileSystem::FlushDirectory(std::string_view name) {
  if (Fails(Named("FlushDirectory", name))) return error_;
  return Passed(wrapped().FlushDirectory(name));
}

DosError FaultyFileSystem::LockDirectory(std::string_view name) {
  if (Fails(Named("LockDirectory", name))) return error_;
  return Passed(wrapped().LockDirectory(name));
}

}  // namespace balvore::test
