// The DOS side of HostFileSystem, the same on every host: DOS handles for
// the host's open files, and each operation handed to its host call
// (host_calls.h).
#include "platform/host_file_system.h"

#include "platform/dos_error.h"
#include "platform/host_calls.h"

namespace balvore {

namespace {

// The host file of DOS handle `number`, or host::kNoFile.
host::File Opened(host::Host& host, uint64_t number) {
  // At gives kNoFile for a number below 5, one past the table and one whose slot is free, so
  // callers need a single test. The number is the whole key: once a closed number is issued again,
  // an old copy of the handle finds the newer file.
  return host::OpenFiles(host).At(number);
}

}  // namespace

// The four open operations differ only in the OpenMode they pass here. `file` is written on
// success alone; after an error it keeps the caller's value.
DosError HostFileSystem::Open(std::string_view name, OpenMode mode,
                              FileHandle& file) {
  host::File opened;
  if (const DosError error = host::Open(*host_, name, mode, opened)) {
    return error;
  }
  // Issue takes the lowest free slot: with 5, 6 and 7 open and 6 then closed, the next open gets
  // 6. From here on the table holds the only reference to the host file, and Close needs this
  // number to find it.
  file = MakeHandle(host::OpenFiles(*host_).Issue(opened));
  return dos::kOk;
}

DosError HostFileSystem::OpenExisting(std::string_view name, FileHandle& file) {
  return Open(name, OpenMode::kReadWrite, file);
}

DosError HostFileSystem::OpenForReading(std::string_view name,
                                        FileHandle& file) {
  return Open(name, OpenMode::kRead, file);
}

DosError HostFileSystem::OpenExistingFollowingLink(std::string_view name,
                                                   FileHandle& file) {
  return Open(name, OpenMode::kReadWriteFollowingLink, file);
}

DosError HostFileSystem::OpenForReadingFollowingLink(std::string_view name,
                                                     FileHandle& file) {
  return Open(name, OpenMode::kReadFollowingLink, file);
}

DosError HostFileSystem::Create(std::string_view name, FileHandle& file) {
  host::File created;
  if (const DosError error = host::Create(*host_, name, created)) {
    return error;
  }
  // host::Create leaves the file to its caller, so it must enter the table here or nothing could
  // close it later.
  file = MakeHandle(host::OpenFiles(*host_).Issue(created));
  return dos::kOk;
}

DosError HostFileSystem::CreateNew(std::string_view name, FileHandle& file) {
  host::File created;
  if (const DosError error = host::CreateNew(*host_, name, created)) {
    return error;
  }
  file = MakeHandle(host::OpenFiles(*host_).Issue(created));
  return dos::kOk;
}

DosError HostFileSystem::TakeOwnerAndMode(FileHandle file,
                                          std::string_view model) {
  const host::File opened = Opened(*host_, HandleValue(file));
  // kNoFile ends here with error 6 and is never handed to a host call as if it were a file. The
  // other operations on handles keep the same rule.
  if (opened == host::kNoFile) return dos::kInvalidHandle;
  return host::TakeOwnerAndMode(*host_, opened, model);
}

DosError HostFileSystem::Read(FileHandle file, std::span<uint8_t> buffer) {
  size_t moved = 0;
  if (const DosError error = ReadSome(file, buffer, moved)) return error;
  // A short read is no error to ReadSome but is one here: 20 bytes asked for with 10 left give
  // moved = 10 and error 100. An empty buffer succeeds even at the end of the file, as 0 < 0 is
  // false.
  return moved < buffer.size() ? dos::kReadPastEnd : dos::kOk;
}

DosError HostFileSystem::ReadSome(FileHandle file, std::span<uint8_t> buffer,
                                  size_t& moved) {
  // Cleared before the handle is checked, so a refused handle reports 0 bytes and not the caller's
  // old count.
  moved = 0;
  const host::File opened = Opened(*host_, HandleValue(file));
  if (opened == host::kNoFile) return dos::kInvalidHandle;
  // ReadFully stops early only where the file ends, which lets Read take a short count without an
  // error as the end.
  return host::ReadFully(opened, buffer, moved);
}

DosError HostFileSystem::Write(FileHandle file, std::span<const uint8_t> data) {
  const host::File opened = Opened(*host_, HandleValue(file));
  if (opened == host::kNoFile) return dos::kInvalidHandle;
  // Unlike ReadSome, no count comes back: after a failure the caller is not told how much of
  // `data` was written.
  return host::Write(opened, data);
}

DosError HostFileSystem::Seek(FileHandle file, uint32_t position) {
  const host::File opened = Opened(*host_, HandleValue(file));
  if (opened == host::kNoFile) return dos::kInvalidHandle;
  return host::Seek(opened, position);
}

DosError HostFileSystem::Size(FileHandle file, uint32_t& size) {
  const host::File opened = Opened(*host_, HandleValue(file));
  if (opened == host::kNoFile) return dos::kInvalidHandle;
  return host::Size(opened, size);
}

DosError HostFileSystem::Position(FileHandle file, uint32_t& position) {
  const host::File opened = Opened(*host_, HandleValue(file));
  if (opened == host::kNoFile) return dos::kInvalidHandle;
  return host::Position(opened, position);
}

DosError HostFileSystem::AtEnd(FileHandle file, bool& at_end) {
  uint32_t position = 0;
  uint32_t size = 0;
  if (const DosError error = Position(file, position)) return error;
  if (const DosError error = Size(file, size)) return error;
  // In a file of 7 bytes, position 6 is not the end, but 7 and anything beyond it are; an empty
  // file is at its end from position 0. An error from either query returns earlier and leaves
  // `at_end` unset.
  at_end = position >= size;
  return dos::kOk;
}

DosError HostFileSystem::Flush(FileHandle file) {
  const host::File opened = Opened(*host_, HandleValue(file));
  if (opened == host::kNoFile) return dos::kInvalidHandle;
  return host::Flush(opened);
}

DosError HostFileSystem::StartWriteback(FileHandle file) {
  const host::File opened = Opened(*host_, HandleValue(file));
  if (opened == host::kNoFile) return dos::kInvalidHandle;
  return host::StartWriteback(opened);
}

// The handle is released even when the host reports an error, so the close
// is never tried again.
DosError HostFileSystem::Close(FileHandle file) {
  // The slot is emptied before the host closes the file, since the host file is gone whatever the
  // result. A second Close of the same number then gets error 6, unless the number has been issued
  // again.
  const host::File opened = host::OpenFiles(*host_).Release(HandleValue(file));
  if (opened == host::kNoFile) return dos::kInvalidHandle;
  return host::Close(opened);
}

DosError HostFileSystem::Probe(std::string_view name, EntryKind& kind) {
  return host::Probe(*host_, name, kind);
}

DosError HostFileSystem::Delete(std::string_view name) {
  // The operations on names do not consult the handle table here, so whether the file is also open
  // is left to the host call.
  return host::Delete(*host_, name);
}

DosError HostFileSystem::Rename(std::string_view from, std::string_view to) {
  return host::Rename(*host_, from, to);
}

DosError HostFileSystem::Link(std::string_view from, std::string_view to) {
  return host::Link(*host_, from, to);
}

DosError HostFileSystem::RenameOver(std::string_view from,
                                    std::string_view to) {
  return host::RenameOver(*host_, from, to);
}

DosError HostFileSystem::FlushDirectory(std::string_view name) {
  return host::FlushDirectory(*host_, name);
}

DosError HostFileSystem::LockDirectory(std::string_view name) {
  return host::LockDirectory(*host_, name);
}

HostEntry HostFileSystem::Describe(std::string_view name) const {
  // Constness does not pass through the unique_ptr, so `*host_` is a mutable Host even in this
  // method; the const Host& parameter of host::Describe is what keeps the call read-only.
  return host::Describe(*host_, name);
}

}  // namespace balvore
