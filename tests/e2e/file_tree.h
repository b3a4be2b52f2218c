// The files of a directory tree with their contents, for comparing what a
// run left on disk with what a test expects, byte for byte.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "support/scratch_dir.h"

namespace balvore::test {

// Relative path with '/' between the components -> the file's bytes.
using FileTree = std::map<std::string, Bytes>;

// Every regular file below `root`, at any depth.
FileTree ReadFileTree(const std::filesystem::path& root);

// Empty when the trees are equal; otherwise one line per difference: a
// missing or an unexpected file, or a file whose size or bytes differ (with
// the first offset that differs).
std::string TreeDifferences(const FileTree& expected, const FileTree& actual);

// A scratch directory that remembers the files a test put into it, so the
// expected tree after a run is "what was written, with these changes".
class Installation {
 public:
  void Write(std::string_view relative, const Bytes& bytes);
  void Write(std::string_view relative, std::string_view text);
  void Remove(std::string_view relative);

  const FileTree& written() const { return written_; }
  const ScratchDir& dir() const { return dir_; }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  ScratchDir dir_;
  FileTree written_;
};

}  // namespace balvore::test
