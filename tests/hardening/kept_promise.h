// The promise of the replacement stage, checked on the files of a test
// installation: whenever a run stops, CONFIG.DAT and MAREAS.DAT each hold
// the old or the new file, each .BAK holds the old file, its earlier
// content, or nothing, and each .ORG, once there, the whole file from before
// the first replacement.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "installation.h"
#include "support/file_tree.h"
#include "support/scratch_dir.h"

namespace balvore::test {

inline constexpr char kConfigDat[] = "CF/CONFIG.DAT";
inline constexpr char kConfigBak[] = "CF/CONFIG.BAK";
inline constexpr char kConfigOrg[] = "CF/CONFIG.ORG";
inline constexpr char kMareasDat[] = "MA/MAREAS.DAT";
inline constexpr char kMareasBak[] = "MA/MAREAS.BAK";
inline constexpr char kMareasOrg[] = "MA/MAREAS.ORG";

// Every regular file below `root`; unlike ReadFileTree, symbolic links are
// not followed, so a planted link is no file of the tree.
FileTree ReadTree(const std::filesystem::path& root);

// The names of the files that are missing, extra or different in `actual`.
std::vector<std::string> Differences(const FileTree& expected,
                                     const FileTree& actual);

// Every way `tree`, left by a run that stopped, breaks the promise, given
// the installation `old` it started from and the files `finished` of one
// uninterrupted run: a data file missing or neither old nor new, a new data
// file whose backup is not the old one, or a backup that is neither the old
// file nor the earlier backup (a backup copy cut short is neither), a .ORG
// that `old` had and that changed, or one that `old` had not and that is
// not the whole old file, or is missing beside a new data file where the
// uninterrupted run made one. Where `old` has no such data file, the data
// file must be absent or the whole new file, and its backup and .ORG
// unchanged.
std::vector<std::string> BrokenPromises(const FileTree& tree,
                                        const Installation& old,
                                        const FileTree& finished);

}  // namespace balvore::test
