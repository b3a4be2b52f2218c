/*
 * Answers file calls from a map of names to shared nodes, a set of directory names and a map of
 * open handles, each with a node and a position. A name is first turned into a key, so that
 * different spellings of one path meet at the same entry, and the directory above it is the key
 * cut at its last backslash. The FileSystem calls that take a name change these tables only after
 * their checks pass. Calls by handle look only at the open file, whose node lives on after its
 * name is replaced or deleted.
 */
#include "memory_file_system.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/dos_error.h"

namespace balvore::test {

// Cuts the name at either separator and joins the parts that count: "D/FILE.DAT" and
// ".\D\FILE.DAT" both give D\FILE.DAT, and "D\" gives D. A ".." is kept as an ordinary part and
// does not climb.
std::string MemoryFileSystem::Key(std::string_view name) {
  std::string key;
  size_t start = 0;
  // After a separator at the very end, start equals size() for one more round; substr allows that
  // position and yields an empty part, which is skipped.
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    // "a\\\\b" is "a\\b" and "." names the directory it is in, as on the host.
    if (!part.empty() && part != ".") {
      if (!key.empty()) key += '\\';
      key += part;
    }
    start = end + 1;
  }
  return key;
}

// A key without a backslash lies in the top directory, whose key is empty. The parent of the empty
// key is the empty key again, so a loop that climbs has to stop there itself.
std::string MemoryFileSystem::Parent(const std::string& key) {
  const size_t last = key.rfind('\\');
  return last == std::string::npos ? std::string() : key.substr(0, last);
}

// The pointer leads into files_ and holds until that entry is erased; adding other names does not
// disturb it.
const std::shared_ptr<MemoryFileSystem::Node>* MemoryFileSystem::FindFile(
    const std::string& key) const {
  const auto it = files_.find(key);
  return it == files_.end() ? nullptr : &it->second;
}

bool MemoryFileSystem::IsDirectory(const std::string& key) const {
  return directories_.contains(key);
}

// Only the directory directly above decides. With D\FILE.DAT a file, D\FILE.DAT\X gives 3, since a
// file is not in directories_.
DosError MemoryFileSystem::Missing(const std::string& key) const {
  return IsDirectory(Parent(key)) ? dos::kFileNotFound : dos::kPathNotFound;
}

// Measures the name as it was given, before Key shortens it, so doubled separators count towards
// the limit.
DosError MemoryFileSystem::NameError(std::string_view name) {
  if (name.empty()) return dos::kFileNotFound;
  if (name.size() > dos::kMaxNameLength) return dos::kPathNotFound;
  return dos::kOk;
}

DosError MemoryFileSystem::CanAdd(const std::string& key) const {
  if (!IsDirectory(Parent(key))) return dos::kPathNotFound;
  if (FindFile(key) != nullptr || IsDirectory(key)) return dos::kAccessDenied;
  return dos::kOk;
}

// The node is new instead of the old one being overwritten: open handles and other links keep the
// old bytes, and the file is writable even where a read-only one stood.
void MemoryFileSystem::Write(std::string_view name, const Bytes& bytes) {
  const std::string key = Key(name);
  MakeDirectory(Parent(key));
  auto node = std::make_shared<Node>();
  node->bytes = bytes;
  files_[key] = std::move(node);
}

void MemoryFileSystem::Write(std::string_view name, std::string_view text) {
  Write(name, Bytes(text.begin(), text.end()));
}

// Climbs from the directory to the top: A\B\C adds A\B\C, A\B and A. This keeps the rule that the
// directory above an entry is itself in directories_, on which Missing and CanAdd rely.
void MemoryFileSystem::MakeDirectory(std::string_view name) {
  for (std::string key = Key(name); !key.empty(); key = Parent(key)) {
    directories_.insert(key);
  }
}

// The flag sits on the node, so it holds for all hard links of the file. A handle already open for
// writing can still write, because Write asks the handle and not the node.
void MemoryFileSystem::MakeReadOnly(std::string_view name) {
  const auto* file = FindFile(Key(name));
  if (file == nullptr) {
    throw std::runtime_error("no file " + std::string(name));
  }
  (*file)->read_only = true;
}

void MemoryFileSystem::Remove(std::string_view name) {
  if (files_.erase(Key(name)) == 0) {
    throw std::runtime_error("no file " + std::string(name));
  }
}

bool MemoryFileSystem::Exists(std::string_view name) const {
  const std::string key = Key(name);
  return FindFile(key) != nullptr || IsDirectory(key);
}

Bytes MemoryFileSystem::Read(std::string_view name) const {
  const auto* file = FindFile(Key(name));
  if (file == nullptr) {
    throw std::runtime_error("cannot read " + std::string(name));
  }
  return (*file)->bytes;
}

std::vector<std::string> MemoryFileSystem::List(
    std::string_view directory) const {
  const std::string parent = Key(directory);
  std::vector<std::string> names;
  auto add = [&](const std::string& key) {
    // The top directory is its own parent; without the test for an empty key it would list itself.
    if (!key.empty() && Parent(key) == parent) {
      // In D the name begins behind "D\", at index 2; in the top directory there is no separator
      // to skip.
      names.push_back(key.substr(parent.empty() ? 0 : parent.size() + 1));
    }
  };
  for (const auto& [key, node] : files_) add(key);
  for (const std::string& key : directories_) add(key);
  std::sort(names.begin(), names.end());
  return names;
}

MemoryFileSystem::OpenFile* MemoryFileSystem::Find(FileHandle file) {
  const auto it = open_.find(HandleValue(file));
  return it == open_.end() ? nullptr : &it->second;
}

DosError MemoryFileSystem::Open(std::string_view name, bool writable,
                                FileHandle& file) {
  if (const DosError error = NameError(name)) return error;
  const std::string key = Key(name);
  const auto* node = FindFile(key);
  if (node == nullptr) {
    return IsDirectory(key) ? dos::kAccessDenied : Missing(key);
  }
  if (writable && (*node)->read_only) return dos::kAccessDenied;
  // Values only count up, so that of a closed handle is not given out again: a stale handle is
  // answered as invalid and cannot reach another file.
  const uint64_t value = next_handle_++;
  open_[value] = OpenFile{*node, 0, writable};
  file = MakeHandle(value);
  return dos::kOk;
}

DosError MemoryFileSystem::OpenExisting(std::string_view name,
                                        FileHandle& file) {
  return Open(name, true, file);
}

DosError MemoryFileSystem::OpenForReading(std::string_view name,
                                          FileHandle& file) {
  return Open(name, false, file);
}

// A refused Create leaves both the old file and `file` as they were. Otherwise the name gets an
// empty node, while other hard links to the old file keep the old one.
DosError MemoryFileSystem::Create(std::string_view name, FileHandle& file) {
  if (const DosError error = NameError(name)) return error;
  const std::string key = Key(name);
  if (!IsDirectory(Parent(key))) return dos::kPathNotFound;
  if (IsDirectory(key)) return dos::kAccessDenied;
  const auto* old = FindFile(key);
  if (old != nullptr && (*old)->read_only) return dos::kAccessDenied;
  // A new file: whoever holds the old one open keeps its bytes.
  auto node = std::make_shared<Node>();
  files_[key] = node;
  const uint64_t value = next_handle_++;
  open_[value] = OpenFile{std::move(node), 0, true};
  file = MakeHandle(value);
  return dos::kOk;
}

DosError MemoryFileSystem::TakeOwnerAndMode(FileHandle file, std::string_view) {
  // Owner and group are one here, and the model, if it counts at all, is a
  // writable file: the new file stays as it was created.
  return Find(file) == nullptr ? dos::kInvalidHandle : dos::kOk;
}

// A short read still delivers what there is and moves the position: with 3 bytes left and 4 asked
// for, 3 are copied and the answer is kReadPastEnd.
DosError MemoryFileSystem::Read(FileHandle file, std::span<uint8_t> buffer) {
  size_t moved = 0;
  if (const DosError error = ReadSome(file, buffer, moved)) return error;
  return moved == buffer.size() ? dos::kOk : dos::kReadPastEnd;
}

DosError MemoryFileSystem::ReadSome(FileHandle file, std::span<uint8_t> buffer,
                                    size_t& moved) {
  moved = 0;
  OpenFile* open = Find(file);
  if (open == nullptr) return dos::kInvalidHandle;
  const Bytes& bytes = open->node->bytes;
  // Seek may have put the position behind the end; without the clamp the subtraction below would
  // wrap around.
  const size_t from = std::min(open->position, bytes.size());
  moved = std::min(bytes.size() - from, buffer.size());
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), moved,
              buffer.begin());
  open->position += moved;
  return dos::kOk;
}

DosError MemoryFileSystem::Write(FileHandle file,
                                 std::span<const uint8_t> data) {
  OpenFile* open = Find(file);
  if (open == nullptr) return dos::kInvalidHandle;
  // The host refuses a write through a descriptor opened for reading only.
  if (!open->writable) return dos::kGeneralFailure;
  Bytes& bytes = open->node->bytes;
  // With 3 bytes and the position at 5, writing 2 gives an end of 7: the file grows to 7 and bytes
  // 3 and 4 become zero. A write that ends inside the file leaves its size alone.
  const size_t end = open->position + data.size();
  if (end > bytes.size()) bytes.resize(end);  // a gap behind the end is zero
  std::copy(data.begin(), data.end(),
            bytes.begin() + static_cast<std::ptrdiff_t>(open->position));
  open->position = end;
  return dos::kOk;
}

// A position behind the end is accepted and does not grow the file; only a later write does.
DosError MemoryFileSystem::Seek(FileHandle file, uint32_t position) {
  OpenFile* open = Find(file);
  if (open == nullptr) return dos::kInvalidHandle;
  open->position = position;
  return dos::kOk;
}

DosError MemoryFileSystem::Size(FileHandle file, uint32_t& size) {
  OpenFile* open = Find(file);
  if (open == nullptr) return dos::kInvalidHandle;
  size = static_cast<uint32_t>(open->node->bytes.size());
  return dos::kOk;
}

DosError MemoryFileSystem::Position(FileHandle file, uint32_t& position) {
  OpenFile* open = Find(file);
  if (open == nullptr) return dos::kInvalidHandle;
  position = static_cast<uint32_t>(open->position);
  return dos::kOk;
}

DosError MemoryFileSystem::AtEnd(FileHandle file, bool& at_end) {
  OpenFile* open = Find(file);
  if (open == nullptr) return dos::kInvalidHandle;
  at_end = open->position >= open->node->bytes.size();
  return dos::kOk;
}

DosError MemoryFileSystem::Flush(FileHandle file) {
  return Find(file) == nullptr ? dos::kInvalidHandle : dos::kOk;
}

DosError MemoryFileSystem::StartWriteback(FileHandle file) {
  return Find(file) == nullptr ? dos::kInvalidHandle : dos::kOk;
}

// Dropping the entry gives up its share of the node, which frees the bytes when no name or other
// handle holds them.
DosError MemoryFileSystem::Close(FileHandle file) {
  return open_.erase(HandleValue(file)) == 1 ? dos::kOk : dos::kInvalidHandle;
}

// An empty or overlong name is no error here but simply missing, so the answer lies in `kind`
// alone.
DosError MemoryFileSystem::Probe(std::string_view name, EntryKind& kind) {
  kind = EntryKind::kMissing;
  if (NameError(name)) return dos::kOk;
  const std::string key = Key(name);
  if (const auto* node = FindFile(key)) {
    kind = (*node)->read_only ? EntryKind::kReadOnlyFile
                              : EntryKind::kWritableFile;
  } else if (IsDirectory(key)) {
    kind = EntryKind::kNotAFile;
  }
  return dos::kOk;
}

DosError MemoryFileSystem::Delete(std::string_view name) {
  if (const DosError error = NameError(name)) return error;
  const std::string key = Key(name);
  const auto* node = FindFile(key);
  if (node == nullptr) {
    return IsDirectory(key) ? dos::kAccessDenied : Missing(key);
  }
  if ((*node)->read_only) return dos::kAccessDenied;
  files_.erase(key);
  return dos::kOk;
}

// The order decides which error wins. From D\FILE.DAT, a target in an unknown directory gives 3
// before the directories are compared; one in another existing directory gives 5. A directory as
// the source gives 5.
DosError MemoryFileSystem::CheckPair(std::string_view from,
                                     std::string_view to) const {
  if (const DosError error = NameError(from)) return error;
  if (const DosError error = NameError(to)) return error;
  const std::string source = Key(from);
  const std::string target = Key(to);
  if (FindFile(source) == nullptr) {
    return IsDirectory(source) ? dos::kAccessDenied : Missing(source);
  }
  if (!IsDirectory(Parent(target))) return dos::kPathNotFound;
  if (Parent(source) != Parent(target)) return dos::kAccessDenied;
  return dos::kOk;
}

DosError MemoryFileSystem::Rename(std::string_view from, std::string_view to) {
  if (const DosError error = CheckPair(from, to)) return error;
  const std::string source = Key(from);
  const std::string target = Key(to);
  // A file's own name counts as taken too, so renaming it to itself is refused.
  if (const DosError error = CanAdd(target)) return error;
  // Moves the map entry under its new key with the same node, so open handles and the read-only
  // flag are unaffected.
  auto node = files_.extract(source);
  node.key() = target;
  files_.insert(std::move(node));
  return dos::kOk;
}

DosError MemoryFileSystem::Link(std::string_view from, std::string_view to) {
  if (const DosError error = CheckPair(from, to)) return error;
  const std::string source = Key(from);
  const std::string target = Key(to);
  if (const DosError error = CanAdd(target)) return error;
  // Both names now share one node: a write through either shows in both, and so does the read-only
  // flag.
  files_[target] = *FindFile(source);
  return dos::kOk;
}

DosError MemoryFileSystem::RenameOver(std::string_view from,
                                      std::string_view to) {
  if (const DosError error = CheckPair(from, to)) return error;
  const std::string source = Key(from);
  const std::string target = Key(to);
  const auto* old = FindFile(target);
  if (old == nullptr) {
    return IsDirectory(target) ? dos::kAccessDenied : dos::kFileNotFound;
  }
  if ((*old)->read_only) return dos::kAccessDenied;
  // The share is copied before the erase, because FindFile's pointer leads into the entry that
  // goes away. Only the target's read-only flag was checked; a read-only source may replace it.
  std::shared_ptr<Node> node = *FindFile(source);
  files_.erase(source);
  files_[target] = std::move(node);
  return dos::kOk;
}

// `name` is an entry in the directory meant, not the directory itself, and need not exist.
DosError MemoryFileSystem::FlushDirectory(std::string_view name) {
  if (const DosError error = NameError(name)) return error;
  return IsDirectory(Parent(Key(name))) ? dos::kOk : dos::kPathNotFound;
}

// No lock is recorded, so a second call for the same directory succeeds as well and there is
// nothing to release.
DosError MemoryFileSystem::LockDirectory(std::string_view name) {
  if (const DosError error = NameError(name)) return error;
  return IsDirectory(Parent(Key(name))) ? dos::kOk : dos::kPathNotFound;
}

}  // namespace balvore::test
