// POSIX implementation of HostFileSystem's host side (host_calls.h). Every
// call of the operating system's file functions on DOS names is in this
// file (posix_file_reader.cc reads files named by host paths), and so is the
// one table from errno values to DOS error numbers.
#include "platform/host_file_system.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_error.h"
#include "platform/handle_table.h"
#include "platform/host_calls.h"
#include "platform/posix_errors.h"

namespace balvore {

namespace {

// A write beyond the file-size limit then fails with EFBIG, which becomes
// 101, instead of killing the process.
void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

std::string Join(const std::string& directory, std::string_view entry) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += entry;
  return path;
}

// Where the entries of one directory are looked up: a descriptor and the
// path from it. A directory held open (one this object has locked) is its
// own descriptor, so its entries are found there even when its name has
// come to mean another directory; any other directory is found by its path
// at each operation.
struct Place {
  int fd = AT_FDCWD;
  std::string prefix;  // the path from `fd`; empty for a held directory

  // The path of `entry` from `fd`.
  std::string Path(std::string_view entry) const {
    return prefix.empty() ? std::string(entry) : Join(prefix, entry);
  }
};

// The entry itself, a symbolic link not followed.
bool StatEntry(const Place& place, std::string_view entry, struct stat& st) {
  return fstatat(place.fd, place.Path(entry).c_str(), &st,
                 AT_SYMLINK_NOFOLLOW) == 0;
}

bool EntryExists(const Place& place, std::string_view entry) {
  struct stat st;
  return StatEntry(place, entry, st);
}

// DOS writes a file only when its read-only attribute is clear; here, when
// its owner-write bit is set, also for the superuser.
bool IsWritable(const struct stat& st) { return (st.st_mode & S_IWUSR) != 0; }

int OpenRetrying(const Place& place, std::string_view entry, int flags,
                 mode_t mode = 0) {
  const std::string path = place.Path(entry);
  int fd;
  do {
    fd = openat(place.fd, path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The result of looking a name component up in one directory.
struct Lookup {
  std::string entry;      // the entry found, else the component as given
  bool found = false;     // exactly, or through its single case variant
  int case_variants = 0;  // entries that differ from it only in letter case
};

// Counts the entries of the directory at `place` other than `component`
// itself that equal it ignoring ASCII letter case; keeps the first one in
// `lookup`.
void ScanCaseVariants(const Place& place, std::string_view component,
                      Lookup& lookup) {
  const int fd = OpenRetrying(place, ".", O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return;
  }
  while (const dirent* item = readdir(dir)) {
    const std::string_view candidate = item->d_name;
    if (candidate == component || !EqualIgnoringAsciiCase(candidate, component))
      continue;
    if (lookup.case_variants++ == 0) lookup.entry = candidate;
  }
  closedir(dir);
}

Lookup LookUp(const Place& place, std::string_view component) {
  Lookup lookup;
  lookup.entry = component;
  if (EntryExists(place, component)) {
    lookup.found = true;
    return lookup;
  }
  ScanCaseVariants(place, component, lookup);
  if (lookup.case_variants == 1) {
    lookup.found = true;
  } else {
    lookup.entry = component;
  }
  return lookup;
}

// Splits a host path at '/' into its pieces; empty pieces are kept.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find('/', start);
    if (end == std::string_view::npos) break;
    pieces.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  pieces.push_back(path.substr(start));
  return pieces;
}

// A file system without hard links: Linux says EPERM (vfat), some FUSE
// file systems EOPNOTSUPP or ENOSYS.
bool NoHardLinks(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

// fsync, not fdatasync: a file's owner and mode, set after it was created,
// must reach stable storage with its data, and fdatasync need not write them.
int SyncData(int fd) {
  int result;
  do {
    result = fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

DosError DosErrorFromErrno(int host_error, bool directory_exists) {
  switch (host_error) {
    case 0:
      return dos::kOk;
    case ENOENT:
      return directory_exists ? dos::kFileNotFound : dos::kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return dos::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
      return dos::kAccessDenied;
    case EWOULDBLOCK:  // a lock held by another process
      return dos::kSharingViolation;
    case EOPNOTSUPP:
      return dos::kNotSupported;
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
      return dos::kDiskFull;
    case EROFS:
      return dos::kWriteProtected;
    case ENOMEM:
      return dos::kOutOfMemory;
    case EIO:
    default:
      return dos::kGeneralFailure;
  }
}

namespace {

// A DOS name as found on the host.
struct HostName {
  Place place;            // the directory that holds the entry
  std::string directory;  // that directory's host path, as it was named
  std::string entry;      // the entry's name there ("." for the directory)
  bool exists = false;    // the entry, or its single case variant, is there
  int case_variants = 0;  // entries that differ from it only in letter case
  bool locked = false;    // the directory is held under this object's lock

  // The entry's path from place.fd.
  std::string Path() const { return place.Path(entry); }
  // The entry's host path, for explanations.
  std::string HostPath() const { return Join(directory, entry); }
  // Some entry of the directory has this name under some letter case.
  bool Taken() const { return exists || case_variants > 0; }
};

// A directory's identity on the host.
struct DirectoryId {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const DirectoryId&, const DirectoryId&) = default;
};

DirectoryId IdOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// A DOS name with '/' for every separator, split before its last part.
struct SplitName {
  std::string path;
  size_t last = 0;  // where the last part starts

  // The directory part, its last separator included ("" for none): the
  // same text for every name of one directory that a run makes.
  std::string_view Directory() const {
    return std::string_view(path).substr(0, last);
  }
  std::string_view Last() const { return std::string_view(path).substr(last); }
};

// 0, or 2 for an empty name and 3 for one that is too long or holds a NUL.
DosError Split(std::string_view name, SplitName& split) {
  if (const DosError error = host::CheckName(name)) return error;
  split.path = name;
  for (char& c : split.path) {
    if (c == '\\') c = '/';
  }
  const size_t separator = split.path.rfind('/');
  split.last = separator == std::string::npos ? 0 : separator + 1;
  return dos::kOk;
}

int SyncDirectory(int fd) {
  int result;
  do {
    result = fsync(fd);
  } while (result != 0 && errno == EINTR);
  // Some file systems cannot sync a directory (EINVAL); there is nothing
  // more to do on them.
  return result != 0 && errno == EINVAL ? 0 : result;
}

// The mode open() gives a file created with 0666: what the umask leaves of
// it. The umask is read by setting it; the program has one thread, so no
// file is made in between.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

namespace host {

struct Host {
  explicit Host(std::string base) : base_directory(std::move(base)) {}
  ~Host() {
    descriptors.ForEachOpen([](int fd) { close(fd); });
    // Closing the last descriptor of a lock releases it.
    for (const HeldDirectory& directory : held) close(directory.fd);
  }

  // A directory this object has locked, held open until it is destroyed.
  // Every operation on a name in it goes through `fd`, so it reaches this
  // directory even if the directory's name is given to another meanwhile.
  struct HeldDirectory {
    int fd;
    DirectoryId id;
    std::string path;  // its host path when it was locked
    bool locked;       // false where the file system cannot lock
  };

  DosError Resolve(std::string_view name, HostName& host) const;
  // Finds the directory of `split` by its path from the base directory.
  DosError FindDirectory(const SplitName& split, std::string& directory) const;
  // Looks up the two names of a rename or link: `from` an existing regular
  // file, `to` in the same directory.
  DosError ResolvePair(std::string_view from, std::string_view to,
                       HostName& source, HostName& target) const;
  // ResolvePair for a rename or link that makes the name `to`: no entry may
  // take it yet, as neither replaces one.
  DosError ResolveToFreeName(std::string_view from, std::string_view to,
                             HostName& source, HostName& target) const;

  std::string base_directory;
  HandleTable<File, kNoFile> descriptors;
  std::vector<HeldDirectory> held;
  // The held directory of each directory part of a name (SplitName) that
  // was locked.
  std::map<std::string, size_t, std::less<>> held_by_name;
  // The directory each directory part of a name led to when it was first
  // looked up; a lock refuses one that leads to another since.
  mutable std::map<std::string, DirectoryId, std::less<>> first_seen;
};

HandleTable<File, kNoFile>& OpenFiles(Host& state) { return state.descriptors; }

// Fills `host` from a DOS name; 0, or 2 for an empty name and 3 when the name
// is too long or a directory on the way is missing. A name in a held
// directory is looked up there, by its last part only.
DosError Host::Resolve(std::string_view name, HostName& host) const {
  SplitName split;
  if (const DosError error = Split(name, split)) return error;
  const auto held_at = held_by_name.find(split.Directory());
  if (held_at != held_by_name.end()) {
    const HeldDirectory& directory = held[held_at->second];
    host.place = {directory.fd, ""};
    host.directory = directory.path;
    host.locked = directory.locked;
  } else {
    if (const DosError error = FindDirectory(split, host.directory)) {
      return error;
    }
    host.place = {AT_FDCWD, host.directory};
  }
  if (split.Last().empty()) {  // a trailing separator names the directory
    host.entry = ".";
    host.exists = true;
    return dos::kOk;
  }
  const Lookup last = LookUp(host.place, split.Last());
  host.entry = last.entry;
  host.exists = last.found;
  host.case_variants = last.case_variants;
  return dos::kOk;
}

DosError Host::FindDirectory(const SplitName& split,
                             std::string& directory) const {
  const std::vector<std::string_view> pieces = SplitPath(split.path);
  directory = split.path.front() == '/' ? "/" : base_directory;
  for (size_t i = 0; i + 1 < pieces.size(); ++i) {
    if (pieces[i].empty()) continue;  // "a\\\\b" is "a\\b", as on the host
    const Lookup step = LookUp({AT_FDCWD, directory}, pieces[i]);
    if (!step.found) return dos::kPathNotFound;
    directory = Join(directory, step.entry);
  }
  struct stat st;
  if (stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return dos::kPathNotFound;
  }
  first_seen.try_emplace(std::string(split.Directory()), IdOf(st));
  return dos::kOk;
}

// A regular file; a symbolic link in the last part of the name stands for
// its target only where `mode` follows links.
DosError Open(Host& state, std::string_view name, OpenMode mode, File& file) {
  const bool writable = OpensForWriting(mode);
  const bool follow_link = FollowsLink(mode);
  HostName host;
  if (const DosError error = state.Resolve(name, host)) return error;
  if (!host.exists) return dos::kFileNotFound;
  const std::string path = host.Path();
  struct stat st;
  // Unless followed, a symbolic link is no file: nothing is opened through
  // one. A link that leads nowhere is a missing file.
  const bool found = follow_link
                         ? fstatat(host.place.fd, path.c_str(), &st, 0) == 0
                         : StatEntry(host.place, host.entry, st);
  if (!found) return DosErrorFromErrno(errno, true);
  if (!S_ISREG(st.st_mode)) return dos::kAccessDenied;
  if (writable && !IsWritable(st)) return dos::kAccessDenied;
  const int fd = OpenRetrying(
      host.place, host.entry,
      (writable ? O_RDWR : O_RDONLY) | (follow_link ? 0 : O_NOFOLLOW));
  if (fd < 0) return DosErrorFromErrno(errno, true);
  // The entry may have been replaced since it was looked at.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return dos::kAccessDenied;
  }
  file = fd;
  return dos::kOk;
}

DosError Create(Host& state, std::string_view name, File& file) {
  HostName host;
  if (const DosError error = state.Resolve(name, host)) return error;
  const std::string path = host.Path();
  struct stat st;
  if (host.exists && StatEntry(host.place, host.entry, st)) {
    if (S_ISDIR(st.st_mode)) return dos::kAccessDenied;
    // DOS cannot replace a read-only file; a symbolic link is only a name
    // and goes without its target being touched.
    if (!S_ISLNK(st.st_mode) && !IsWritable(st)) return dos::kAccessDenied;
    if (unlinkat(host.place.fd, path.c_str(), 0) != 0 && errno != ENOENT) {
      return DosErrorFromErrno(errno, true);
    }
  }
  // Exclusively: an entry that appeared since is never written through. For
  // its owner only, whatever the umask (which only takes bits away), so no
  // one else can open it before TakeOwnerAndMode gives it its final mode.
  const int fd =
      OpenRetrying(host.place, host.entry,
                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, S_IRUSR | S_IWUSR);
  if (fd < 0) return DosErrorFromErrno(errno, true);
  file = fd;
  return dos::kOk;
}

DosError CreateNew(Host& state, std::string_view name, File& file) {
  HostName host;
  if (const DosError error = state.Resolve(name, host)) return error;
  // O_EXCL with O_NOFOLLOW fails on any entry there, a symbolic link too.
  const int fd =
      OpenRetrying(host.place, host.entry,
                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, S_IRUSR | S_IWUSR);
  if (fd < 0) return DosErrorFromErrno(errno, true);
  file = fd;
  return dos::kOk;
}

// The file has been its owner's alone since Create. Its final mode is set in
// one step, so it never allows more than that mode does; once it has that
// mode, a handle that someone opens gives no more access than the finished
// file will.
DosError TakeOwnerAndMode(Host& state, File fd, std::string_view model) {
  HostName host;
  struct stat st;
  if (state.Resolve(model, host) || !host.exists ||
      !StatEntry(host.place, host.entry, st) || !S_ISREG(st.st_mode) ||
      !IsWritable(st)) {
    // Nothing to take after: the mode of a new file.
    if (fchmod(fd, NewFileMode()) != 0) return DosErrorFromErrno(errno, true);
    return dos::kOk;
  }
  // Owner and group first, since a change of owner clears the set-id bits.
  // A user who may not give a file away may still set one of its groups.
  if (fchown(fd, st.st_uid, st.st_gid) != 0) {
    if (errno != EPERM) return DosErrorFromErrno(errno, true);
    if (fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0 && errno != EPERM) {
      return DosErrorFromErrno(errno, true);
    }
  }
  if (fchmod(fd, st.st_mode & 07777) != 0) {
    return DosErrorFromErrno(errno, true);
  }
  return dos::kOk;
}

DosError ReadFully(File fd, std::span<uint8_t> buffer, size_t& moved) {
  moved = 0;
  while (moved < buffer.size()) {
    const ssize_t got = read(fd, buffer.data() + moved, buffer.size() - moved);
    if (got < 0) {
      if (errno == EINTR) continue;
      return DosErrorFromErrno(errno, true);
    }
    if (got == 0) break;
    moved += static_cast<size_t>(got);
  }
  return dos::kOk;
}

DosError Write(File fd, std::span<const uint8_t> data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t put = write(fd, data.data() + done, data.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return DosErrorFromErrno(errno, true);
    }
    if (put == 0) return dos::kDiskFull;
    done += static_cast<size_t>(put);
  }
  return dos::kOk;
}

DosError Seek(File fd, uint32_t position) {
  if (lseek(fd, static_cast<off_t>(position), SEEK_SET) < 0) {
    return DosErrorFromErrno(errno, true);
  }
  return dos::kOk;
}

DosError Size(File fd, uint32_t& size) {
  struct stat st;
  if (fstat(fd, &st) != 0) return DosErrorFromErrno(errno, true);
  // A DOS file size is 32 bits; a larger file has no answer.
  if (st.st_size > std::numeric_limits<uint32_t>::max()) {
    return dos::kGeneralFailure;
  }
  size = static_cast<uint32_t>(st.st_size);
  return dos::kOk;
}

DosError Position(File fd, uint32_t& position) {
  const off_t at = lseek(fd, 0, SEEK_CUR);
  if (at < 0) return DosErrorFromErrno(errno, true);
  if (at > std::numeric_limits<uint32_t>::max()) return dos::kGeneralFailure;
  position = static_cast<uint32_t>(at);
  return dos::kOk;
}

DosError Flush(File fd) {
  if (SyncData(fd) != 0) return DosErrorFromErrno(errno, true);
  return dos::kOk;
}

// On Linux, sync_file_range queues the file's dirty pages for writing and
// returns; a file on which the host cannot do that (EINVAL, ESPIPE) is left
// to the final flush. Other hosts have no such call.
DosError StartWriteback([[maybe_unused]] File fd) {
#ifdef __linux__
  int result;
  do {
    result = sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  } while (result != 0 && errno == EINTR);
  if (result != 0 && errno != EINVAL && errno != ESPIPE) {
    return DosErrorFromErrno(errno, true);
  }
#endif
  return dos::kOk;
}

// An interrupted close has still closed the file; it is never retried.
DosError Close(File fd) {
  if (close(fd) != 0 && errno != EINTR) return DosErrorFromErrno(errno, true);
  return dos::kOk;
}

DosError Probe(Host& state, std::string_view name, EntryKind& kind) {
  kind = EntryKind::kMissing;
  HostName host;
  // A name that cannot be resolved names no file, for every operation.
  if (state.Resolve(name, host) || !host.exists) return dos::kOk;
  struct stat st;
  if (!StatEntry(host.place, host.entry, st)) {
    return errno == ENOENT ? dos::kOk : DosErrorFromErrno(errno, true);
  }
  if (!S_ISREG(st.st_mode)) {
    kind = EntryKind::kNotAFile;
  } else {
    kind = IsWritable(st) ? EntryKind::kWritableFile : EntryKind::kReadOnlyFile;
  }
  return dos::kOk;
}

DosError Delete(Host& state, std::string_view name) {
  HostName host;
  if (const DosError error = state.Resolve(name, host)) return error;
  if (!host.exists) return dos::kFileNotFound;
  struct stat st;
  if (!StatEntry(host.place, host.entry, st)) {
    return DosErrorFromErrno(errno, true);
  }
  if (!S_ISREG(st.st_mode) || !IsWritable(st)) return dos::kAccessDenied;
  if (unlinkat(host.place.fd, host.Path().c_str(), 0) != 0) {
    return DosErrorFromErrno(errno, true);
  }
  return dos::kOk;
}

namespace {

bool SameDirectory(const HostName& a, const HostName& b) {
  struct stat sa, sb;
  return fstatat(a.place.fd, a.place.Path(".").c_str(), &sa, 0) == 0 &&
         fstatat(b.place.fd, b.place.Path(".").c_str(), &sb, 0) == 0 &&
         IdOf(sa) == IdOf(sb);
}

// Renames without ever replacing `to`: atomically where the host supports
// it, else by a new link and the removal of the old one. Where the file
// system has neither (some FUSE file systems), a plain rename onto a name
// found free is the last way, and only in a directory this object holds
// locked: no other run makes a name there meanwhile, and no other program
// is expected to.
DosError RenameWithoutReplace(const HostName& from, const HostName& to) {
  const std::string from_path = from.Path();
  const std::string to_path = to.Path();
#ifdef RENAME_NOREPLACE
  if (renameat2(from.place.fd, from_path.c_str(), to.place.fd, to_path.c_str(),
                RENAME_NOREPLACE) == 0) {
    return dos::kOk;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
    return DosErrorFromErrno(errno, true);
  }
#endif
  if (linkat(from.place.fd, from_path.c_str(), to.place.fd, to_path.c_str(),
             0) == 0) {
    if (unlinkat(from.place.fd, from_path.c_str(), 0) != 0) {
      const int error = errno;
      // Leave the file under its old name only.
      unlinkat(to.place.fd, to_path.c_str(), 0);
      return DosErrorFromErrno(error, true);
    }
    return dos::kOk;
  }
  if (!NoHardLinks(errno) || !from.locked || !to.locked) {
    return DosErrorFromErrno(errno, true);
  }
  struct stat st;
  if (StatEntry(to.place, to.entry, st)) return dos::kAccessDenied;
  if (errno != ENOENT) return DosErrorFromErrno(errno, true);
  if (renameat(from.place.fd, from_path.c_str(), to.place.fd,
               to_path.c_str()) != 0) {
    return DosErrorFromErrno(errno, true);
  }
  return dos::kOk;
}

}  // namespace

DosError Host::ResolvePair(std::string_view from, std::string_view to,
                           HostName& source, HostName& target) const {
  if (const DosError error = Resolve(from, source)) return error;
  if (!source.exists) return dos::kFileNotFound;
  if (const DosError error = Resolve(to, target)) return error;
  struct stat st;
  if (!StatEntry(source.place, source.entry, st) || !S_ISREG(st.st_mode)) {
    return dos::kAccessDenied;
  }
  if (!SameDirectory(source, target)) return dos::kAccessDenied;
  return dos::kOk;
}

DosError Host::ResolveToFreeName(std::string_view from, std::string_view to,
                                 HostName& source, HostName& target) const {
  if (const DosError error = ResolvePair(from, to, source, target)) {
    return error;
  }
  return target.Taken() ? dos::kAccessDenied : dos::kOk;
}

DosError Rename(Host& state, std::string_view from, std::string_view to) {
  HostName source;
  HostName target;
  if (const DosError error =
          state.ResolveToFreeName(from, to, source, target)) {
    return error;
  }
  return RenameWithoutReplace(source, target);
}

DosError Link(Host& state, std::string_view from, std::string_view to) {
  HostName source;
  HostName target;
  if (const DosError error =
          state.ResolveToFreeName(from, to, source, target)) {
    return error;
  }
  if (linkat(source.place.fd, source.Path().c_str(), target.place.fd,
             target.Path().c_str(), 0) != 0) {
    if (NoHardLinks(errno)) return dos::kNotSupported;
    return DosErrorFromErrno(errno, true);
  }
  return dos::kOk;
}

DosError RenameOver(Host& state, std::string_view from, std::string_view to) {
  HostName source;
  HostName target;
  if (const DosError error = state.ResolvePair(from, to, source, target)) {
    return error;
  }
  if (!target.exists) return dos::kFileNotFound;
  struct stat st;
  if (!StatEntry(target.place, target.entry, st)) {
    return DosErrorFromErrno(errno, true);
  }
  if (!S_ISREG(st.st_mode) || !IsWritable(st)) return dos::kAccessDenied;
  if (renameat(source.place.fd, source.Path().c_str(), target.place.fd,
               target.Path().c_str()) != 0) {
    return DosErrorFromErrno(errno, true);
  }
  return dos::kOk;
}

DosError FlushDirectory(Host& state, std::string_view name) {
  HostName host;
  if (const DosError error = state.Resolve(name, host)) return error;
  if (host.place.fd != AT_FDCWD) {  // a held directory
    if (SyncDirectory(host.place.fd) != 0) {
      return DosErrorFromErrno(errno, true);
    }
    return dos::kOk;
  }
  const int fd = OpenRetrying({}, host.directory, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return DosErrorFromErrno(errno, true);
  DosError error = dos::kOk;
  if (SyncDirectory(fd) != 0) error = DosErrorFromErrno(errno, true);
  close(fd);
  return error;
}

// The directory is opened once, locked, and held open to the end; every
// later operation on a name in it goes through that descriptor. A name
// whose directory part was first looked up as another directory finds its
// directory swapped meanwhile, and the lock is refused with 5.
DosError LockDirectory(Host& state, std::string_view name) {
  SplitName split;
  if (const DosError error = Split(name, split)) return error;
  const std::string key(split.Directory());
  if (state.held_by_name.contains(key)) return dos::kOk;
  HostName host;
  if (const DosError error = state.Resolve(name, host)) return error;
  const int fd = OpenRetrying({}, host.directory, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return DosErrorFromErrno(errno, true);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int error = errno;
    close(fd);
    return DosErrorFromErrno(error, true);
  }
  const DirectoryId id = IdOf(st);
  if (state.first_seen.at(key) != id) {
    close(fd);
    return dos::kAccessDenied;
  }
  for (size_t i = 0; i < state.held.size(); ++i) {
    if (state.held[i].id == id) {
      close(fd);  // this object holds it already, under another name
      state.held_by_name.emplace(key, i);
      return dos::kOk;
    }
  }
  int result;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  const int error = result != 0 ? errno : 0;
  // A file system that cannot lock (ENOLCK, or EBADF, EINVAL and EOPNOTSUPP
  // from some network file systems) lets the run go on without the lock;
  // the directory is still held.
  const bool cannot_lock = error == ENOLCK || error == EBADF ||
                           error == EINVAL || error == EOPNOTSUPP;
  if (error != 0 && !cannot_lock) {
    close(fd);
    return DosErrorFromErrno(error, true);
  }
  state.held.push_back({fd, id, host.directory, error == 0});
  state.held_by_name.emplace(key, state.held.size() - 1);
  return dos::kOk;
}

HostEntry Describe(const Host& state, std::string_view name) {
  HostEntry entry;
  using Kind = HostEntry::Kind;
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  entry.path = !path.empty() && path.front() == '/'
                   ? path
                   : Join(state.base_directory, path);
  if (name.size() > dos::kMaxNameLength) {
    entry.kind = Kind::kNameTooLong;
    return entry;
  }
  HostName host;
  if (state.Resolve(name, host)) {
    entry.kind = name.empty() ? Kind::kAbsent : Kind::kNoDirectory;
    return entry;
  }
  entry.path = host.HostPath();
  if (faccessat(host.place.fd, host.place.Path(".").c_str(), W_OK | X_OK,
                AT_EACCESS) != 0) {
    entry.directory_refusal = DosErrorFromErrno(errno, true);
  }
  if (!host.exists) {
    entry.kind = host.case_variants > 1 ? Kind::kCaseAmbiguous : Kind::kAbsent;
    return entry;
  }
  struct stat st;
  if (!StatEntry(host.place, host.entry, st)) {
    entry.kind = Kind::kAbsent;
  } else if (S_ISLNK(st.st_mode)) {
    entry.kind = Kind::kLink;
  } else if (S_ISDIR(st.st_mode)) {
    entry.kind = Kind::kDirectory;
  } else if (!S_ISREG(st.st_mode)) {
    entry.kind = Kind::kOther;
  } else {
    entry.kind =
        (st.st_mode & S_IWUSR) != 0 ? Kind::kFile : Kind::kWriteProtected;
  }
  // Create removes a symbolic link as a name, and any other entry but a
  // directory when it is not read-only.
  entry.replaceable =
      entry.kind != Kind::kAbsent &&
      (S_ISLNK(st.st_mode) || (!S_ISDIR(st.st_mode) && IsWritable(st)));
  return entry;
}

}  // namespace host

HostFileSystem::HostFileSystem(std::string base_directory)
    : host_(std::make_unique<host::Host>(
          base_directory.empty() ? "." : std::move(base_directory))) {
  IgnoreFileSizeSignal();
}

HostFileSystem::~HostFileSystem() = default;

}  // namespace balvore
