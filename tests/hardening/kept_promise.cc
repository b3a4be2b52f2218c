#include "kept_promise.h"

#include <algorithm>
#include <optional>

namespace balvore::test {
namespace {

namespace fs = std::filesystem;

std::optional<Bytes> Find(const FileTree& tree, const std::string& name) {
  const auto found = tree.find(name);
  if (found == tree.end()) return std::nullopt;
  return found->second;
}

bool IsPrefix(const Bytes& part, const Bytes& whole) {
  return part.size() <= whole.size() &&
         std::equal(part.begin(), part.end(), whole.begin());
}

}  // namespace

FileTree ReadTree(const fs::path& root) {
  FileTree tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_symlink() && entry.is_regular_file()) {
      tree[fs::relative(entry.path(), root).generic_string()] =
          ReadFileBytes(entry.path());
    }
  }
  return tree;
}

std::vector<std::string> Differences(const FileTree& expected,
                                     const FileTree& actual) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : expected) {
    const auto found = actual.find(name);
    if (found == actual.end()) {
      names.push_back(name + " missing");
    } else if (found->second != bytes) {
      names.push_back(name + " differs");
    }
  }
  for (const auto& [name, bytes] : actual) {
    if (!expected.contains(name)) names.push_back(name + " unexpected");
  }
  return names;
}

std::vector<std::string> BrokenPromises(const FileTree& tree,
                                        const Installation& old,
                                        const FileTree& finished,
                                        bool copies_backups) {
  std::vector<std::string> problems;
  struct Pair {
    const char* data;
    const char* backup;
    const Bytes& old_data;
    const Bytes& old_backup;
  };
  for (const Pair& pair :
       {Pair{kConfigDat, kConfigBak, old.File(kConfigDat),
             old.File(kConfigBak)},
        Pair{kMareasDat, kMareasBak, old.File(kMareasDat),
             old.File(kMareasBak)}}) {
    const std::optional<Bytes> data = Find(tree, pair.data);
    const std::optional<Bytes> backup = Find(tree, pair.backup);
    const Bytes& new_data = finished.at(pair.data);
    const std::string name = pair.data;
    if (!data) {
      problems.push_back(name + " is missing");
    } else if (*data != pair.old_data && *data != new_data) {
      problems.push_back(name + " is neither the old nor the new file");
    } else if (*data == new_data && backup != pair.old_data) {
      problems.push_back(name + " is new, but its backup is not the old one");
    }
    const bool partial_copy = copies_backups && backup &&
                              data == pair.old_data &&
                              IsPrefix(*backup, pair.old_data);
    if (backup && *backup != pair.old_data && *backup != pair.old_backup &&
        !partial_copy) {
      problems.push_back(std::string(pair.backup) +
                         " is neither the old file nor the earlier backup");
    }
  }
  return problems;
}

}  // namespace balvore::test
