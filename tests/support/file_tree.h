// The files of a directory tree with their contents, for comparing what a
// run left on disk with what a test expects, byte for byte.
#pragma once

#include <filesystem>
#include <map>
#include <string>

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

}  // namespace balvore::test
