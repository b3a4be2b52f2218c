/*
 * Reads a directory into a map of paths and bytes, and reports how two such maps differ as text.
 * TreeDifferences walks both maps by name and leaves the comparison of one file to FileDifference;
 * equal files add nothing, so an empty result means equal trees.
 */
#include "support/file_tree.h"

#include <algorithm>

namespace balvore::test {

namespace fs = std::filesystem;

FileTree ReadFileTree(const fs::path& root) {
  FileTree tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Directories get no entry of their own, so an empty one does not show in a comparison.
    if (!entry.is_regular_file()) continue;
    // generic_string writes '/' on Windows as well, so the keys match the paths that tests spell
    // out.
    tree[fs::relative(entry.path(), root).generic_string()] =
        ReadFileBytes(entry.path());
  }
  return tree;
}

namespace {

std::string FileDifference(const std::string& name, const Bytes& expected,
                           const Bytes& actual) {
  if (expected == actual) return {};
  // Passing both ends makes the search stop at the end of the shorter file. With "abc" expected
  // and "ab" found, the offset is 2, the length of the common part.
  const auto mismatch = std::mismatch(expected.begin(), expected.end(),
                                      actual.begin(), actual.end());
  return name + ": " + std::to_string(actual.size()) + " bytes, expected " +
         std::to_string(expected.size()) + "; first difference at offset " +
         std::to_string(mismatch.first - expected.begin()) + "\n";
}

}  // namespace

std::string TreeDifferences(const FileTree& expected, const FileTree& actual) {
  std::string differences;
  for (const auto& [name, bytes] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end()) {
      differences += name + ": missing\n";
    } else {
      differences += FileDifference(name, bytes, found->second);
    }
  }
  // The first pass sees only expected names, so extra files need this second one. Their lines come
  // after all the others.
  for (const auto& [name, bytes] : actual) {
    if (!expected.contains(name)) differences += name + ": unexpected\n";
  }
  return differences;
}

}  // namespace balvore::test
