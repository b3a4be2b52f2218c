// ScratchDir: a fresh directory for one test, removed afterwards, with small
// helpers to put files into it and read them back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace balvore::test {

using Bytes = std::vector<uint8_t>;

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view relative) const {
    return path_ / relative;
  }

  // Writes a file below the directory, making its parent directories.
  void Write(std::string_view relative, const Bytes& bytes) const;
  void Write(std::string_view relative, std::string_view text) const;
  // Creates a directory below this one (and its parents).
  void MakeDirectory(std::string_view relative) const;
  // Clears the owner-write bit, so the file counts as read-only.
  void MakeReadOnly(std::string_view relative) const;

  bool Exists(std::string_view relative) const;
  Bytes Read(std::string_view relative) const;
  // The names of the entries of a directory below this one, sorted.
  std::vector<std::string> List(std::string_view relative = "") const;

 private:
  std::filesystem::path path_;
};

// Makes the file at `path` (made if missing) `size` bytes long, without
// writing the bytes: a sparse file, which takes no room on a file system
// that has them. On Windows by moving the end of the file, since the C
// library's resize writes every zero. `error` tells a host that cannot.
void MakeSparseFile(const std::filesystem::path& path, uint64_t size,
                    std::error_code& error);

Bytes ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace balvore::test
