/*
 * Keeps the file changes of a run apart from the base file system, which is asked about names the
 * run has not touched. A name goes through Target and Key to an entry in entries_; an entry with
 * contents is a file of the overlay, and one without is a deleted file that hides the base's. An
 * open handle reads either the base file or shared Contents, and its first write moves it from the
 * one to the other through Materialize. Contents are held by shared_ptr, so handles and linked
 * names see the same bytes. Changes and ChangedContents then tell what the run did.
 */
#include "platform/overlay_file_system.h"

#include <algorithm>
#include <span>
#include <utility>

#include "platform/temporary_file.h"

namespace balvore {

// A file's bytes: in memory up to kInMemory, then moved whole into a
// TemporaryFile, when the host gives one. A failure of that file is the
// disk's: error 101 for a write, 100 for a read. A small file stays in
// memory; a large one costs no more than kInMemory before it moves.
class OverlayFileSystem::Contents {
 public:
  static constexpr size_t kInMemory = 64 << 10;

  size_t size() const { return size_; }

  DosError Write(size_t offset, std::span<const uint8_t> data) {
    const size_t end = offset + data.size();
    // The limit is on the end of the write: a file of exactly 65536 bytes stays in memory, and one
    // more byte moves it. If Spill fails, spill_ stays null and the memory branch below takes the
    // write.
    if (!spill_ && end > kInMemory) Spill();
    if (spill_) {
      // A gap before `offset` reads as zeros, as in memory.
      if (offset > size_ && !spill_->Write(size_, Zeros(offset - size_))) {
        return dos::kDiskFull;
      }
      if (!spill_->Write(offset, data)) return dos::kDiskFull;
    } else {
      // resize fills a gap with zeros: 4 bytes written at offset 20 of a 10-byte file leave bytes
      // 10 to 19 zero and a size of 24.
      if (memory_.size() < end) memory_.resize(end);
      std::copy(data.begin(), data.end(),
                memory_.begin() + static_cast<std::ptrdiff_t>(offset));
    }
    // Grows only after the bytes are stored, and a write inside the file does not shrink it.
    size_ = std::max(size_, end);
    return dos::kOk;
  }

  // The bytes from `offset` on that fill `out`, which lie within the file.
  DosError Read(size_t offset, std::span<uint8_t> out) const {
    if (spill_) return spill_->Read(offset, out) ? dos::kOk : dos::kReadPastEnd;
    std::copy_n(memory_.begin() + static_cast<std::ptrdiff_t>(offset),
                out.size(), out.begin());
    return dos::kOk;
  }

 private:
  static std::vector<uint8_t> Zeros(size_t count) {
    return std::vector<uint8_t>(count);
  }

  // spill_ is set only once all of memory_ has been written to the file, so a failure loses no
  // bytes; the next write that ends past the limit tries again.
  void Spill() {
    auto file = std::make_unique<TemporaryFile>();
    if (!file->ok() || !file->Write(0, memory_)) return;  // it stays in memory
    spill_ = std::move(file);
    memory_ = {};
  }

  std::vector<uint8_t> memory_;
  std::unique_ptr<TemporaryFile> spill_;
  // Kept apart from memory_.size(), which is zero after a spill.
  size_t size_ = 0;
};

OverlayFileSystem::OverlayFileSystem(FileSystem& base, HostQuestions host)
    : WrappingFileSystem(base), host_(std::move(host)) {}

OverlayFileSystem::~OverlayFileSystem() {
  // Files of the base that were only read; nothing is left to tell.
  for (auto& [handle, open] : open_) {
    // A handle with contents has no base file to close: either none was opened, or Materialize
    // closed it.
    if (!open.contents) IgnoreDosError(base().Close(open.base));
  }
}

// Makes spellings of one DOS name equal: "dir/a.txt" and "DIR\A.TXT" give the same key. Only ASCII
// letters are folded; other bytes stay as they are.
std::string OverlayFileSystem::Key(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

// The name is folded for the lookup, but the target is kept as given, since it is what the base
// receives. Target looks up once, so a target that is itself a mapped name is not followed
// further.
void OverlayFileSystem::MapName(std::string_view name, std::string target) {
  mapped_[Key(name)] = std::move(target);
}

std::string OverlayFileSystem::Target(std::string_view name) const {
  const auto mapped = mapped_.find(Key(name));
  return mapped == mapped_.end() ? std::string(name) : mapped->second;
}

OverlayFileSystem::Entry* OverlayFileSystem::Find(std::string_view name) {
  const auto found = entries_.find(Key(Target(name)));
  return found == entries_.end() ? nullptr : &found->second;
}

const OverlayFileSystem::Entry* OverlayFileSystem::Find(
    std::string_view name) const {
  const auto found = entries_.find(Key(Target(name)));
  return found == entries_.end() ? nullptr : &found->second;
}

// Finds or makes the entry of a name. `in_base` and the order count only when the entry is made,
// so a base file that is deleted and then created again still counts as one the base has. A new
// entry has no contents and thus reads as deleted until the caller sets them.
OverlayFileSystem::Entry& OverlayFileSystem::Touch(std::string_view name,
                                                   bool in_base) {
  const std::string target = Target(name);
  auto [it, made] = entries_.try_emplace(Key(target));
  if (made) {
    it->second.name = std::string(name);
    it->second.in_base = in_base;
    it->second.order = next_order_++;
  }
  return it->second;
}

bool OverlayFileSystem::BaseHas(std::string_view name) {
  FileHandle file;
  const DosError error = base().OpenForReading(Target(name), file);
  if (!error) {
    IgnoreDosError(base().Close(file));  // opened only to ask
    return true;
  }
  // A directory, or an entry the base refuses to open: the name is taken.
  return error == dos::kAccessDenied;
}

DosError OverlayFileSystem::ReadBase(std::string_view name,
                                     Contents& contents) {
  FileHandle file;
  if (const DosError error = base().OpenForReading(Target(name), file)) {
    return error;
  }
  const DosError error = CopyBase(file, contents);
  const DosError closed = base().Close(file);
  // The file is closed even when the copy failed, and the error of the copy is the one reported.
  return error ? error : closed;
}

// Copies the whole base file in pieces of up to 64 KiB: 150000 bytes go as 65536, 65536 and 18928.
// It moves the position of the base handle, so a caller that needs the position must ask for it
// first.
DosError OverlayFileSystem::CopyBase(FileHandle file, Contents& contents) {
  uint32_t size = 0;
  if (const DosError error = base().Size(file, size)) return error;
  if (const DosError error = base().Seek(file, 0)) return error;
  std::vector<uint8_t> piece(std::min<size_t>(size, 64 * 1024));
  for (size_t done = 0; done < size; done += piece.size()) {
    piece.resize(std::min<size_t>(piece.size(), size - done));
    if (const DosError error = base().Read(file, piece)) return error;
    if (const DosError error = contents.Write(done, piece)) return error;
  }
  return dos::kOk;
}

// Handle numbers are the overlay's own and count up, so a closed handle is not found again instead
// of meeting a newer file.
FileHandle OverlayFileSystem::Issue(OpenFile open) {
  const uint64_t value = next_handle_++;
  open_.emplace(value, std::move(open));
  return MakeHandle(value);
}

OverlayFileSystem::OpenFile* OverlayFileSystem::Opened(FileHandle file) {
  const auto found = open_.find(HandleValue(file));
  return found == open_.end() ? nullptr : &found->second;
}

DosError OverlayFileSystem::Open(std::string_view name, OpenMode mode,
                                 FileHandle& file) {
  // The run's own entry wins over the base whatever the mode, and one without contents hides a
  // base file that is still there.
  if (const Entry* entry = Find(name)) {
    if (!entry->contents) return dos::kFileNotFound;
    file = Issue(OpenFile{Key(Target(name)), {}, entry->contents, 0});
    return dos::kOk;
  }
  FileHandle base_file;
  const std::string target = Target(name);
  DosError error;
  switch (mode) {
    case OpenMode::kReadWrite:
      error = base().OpenExisting(target, base_file);
      break;
    case OpenMode::kRead:
      error = base().OpenForReading(target, base_file);
      break;
    case OpenMode::kReadWriteFollowingLink:
      error = base().OpenExistingFollowingLink(target, base_file);
      break;
    case OpenMode::kReadFollowingLink:
      error = base().OpenForReadingFollowingLink(target, base_file);
      break;
  }
  if (error) return error;
  // Null contents mark the handle as backed by the base; reads and seeks go there until the first
  // write.
  file = Issue(OpenFile{Key(target), base_file, nullptr, 0});
  return dos::kOk;
}

DosError OverlayFileSystem::OpenExisting(std::string_view name,
                                         FileHandle& file) {
  return Open(name, OpenMode::kReadWrite, file);
}

DosError OverlayFileSystem::OpenForReading(std::string_view name,
                                           FileHandle& file) {
  return Open(name, OpenMode::kRead, file);
}

DosError OverlayFileSystem::OpenExistingFollowingLink(std::string_view name,
                                                      FileHandle& file) {
  return Open(name, OpenMode::kReadWriteFollowingLink, file);
}

DosError OverlayFileSystem::OpenForReadingFollowingLink(std::string_view name,
                                                        FileHandle& file) {
  return Open(name, OpenMode::kReadFollowingLink, file);
}

DosError OverlayFileSystem::Create(std::string_view name, FileHandle& file) {
  Entry* entry = Find(name);
  if (entry == nullptr) {
    // The base says whether the real create could replace what is there;
    // of an entry it does not open as a file, the host says.
    FileHandle base_file;
    DosError error = base().OpenExisting(Target(name), base_file);
    if (!error) IgnoreDosError(base().Close(base_file));  // opened only to ask
    if (error == dos::kAccessDenied && host_.create_replaces &&
        host_.create_replaces(Target(name))) {
      error = dos::kOk;
    }
    // Only "file not found" may pass as an error: it means the name is new. A name that already
    // has an entry skips all these questions.
    if (error && error != dos::kFileNotFound) return error;
    if (host_.directory_refusal) {
      if (const DosError refused = host_.directory_refusal(Target(name))) {
        return refused;
      }
    }
    // `error` is clear when the base has something to replace, so the change counts as kReplace;
    // after "file not found" it counts as kCreate.
    entry = &Touch(name, !error);
  }
  // New contents rather than emptied ones: handles opened earlier keep the old bytes.
  entry->contents = std::make_shared<Contents>();
  file = Issue(OpenFile{Key(Target(name)), {}, entry->contents, 0});
  return dos::kOk;
}

// Turns a handle backed by the base into one backed by the overlay. The copy comes first, so if it
// fails the handle still has its base file open and no entry has changed.
DosError OverlayFileSystem::Materialize(OpenFile& open) {
  auto contents = std::make_shared<Contents>();
  if (const DosError error = CopyBase(open.base, *contents)) return error;
  // Its bytes are the overlay's now; the base file was only read.
  IgnoreDosError(base().Close(open.base));
  open.base = {};
  open.contents = contents;
  // open.key already comes from the mapped target. Touch would map it a second time, so the entry
  // is looked up directly.
  const auto found = entries_.find(open.key);
  Entry& entry = found != entries_.end() ? found->second : entries_[open.key];
  if (found == entries_.end()) {
    entry.name = open.key;
    entry.in_base = true;
    entry.order = next_order_++;
  }
  entry.contents = contents;
  return dos::kOk;
}

DosError OverlayFileSystem::Read(FileHandle file, std::span<uint8_t> buffer) {
  OpenFile* open = Opened(file);
  if (open == nullptr) return dos::kInvalidHandle;
  if (!open->contents) return base().Read(open->base, buffer);
  size_t moved = 0;
  if (const DosError error = ReadSome(file, buffer, moved)) return error;
  // A short read fails, yet the bytes that were there are delivered: at position 8 of a 10-byte
  // file, a 4-byte buffer gets 2 bytes and kReadPastEnd.
  return moved == buffer.size() ? dos::kOk : dos::kReadPastEnd;
}

DosError OverlayFileSystem::ReadSome(FileHandle file, std::span<uint8_t> buffer,
                                     size_t& moved) {
  OpenFile* open = Opened(file);
  if (open == nullptr) return dos::kInvalidHandle;
  if (!open->contents) return base().ReadSome(open->base, buffer, moved);
  const Contents& contents = *open->contents;
  // Seek allows a position past the end; without this limit the subtraction below would wrap. Such
  // a read moves 0 bytes and succeeds.
  const size_t start = std::min<size_t>(open->position, contents.size());
  const size_t count = std::min(buffer.size(), contents.size() - start);
  if (const DosError error = contents.Read(start, buffer.first(count)))
    return error;
  moved = count;
  open->position = static_cast<uint32_t>(start + moved);
  return dos::kOk;
}

DosError OverlayFileSystem::Write(FileHandle file,
                                  std::span<const uint8_t> data) {
  OpenFile* open = Opened(file);
  if (open == nullptr) return dos::kInvalidHandle;
  if (!open->contents) {
    uint32_t position = 0;
    // Asked before Materialize, which moves the base position while copying and then closes the
    // base file.
    if (const DosError error = base().Position(open->base, position)) {
      return error;
    }
    if (const DosError error = Materialize(*open)) return error;
    open->position = position;
  }
  // Added in 64 bits, as 32 would wrap: position 4294967290 plus 10 bytes ends at 4294967300, past
  // the largest DOS offset, and is refused before anything is stored.
  const uint64_t end = uint64_t{open->position} + data.size();
  if (end > UINT32_MAX) return dos::kDiskFull;
  if (const DosError error = open->contents->Write(open->position, data))
    return error;
  open->position = static_cast<uint32_t>(end);
  return dos::kOk;
}

DosError OverlayFileSystem::Seek(FileHandle file, uint32_t position) {
  OpenFile* open = Opened(file);
  if (open == nullptr) return dos::kInvalidHandle;
  if (!open->contents) return base().Seek(open->base, position);
  // Not checked against the size; a later write past the end fills the gap with zeros.
  open->position = position;
  return dos::kOk;
}

DosError OverlayFileSystem::Size(FileHandle file, uint32_t& size) {
  OpenFile* open = Opened(file);
  if (open == nullptr) return dos::kInvalidHandle;
  if (!open->contents) return base().Size(open->base, size);
  // The cast loses nothing: Write refuses an end above UINT32_MAX, and a copied base file has a
  // 32-bit size.
  size = static_cast<uint32_t>(open->contents->size());
  return dos::kOk;
}

DosError OverlayFileSystem::Position(FileHandle file, uint32_t& position) {
  OpenFile* open = Opened(file);
  if (open == nullptr) return dos::kInvalidHandle;
  if (!open->contents) return base().Position(open->base, position);
  position = open->position;
  return dos::kOk;
}

DosError OverlayFileSystem::AtEnd(FileHandle file, bool& at_end) {
  OpenFile* open = Opened(file);
  if (open == nullptr) return dos::kInvalidHandle;
  if (!open->contents) return base().AtEnd(open->base, at_end);
  at_end = open->position >= open->contents->size();
  return dos::kOk;
}

// Written bytes stay in the overlay, so there is nothing to push to the base; only the handle is
// checked.
DosError OverlayFileSystem::Flush(FileHandle file) {
  OpenFile* open = Opened(file);
  if (open == nullptr) return dos::kInvalidHandle;
  return dos::kOk;
}

DosError OverlayFileSystem::Close(FileHandle file) {
  OpenFile* open = Opened(file);
  if (open == nullptr) return dos::kInvalidHandle;
  DosError error = dos::kOk;
  if (!open->contents) error = base().Close(open->base);
  // The handle goes even when the base reports an error. Contents live on in their entry, so the
  // written file can be opened again.
  open_.erase(HandleValue(file));
  return error;
}

// A name the run has changed is its file in memory, or gone; any other is
// as the base has it.
DosError OverlayFileSystem::Probe(std::string_view name, EntryKind& kind) {
  if (const Entry* entry = Find(name)) {
    kind = entry->contents ? EntryKind::kWritableFile : EntryKind::kMissing;
    return dos::kOk;
  }
  return base().Probe(Target(name), kind);
}

DosError OverlayFileSystem::Delete(std::string_view name) {
  if (Entry* entry = Find(name)) {
    if (!entry->contents) return dos::kFileNotFound;
    // The entry stays without contents, as a mark that hides the base file. Handles still open on
    // it keep their bytes.
    entry->contents.reset();
    return dos::kOk;
  }
  // The base says whether the real delete would be allowed.
  FileHandle base_file;
  if (const DosError error = base().OpenExisting(Target(name), base_file)) {
    return error;
  }
  IgnoreDosError(base().Close(base_file));  // opened only to ask
  Touch(name, true).contents.reset();
  return dos::kOk;
}

// Gives the bytes of a file that must exist. For a touched name they are the entry's own, shared
// contents; for an untouched one they are a fresh copy that belongs to no entry until the caller
// stores it.
DosError OverlayFileSystem::Existing(std::string_view name,
                                     std::shared_ptr<Contents>& contents) {
  if (const Entry* entry = Find(name)) {
    if (!entry->contents) return dos::kFileNotFound;
    contents = entry->contents;
    return dos::kOk;
  }
  contents = std::make_shared<Contents>();
  return ReadBase(name, *contents);
}

// kOk means the name can be taken. A name deleted in the run is free even though the base still
// has the file.
DosError OverlayFileSystem::Free(std::string_view name) {
  if (const Entry* entry = Find(name)) {
    return entry->contents ? dos::kAccessDenied : dos::kOk;
  }
  return BaseHas(name) ? dos::kAccessDenied : dos::kOk;
}

// Both checks come before the first Touch, so a refused rename changes no entry. Renaming base
// file A to a new name B leaves A as kDelete and B as kCreate.
DosError OverlayFileSystem::Rename(std::string_view from, std::string_view to) {
  std::shared_ptr<Contents> moved;
  if (const DosError error = Existing(from, moved)) return error;
  if (const DosError error = Free(to)) return error;
  const Entry* source = Find(from);
  // An untouched source was just read from the base, so it is in the base; a touched one keeps
  // what its entry says.
  Touch(from, source == nullptr || source->in_base).contents.reset();
  Touch(to, false).contents = std::move(moved);
  return dos::kOk;
}

DosError OverlayFileSystem::Link(std::string_view from, std::string_view to) {
  std::shared_ptr<Contents> shared;
  if (const DosError error = Existing(from, shared)) return error;
  if (const DosError error = Free(to)) return error;
  if (Find(from) == nullptr) {
    // Both names share one file from now on, so `from` moves into memory.
    Touch(from, true).contents = shared;
  }
  // Both entries now hold the same Contents, so a write through one name is read through the
  // other.
  Touch(to, false).contents = std::move(shared);
  return dos::kOk;
}

// Unlike Rename, this needs `to` to exist. An untouched target is in the base, hence the `true`
// below, and becomes kReplace.
DosError OverlayFileSystem::RenameOver(std::string_view from,
                                       std::string_view to) {
  std::shared_ptr<Contents> moved;
  if (const DosError error = Existing(from, moved)) return error;
  if (const Entry* target = Find(to)) {
    if (!target->contents) return dos::kFileNotFound;
  } else {
    // The base says whether `to` is a file that may be replaced.
    FileHandle base_file;
    if (const DosError error = base().OpenExisting(Target(to), base_file)) {
      return error;
    }
    IgnoreDosError(base().Close(base_file));  // opened only to ask
  }
  const Entry* source = Find(from);
  Touch(from, source == nullptr || source->in_base).contents.reset();
  Touch(to, true).contents = std::move(moved);
  return dos::kOk;
}

DosError OverlayFileSystem::FlushDirectory(std::string_view) {
  return dos::kOk;
}

DosError OverlayFileSystem::LockDirectory(std::string_view name) {
  // With no test_lock the base takes the lock itself. Otherwise the host's answer is returned, and
  // a sharing violation is also noted in busy_.
  if (!host_.test_lock) return base().LockDirectory(Target(name));
  const DosError error = host_.test_lock(Target(name));
  if (error == dos::kSharingViolation) busy_.emplace_back(name);
  return error;
}

// Like StartWriteback below, checks the handle and leaves the host's files alone.
DosError OverlayFileSystem::TakeOwnerAndMode(FileHandle file,
                                             std::string_view) {
  return Opened(file) != nullptr ? dos::kOk : dos::kInvalidHandle;
}

DosError OverlayFileSystem::StartWriteback(FileHandle file) {
  return Opened(file) != nullptr ? dos::kOk : dos::kInvalidHandle;
}

std::vector<OverlayFileSystem::Change> OverlayFileSystem::Changes() const {
  std::vector<const Entry*> touched;
  for (const auto& [key, entry] : entries_) touched.push_back(&entry);
  // Sorted by when a name was first touched; a later change to the same name does not move it.
  std::sort(touched.begin(), touched.end(),
            [](const Entry* a, const Entry* b) { return a->order < b->order; });
  std::vector<Change> changes;
  for (const Entry* entry : touched) {
    if (const std::optional<Action> action = ActionOf(*entry)) {
      changes.push_back({entry->name, *action});
    }
  }
  return changes;
}

std::optional<OverlayFileSystem::Action> OverlayFileSystem::ChangeOf(
    std::string_view name) const {
  const Entry* entry = Find(name);
  return entry != nullptr ? ActionOf(*entry) : std::nullopt;
}

// A file made and gone again within the run is no change to the base.
std::optional<OverlayFileSystem::Action> OverlayFileSystem::ActionOf(
    const Entry& entry) {
  // The bytes are not compared, so a base file rewritten with the same bytes is still kReplace.
  if (entry.contents) return entry.in_base ? Action::kReplace : Action::kCreate;
  if (entry.in_base) return Action::kDelete;
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> OverlayFileSystem::ChangedContents(
    std::string_view name) const {
  const Entry* entry = Find(name);
  // Nothing comes back for an untouched or deleted name, or when the read below fails; an empty
  // file gives an empty vector instead.
  if (entry == nullptr || !entry->contents) return std::nullopt;
  std::vector<uint8_t> bytes(entry->contents->size());
  if (entry->contents->Read(0, bytes)) return std::nullopt;
  return bytes;
}

}  // namespace balvore
