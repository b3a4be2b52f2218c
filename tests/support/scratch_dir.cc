/*
 * Gives a test a fresh directory under the system's temporary directory and removes it with all
 * its contents when the object goes. The methods join a relative name to that path and work on the
 * real files; reading and writing go through the free functions at the end, which also serve paths
 * elsewhere. Apart from the destructor and MakeSparseFile, failures are reported by exceptions.
 */
#include "scratch_dir.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <random>

#include <windows.h>
#else
#include <stdlib.h>
#endif

namespace balvore::test {

namespace fs = std::filesystem;

#ifdef _WIN32
// Windows has no mkdtemp: a random name, made with create_directory, which
// fails rather than reuse a directory that is already there.
ScratchDir::ScratchDir() {
  // One generator for the whole process, seeded once, so that successive directories get different
  // names.
  static std::mt19937_64 random{std::random_device{}()};
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    // The mask keeps 32 bits, at most 8 digits: with the prefix and the closing zero that is 17
    // characters of the 32.
    std::snprintf(name, sizeof name, "balvore-%08llx",
                  static_cast<unsigned long long>(random() & 0xffffffffu));
    std::error_code error;
    // The result is false when the directory already exists, and the loop then tries another name.
    if (fs::create_directory(base / name, error)) {
      path_ = base / name;
      return;
    }
  }
  throw std::runtime_error("cannot make a scratch directory");
}
#else
ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "balvore-XXXXXX").string();
  // mkdtemp replaces the X's in the string it is given, so the string must be writable and
  // afterwards holds the path made.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a scratch directory");
  }
  path_ = pattern;
}
#endif

// A destructor must not throw, so errors go into a code that nobody reads; what cannot be deleted
// stays behind.
ScratchDir::~ScratchDir() {
  std::error_code ignored;
#ifdef _WIN32
  // Windows deletes no read-only file; every file is made writable first.
  for (fs::recursive_directory_iterator it(path_, ignored), end; it != end;
       it.increment(ignored)) {
    fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add,
                    ignored);
  }
#endif
  fs::remove_all(path_, ignored);
}

void ScratchDir::Write(std::string_view relative, const Bytes& bytes) const {
  const fs::path target = path_ / relative;
  fs::create_directories(target.parent_path());
  WriteFileBytes(target, bytes);
}

void ScratchDir::Write(std::string_view relative, std::string_view text) const {
  Write(relative, Bytes(text.begin(), text.end()));
}

void ScratchDir::MakeDirectory(std::string_view relative) const {
  fs::create_directories(path_ / relative);
}

// Takes the write right from owner, group and others, and leaves the other permissions as they
// are.
void ScratchDir::MakeReadOnly(std::string_view relative) const {
  fs::permissions(
      path_ / relative,
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
      fs::perm_options::remove);
}

bool ScratchDir::Exists(std::string_view relative) const {
  return fs::exists(path_ / relative);
}

Bytes ScratchDir::Read(std::string_view relative) const {
  return ReadFileBytes(path_ / relative);
}

std::vector<std::string> ScratchDir::List(std::string_view relative) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_ / relative)) {
    names.push_back(entry.path().filename().string());
  }
  // A directory iterator promises no order, so the names are sorted to compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

Bytes ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // This iterator takes the raw characters and skips no white space. An empty file gives an empty
  // vector.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Sets the size without writing the contents, so tests can have very large files cheaply. An
// existing file keeps its bytes up to the new size.
void MakeSparseFile(const fs::path& path, uint64_t size,
                    std::error_code& error) {
  // The Windows branch sets the code only on failure, so an old error must not remain in it.
  error.clear();
#ifdef _WIN32
  HANDLE file =
      CreateFileW(path.c_str(), GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error.assign(static_cast<int>(GetLastError()), std::system_category());
    return;
  }
  DWORD returned = 0;
  // Where the file system has no sparse files, the end still moves.
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned,
                  nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  // SetEndOfFile cuts or extends the file at the current pointer, so the pointer has to be moved
  // first.
  if (!SetFilePointerEx(file, end, nullptr, FILE_BEGIN) ||
      !SetEndOfFile(file)) {
    error.assign(static_cast<int>(GetLastError()), std::system_category());
  }
  CloseHandle(file);
#else
  // resize_file needs an existing file, so a missing one is first made empty; the temporary stream
  // closes it before the resize.
  if (!fs::exists(path, error) && !error) std::ofstream(path, std::ios::binary);
  if (!error) fs::resize_file(path, size, error);
#endif
}

}  // namespace balvore::test
