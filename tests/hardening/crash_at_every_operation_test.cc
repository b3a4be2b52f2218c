// A crash at every file operation of a full run with IMPORTAKA and KEEPAREA:
// the run is stopped dead after call k, for every k, and then
//   (a) CONFIG.DAT and MAREAS.DAT each hold the old or the new file, each
//       .BAK the old file, its earlier content, or nothing, and each .ORG
//       the whole old file or nothing; on POSIX each of them has the owner
//       and mode of the files they replace;
//   (b) a second run to the end leaves exactly the files of one
//       uninterrupted run.
// Once as a crash of the program (everything done so far stays on disk) and
// once as a power cut, each on a file system with hard links and on one
// without, where backups are copies. At a power cut what was not yet made
// durable is lost: a file's data and its owner and mode since its last
// flush, and the changes of directory entries (creates, deletes, renames,
// links) since that directory's last flush, of which a real file system may
// have kept any first few, in the order they were made: every such number
// is tried.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "console/console.h"
#include "driver/run.h"
#include "installation.h"
#include "kept_promise.h"
#include "platform/host_file_system.h"
#include "support/faulty_file_system.h"
#include "support/scratch_dir.h"

namespace balvore {
namespace {

namespace fs = std::filesystem;
using test::FaultyFileSystem;
using test::FileTree;

const std::vector<std::string> kArguments = {"BALVORE.CFG"};

// The directories of the installation.
constexpr const char* kDirectories[] = {"", "CF", "IM", "MA"};

#ifdef _WIN32
// Windows keeps no owner and mode that the program sets.
struct Attributes {};
Attributes AttributesOf(const fs::path&) { return {}; }
void GiveAttributes(const fs::path&, const Attributes&) {}
#else
// A file's owner, group and permission bits.
struct Attributes {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  friend bool operator==(const Attributes&, const Attributes&) = default;
};

Attributes AttributesOf(const fs::path& path) {
  struct stat st = {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return {st.st_uid, st.st_gid, static_cast<mode_t>(st.st_mode & 07777)};
}

void GiveAttributes(const fs::path& path, const Attributes& attributes) {
  // Only the superuser gives files away; others keep their own.
  if (geteuid() == 0) {
    EXPECT_EQ(lchown(path.c_str(), attributes.uid, attributes.gid), 0) << path;
  }
  EXPECT_EQ(chmod(path.c_str(), attributes.mode), 0) << path;
}
#endif

// A crashing file system that also keeps what stable storage holds: each
// file's data, owner and mode as of its last flush (or the start; a file
// made in the run and never flushed is empty, with the owner and mode it was
// created with), each directory's entries as of its last flush (or the
// start), and the entries after each later change, in order. CutPower puts a
// directory tree into the state a power cut may leave.
//
// Files are told apart by an identity of their own, not by their inode
// number, which the host may give again to a new file once one is deleted.
class PowerCutFileSystem : public FaultyFileSystem {
 public:
  PowerCutFileSystem(FileSystem& inner, fs::path root, int crash_after)
      : FaultyFileSystem(inner, Crash{crash_after}), root_(std::move(root)) {
    for (const char* directory : kDirectories) {
      durable_entries_[directory] = Entries(directory);
    }
  }

  DosError Create(std::string_view name, FileHandle& file) override {
    const DosError error = FaultyFileSystem::Create(name, file);
    if (!error) {
      const fs::path path = HostPath(name);
      const int id = next_id_++;
      id_of_[InodeOf(path)] = id;
      durable_[id] = {{}, AttributesOf(path)};
      created_[HandleValue(file)] = {id, path};
      Changed(name);
    }
    return error;
  }

  DosError Flush(FileHandle file) override {
    const DosError error = FaultyFileSystem::Flush(file);
    const auto created = created_.find(HandleValue(file));
    if (!error && created != created_.end()) {
      const fs::path& path = created->second.second;
      durable_[created->second.first] = {test::ReadFileBytes(path),
                                         AttributesOf(path)};
    }
    return error;
  }

  DosError Delete(std::string_view name) override {
    return Changed(name, FaultyFileSystem::Delete(name));
  }
  DosError Rename(std::string_view from, std::string_view to) override {
    return Changed(to, FaultyFileSystem::Rename(from, to));
  }
  DosError Link(std::string_view from, std::string_view to) override {
    return Changed(to, FaultyFileSystem::Link(from, to));
  }
  DosError RenameOver(std::string_view from, std::string_view to) override {
    return Changed(to, FaultyFileSystem::RenameOver(from, to));
  }

  DosError FlushDirectory(std::string_view name) override {
    const DosError error = FaultyFileSystem::FlushDirectory(name);
    if (!error) {
      const std::string directory = DirectoryOf(name);
      durable_entries_[directory] = Entries(directory);
      std::erase_if(changes_, [&](const Change& change) {
        return change.directory == directory;
      });
    }
    return error;
  }

  // The changes of directory entries made since their directory's flush.
  size_t Unflushed() const { return changes_.size(); }

  // Writes into the directories below `target` what stable storage holds
  // after a power cut that kept the first `kept` unflushed changes of
  // directory entries; names of one file become hard links again.
  void CutPower(const fs::path& target, size_t kept) const {
    std::map<std::string, const DirectoryEntries*> state;
    for (const auto& [directory, entries] : durable_entries_) {
      state[directory] = &entries;
    }
    for (size_t i = 0; i < kept; ++i) {
      state[changes_[i].directory] = &changes_[i].entries;
    }
    for (const auto& [directory, entries] : state) {
      const fs::path path = target / directory;
      for (const auto& entry : fs::directory_iterator(path)) {
        if (!entry.is_directory()) fs::remove(entry.path());
      }
      std::map<int, fs::path> written;
      for (const auto& [name, id] : *entries) {
        const fs::path file = path / name;
        if (const auto first = written.find(id); first != written.end()) {
          fs::create_hard_link(first->second, file);
          continue;
        }
        const Durable& durable = durable_.at(id);
        test::WriteFileBytes(file, durable.data);
        GiveAttributes(file, durable.attributes);
        written[id] = file;
      }
    }
  }

 private:
  // A directory's entries: name -> file identity.
  using DirectoryEntries = std::map<std::string, int>;
  // A change of a directory's entries, with the entries it left.
  struct Change {
    std::string directory;
    DirectoryEntries entries;
  };
  struct Durable {
    test::Bytes data;
    Attributes attributes;
  };

  // The directory of a DOS name, relative to the root ("" for the top).
  static std::string DirectoryOf(std::string_view dos_name) {
    const size_t last = dos_name.rfind('\\');
    return std::string(last == std::string_view::npos
                           ? std::string_view()
                           : dos_name.substr(0, last));
  }

  fs::path HostPath(std::string_view dos_name) const {
    std::string relative(dos_name);
    for (char& c : relative) {
      if (c == '\\') c = '/';
    }
    return root_ / relative;
  }

  void Changed(std::string_view name) {
    const std::string directory = DirectoryOf(name);
    changes_.push_back({directory, Entries(directory)});
  }
  DosError Changed(std::string_view name, DosError error) {
    if (!error) Changed(name);
    return error;
  }

  // A file's identity: its inode, on Windows its file index (MinGW's stat
  // leaves st_ino 0).
  static uint64_t InodeOf(const fs::path& path) {
#ifdef _WIN32
    HANDLE file = CreateFileW(
        path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    BY_HANDLE_FILE_INFORMATION info = {};
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
    if (file != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(GetFileInformationByHandle(file, &info)) << path;
      CloseHandle(file);
    }
    return uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
#else
    struct stat st = {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_ino;
#endif
  }

  // The entries of `directory` now; a file first seen here is durable with
  // its present data, owner and mode (at the start: the installation).
  DirectoryEntries Entries(const std::string& directory) {
    DirectoryEntries entries;
    for (const auto& entry : fs::directory_iterator(root_ / directory)) {
      if (entry.is_symlink() || !entry.is_regular_file()) continue;
      const uint64_t inode = InodeOf(entry.path());
      auto [known, added] = id_of_.try_emplace(inode, next_id_);
      if (added) {
        ++next_id_;
        durable_[known->second] = {test::ReadFileBytes(entry.path()),
                                   AttributesOf(entry.path())};
      }
      entries[entry.path().filename().string()] = known->second;
    }
    return entries;
  }

  fs::path root_;
  int next_id_ = 1;
  std::map<uint64_t, int> id_of_;  // the files now on disk
  std::map<int, Durable> durable_;
  std::map<std::string, DirectoryEntries> durable_entries_;  // by directory
  std::vector<Change> changes_;                              // not yet flushed
  std::map<uint64_t, std::pair<int, fs::path>> created_;     // by handle
};

// The host's file system as one without hard links (vfat) would be.
class HostWithoutHardLinks : public HostFileSystem {
 public:
  using HostFileSystem::HostFileSystem;
  DosError Link(std::string_view, std::string_view) override {
    return dos::kNotSupported;
  }
};

#ifdef _WIN32
void GiveConcordAttributes(const fs::path&) {}
std::vector<std::string> WrongAttributes(const fs::path&) { return {}; }
#else
// The owner and mode of the installation's CONCORD files, which the new
// files and the copied backups must take: a mode a new file never has, and
// where the test may give files away (as root) an owner and group of their
// own.
constexpr mode_t kConcordMode = 0640;

void GiveConcordAttributes(const fs::path& root) {
  const bool as_root = geteuid() == 0;
  for (const char* directory : {"CF", "MA"}) {
    for (const auto& entry : fs::directory_iterator(root / directory)) {
      GiveAttributes(entry.path(), {as_root ? 1234 : geteuid(),
                                    as_root ? 2345 : getegid(), kConcordMode});
    }
  }
}

// Each data file and backup below `root` whose owner or mode is not the
// CONCORD files'.
std::vector<std::string> WrongAttributes(const fs::path& root) {
  std::vector<std::string> wrong;
  for (const char* name :
       {test::kConfigDat, test::kConfigBak, test::kConfigOrg, test::kMareasDat,
        test::kMareasBak, test::kMareasOrg}) {
    if (!fs::exists(fs::symlink_status(root / name))) continue;
    const Attributes attributes = AttributesOf(root / name);
    const bool owner_kept =
        geteuid() != 0 || (attributes.uid == 1234 && attributes.gid == 2345);
    if (attributes.mode != kConcordMode || !owner_kept) {
      char text[64];
      std::snprintf(text, sizeof text, " has owner %u:%u and mode %04o",
                    static_cast<unsigned>(attributes.uid),
                    static_cast<unsigned>(attributes.gid),
                    static_cast<unsigned>(attributes.mode));
      wrong.push_back(name + std::string(text));
    }
  }
  return wrong;
}
#endif

// What a rerun starts from: every file below `root` with its bytes and, on
// POSIX, its owner and mode.
FileTree StateOf(const fs::path& root) {
  FileTree state = test::ReadTree(root);
#ifndef _WIN32
  for (const auto& [name, bytes] : FileTree(state)) {
    const Attributes a = AttributesOf(root / name);
    const std::string text = std::to_string(a.uid) + ":" +
                             std::to_string(a.gid) + " " +
                             std::to_string(a.mode);
    state[name + " owner and mode"] = test::Bytes(text.begin(), text.end());
  }
#endif
  return state;
}

struct Stop {
  const char* name;
  bool power_cut;
  bool hard_links;
};

void PrintTo(const Stop& stop, std::ostream* out) { *out << stop.name; }

class CrashAtEveryOperationTest : public ::testing::TestWithParam<Stop> {
 protected:
  std::unique_ptr<HostFileSystem> Host(const test::ScratchDir& dir) const {
    if (GetParam().hard_links) {
      return std::make_unique<HostFileSystem>(dir.path().string());
    }
    return std::make_unique<HostWithoutHardLinks>(dir.path().string());
  }

  // Puts the installation into `dir`.
  void Prepare(const test::ScratchDir& dir) const {
    installation_.WriteTo(dir);
    GiveConcordAttributes(dir.path());
  }

  // The files a stopped run left in `dir` keep the promise, and a rerun to
  // the end leaves the files of one uninterrupted run.
  void ExpectKeptAndFinished(const test::ScratchDir& dir) const {
    EXPECT_EQ(test::BrokenPromises(test::ReadTree(dir.path()), installation_,
                                   finished_),
              std::vector<std::string>{});
    EXPECT_EQ(WrongAttributes(dir.path()), std::vector<std::string>{});

    const std::unique_ptr<HostFileSystem> host = Host(dir);
    Console console;
    EXPECT_EQ(balvore::Run(kArguments, console, *host), 0);
    EXPECT_EQ(test::Differences(finished_, test::ReadTree(dir.path())),
              std::vector<std::string>{});
    EXPECT_EQ(WrongAttributes(dir.path()), std::vector<std::string>{});
  }

  const test::Installation installation_ = test::MakeInstallation(4);
  FileTree finished_;
};

TEST_P(CrashAtEveryOperationTest, NothingIsLostAndARerunFinishesTheJob) {
  const Stop& stop = GetParam();
  std::vector<std::string> calls;
  // The power cuts between two flushes leave the same files whatever call
  // the run stopped at; each is checked once.
  std::set<FileTree> cut_states;
  {
    test::ScratchDir dir;
    Prepare(dir);
    const std::unique_ptr<HostFileSystem> host = Host(dir);
    FaultyFileSystem counting(*host, 0, dos::kOk);
    Console console;
    ASSERT_EQ(balvore::Run(kArguments, console, counting), 0);
    calls = counting.log();
    finished_ = test::ReadTree(dir.path());
    ASSERT_EQ(finished_.at(test::kConfigBak),
              installation_.File(test::kConfigDat));
    ASSERT_EQ(finished_.at(test::kMareasBak),
              installation_.File(test::kMareasDat));
    ASSERT_EQ(finished_.at(test::kConfigOrg),
              installation_.File(test::kConfigDat));
    ASSERT_EQ(finished_.at(test::kMareasOrg),
              installation_.File(test::kMareasDat));
    ASSERT_EQ(WrongAttributes(dir.path()), std::vector<std::string>{});
  }
  for (size_t k = 0; k < calls.size(); ++k) {
    SCOPED_TRACE("stopped after call " + std::to_string(k) +
                 (k == 0 ? std::string() : " (" + calls[k - 1] + ")"));
    test::ScratchDir dir;
    Prepare(dir);
    std::unique_ptr<HostFileSystem> host = Host(dir);
    PowerCutFileSystem stopping(*host, dir.path(), static_cast<int>(k));
    Console console;
    EXPECT_THROW(static_cast<void>(balvore::Run(kArguments, console, stopping)),
                 FaultyFileSystem::Crashed);
    // The stopped program's files are closed before the power goes, as
    // they are when a machine stops: Windows keeps the name of a deleted
    // file that is still open. CutPower needs only its own records.
    host.reset();
    if (!stop.power_cut) {
      ExpectKeptAndFinished(dir);
      continue;
    }
    const size_t unflushed = stopping.Unflushed();
    for (size_t kept = 0; kept <= unflushed; ++kept) {
      SCOPED_TRACE("power cut keeping " + std::to_string(kept) + " of " +
                   std::to_string(unflushed) + " unflushed directory changes");
      test::ScratchDir cut;
      Prepare(cut);
      stopping.CutPower(cut.path(), kept);
      if (cut_states.insert(StateOf(cut.path())).second) {
        ExpectKeptAndFinished(cut);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stops, CrashAtEveryOperationTest,
    ::testing::Values(Stop{"Crash", false, true}, Stop{"PowerCut", true, true},
                      Stop{"CrashWithoutHardLinks", false, false},
                      Stop{"PowerCutWithoutHardLinks", true, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace balvore
