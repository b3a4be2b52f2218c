/*
 * Reads a directory into a map from relative name to bytes and judges such snapshots. One check
 * compares two trees name by name; the other holds the tree of a stopped run against the
 * installation it began with and the result of an uninterrupted run. Both return a list of
 * readable problems, empty when all is well.
 */
#include "kept_promise.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace balvore::test {
namespace {

namespace fs = std::filesystem;

// An absent file gives nullopt and so stays distinct from a file that is there but empty.
std::optional<Bytes> Find(const FileTree& tree, const std::string& name) {
  const auto found = tree.find(name);
  if (found == tree.end()) return std::nullopt;
  return found->second;
}

}  // namespace

// The keys use forward slashes on every host, so they match constants such as kConfigDat.
FileTree ReadTree(const fs::path& root) {
  FileTree tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // is_regular_file follows a link to its target, so links have to be ruled out by their own
    // test.
    if (!entry.is_symlink() && entry.is_regular_file()) {
      tree[fs::relative(entry.path(), root).generic_string()] =
          ReadFileBytes(entry.path());
    }
  }
  return tree;
}

// The first pass finds missing and changed files, the second those only `actual` has; a name is
// reported at most once.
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

// Problems pile up rather than ending the check: a cut-short backup beside a new data file is
// reported twice, as not the old file and as neither permitted content.
std::vector<std::string> BrokenPromises(const FileTree& tree,
                                        const Installation& old,
                                        const FileTree& finished) {
  std::vector<std::string> problems;
  struct Target {
    const char* data;
    const char* backup;
    const char* original;
  };
  for (const auto& [data_name, backup_name, original_name] :
       {Target{kConfigDat, kConfigBak, kConfigOrg},
        Target{kMareasDat, kMareasBak, kMareasOrg}}) {
    const std::optional<Bytes> old_data = Find(old.written(), data_name);
    const std::optional<Bytes> old_backup = Find(old.written(), backup_name);
    const std::optional<Bytes> old_original =
        Find(old.written(), original_name);
    const std::optional<Bytes> data = Find(tree, data_name);
    const std::optional<Bytes> backup = Find(tree, backup_name);
    const std::optional<Bytes> original = Find(tree, original_name);
    // `finished` must hold both data files, since at() throws for a name that is not there.
    const Bytes& new_data = finished.at(data_name);
    const std::string name = data_name;
    if (!old_data) {
      // Nothing to replace: the new file appears whole, the backup and the
      // .ORG stay.
      if (data && *data != new_data) {
        problems.push_back(name + " is not the whole new file");
      }
      // Two absent files compare equal, so a backup that newly appears counts as changed too.
      if (backup != old_backup) {
        problems.push_back(std::string(backup_name) + " changed");
      }
      if (original != old_original) {
        problems.push_back(std::string(original_name) + " changed");
      }
      continue;
    }
    // A .ORG is never replaced; a new one is the whole old file, there
    // before the old file's name moves on.
    if (old_original) {
      if (original != old_original) {
        problems.push_back(std::string(original_name) + " changed");
      }
    } else if (original && original != old_data) {
      problems.push_back(std::string(original_name) +
                         " is not the whole old file");
    } else if (!original && data == new_data && new_data != *old_data &&
               finished.contains(original_name)) {
      // Asked for only where old and new bytes differ; if they were equal, the data file could not
      // show whether it had been replaced.
      problems.push_back(name + " is new, but there is no " + original_name);
    }
    // A missing data file is a problem even when its backup holds the old bytes.
    if (!data) {
      problems.push_back(name + " is missing");
    } else if (*data != *old_data && *data != new_data) {
      problems.push_back(name + " is neither the old nor the new file");
    } else if (*data == new_data && backup != old_data) {
      problems.push_back(name + " is new, but its backup is not the old one");
    }
    // An absent backup passes here; beside a new data file the check above has already reported
    // it.
    if (backup && backup != old_data && backup != old_backup) {
      problems.push_back(std::string(backup_name) +
                         " is neither the old file nor the earlier backup");
    }
  }
  return problems;
}

}  // namespace balvore::test
