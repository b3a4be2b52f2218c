// A crash at every file operation of a full run with IMPORTAKA and KEEPAREA:
// the run is stopped dead after call k, for every k, and then
//   (a) CONFIG.DAT and MAREAS.DAT each hold the old or the new file, and
//       each .BAK the old file, its earlier content, or nothing;
//   (b) a second run to the end leaves exactly the files of one
//       uninterrupted run.
// Once as a crash of the program (everything done so far stays on disk) and
// once as a power cut (what was not yet flushed is lost), each on a file
// system with hard links and on one without, where backups are copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "console/console.h"
#include "driver/run.h"
#include "installation.h"
#include "kept_promise.h"
#include "platform/faulty_file_system.h"
#include "platform/host_file_system.h"
#include "support/scratch_dir.h"

namespace balvore {
namespace {

namespace fs = std::filesystem;
using test::FileTree;

const std::vector<std::string> kArguments = {"BALVORE.CFG"};

// A crashing file system that also keeps what stable storage holds: each
// directory's entries as of its last flush (or the start), and each file's
// data as of its last flush (or the start; a file made in the run and never
// flushed is empty). CutPower puts the directories back into that state.
//
// Files are told apart by an identity of their own, not by their inode
// number, which the host may give again to a new file once one is deleted.
class PowerCutFileSystem : public FaultyFileSystem {
 public:
  PowerCutFileSystem(FileSystem& inner, fs::path root, int crash_after)
      : FaultyFileSystem(inner, Crash{crash_after}), root_(std::move(root)) {
    for (const char* directory : {"", "CF", "IM", "MA"}) {
      Snapshot(root_ / directory);
    }
  }

  DosError Create(std::string_view name, FileHandle& file) override {
    const DosError error = FaultyFileSystem::Create(name, file);
    if (!error) {
      const fs::path path = HostPath(name);
      const int id = next_id_++;
      id_of_[InodeOf(path)] = id;
      durable_[id] = {};
      created_[HandleValue(file)] = {id, path};
    }
    return error;
  }

  DosError Flush(FileHandle file) override {
    const DosError error = FaultyFileSystem::Flush(file);
    const auto created = created_.find(HandleValue(file));
    if (!error && created != created_.end()) {
      durable_[created->second.first] =
          test::ReadFileBytes(created->second.second);
    }
    return error;
  }

  DosError FlushDirectory(std::string_view name) override {
    const DosError error = FaultyFileSystem::FlushDirectory(name);
    if (!error) Snapshot(HostPath(name).parent_path());
    return error;
  }

  // Every directory as stable storage holds it; names of one file become
  // hard links again.
  void CutPower() const {
    for (const auto& [directory, entries] : entries_) {
      for (const auto& entry : fs::directory_iterator(directory)) {
        if (!entry.is_directory()) fs::remove(entry.path());
      }
      std::map<int, fs::path> written;
      for (const auto& [name, id] : entries) {
        const fs::path path = directory / name;
        if (const auto first = written.find(id); first != written.end()) {
          fs::create_hard_link(first->second, path);
          continue;
        }
        const auto data = durable_.find(id);
        test::WriteFileBytes(path,
                             data == durable_.end() ? test::Bytes{} : data->second);
        written[id] = path;
      }
    }
  }

 private:
  fs::path HostPath(std::string_view dos_name) const {
    std::string relative(dos_name);
    for (char& c : relative) {
      if (c == '\\') c = '/';
    }
    return root_ / relative;
  }

  // A file's identity: its inode, on Windows its file index (MinGW's stat
  // leaves st_ino 0).
  static uint64_t InodeOf(const fs::path& path) {
#ifdef _WIN32
    HANDLE file = CreateFileW(path.c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                              nullptr);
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

  // The entries of `directory` become durable; a file first seen here is
  // durable with its present data (at the start: the installation).
  void Snapshot(const fs::path& directory) {
    std::map<std::string, int>& entries = entries_[directory];
    entries.clear();
    for (const auto& entry : fs::directory_iterator(directory)) {
      if (entry.is_symlink() || !entry.is_regular_file()) continue;
      const uint64_t inode = InodeOf(entry.path());
      auto [known, added] = id_of_.try_emplace(inode, next_id_);
      if (added) {
        ++next_id_;
        durable_[known->second] = test::ReadFileBytes(entry.path());
      }
      entries[entry.path().filename().string()] = known->second;
    }
  }

  fs::path root_;
  int next_id_ = 1;
  std::map<uint64_t, int> id_of_;     // the files now on disk
  std::map<int, test::Bytes> durable_;
  std::map<fs::path, std::map<std::string, int>> entries_;  // durable
  std::map<uint64_t, std::pair<int, fs::path>> created_;    // by handle
};

// The host's file system as one without hard links (vfat) would be.
class HostWithoutHardLinks : public HostFileSystem {
 public:
  using HostFileSystem::HostFileSystem;
  DosError Link(std::string_view, std::string_view) override {
    return dos::kNotSupported;
  }
};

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
};

TEST_P(CrashAtEveryOperationTest, NothingIsLostAndARerunFinishesTheJob) {
  const Stop& stop = GetParam();
  const test::Installation installation = test::MakeInstallation(4);
  FileTree finished;
  std::vector<std::string> calls;
  {
    test::ScratchDir dir;
    installation.WriteTo(dir);
    const std::unique_ptr<HostFileSystem> host = Host(dir);
    FaultyFileSystem counting(*host, 0, dos::kOk);
    Console console;
    ASSERT_EQ(balvore::Run(kArguments, console, counting), 0);
    calls = counting.log();
    finished = test::ReadTree(dir.path());
    ASSERT_EQ(finished.at(test::kConfigBak),
              installation.File(test::kConfigDat));
    ASSERT_EQ(finished.at(test::kMareasBak),
              installation.File(test::kMareasDat));
  }
  for (size_t k = 0; k < calls.size(); ++k) {
    SCOPED_TRACE("stopped after call " + std::to_string(k) +
                 (k == 0 ? std::string() : " (" + calls[k - 1] + ")"));
    test::ScratchDir dir;
    installation.WriteTo(dir);
    {
      std::unique_ptr<HostFileSystem> host = Host(dir);
      PowerCutFileSystem stopping(*host, dir.path(), static_cast<int>(k));
      Console console;
      EXPECT_THROW(
          static_cast<void>(balvore::Run(kArguments, console, stopping)),
          FaultyFileSystem::Crashed);
      // The stopped program's files are closed before the power goes, as
      // they are when a machine stops: Windows keeps the name of a deleted
      // file that is still open. CutPower needs only its own records.
      host.reset();
      if (stop.power_cut) stopping.CutPower();
    }
    EXPECT_EQ(test::BrokenPromises(test::ReadTree(dir.path()), installation,
                                   finished),
              std::vector<std::string>{});

    const std::unique_ptr<HostFileSystem> host = Host(dir);
    Console console;
    EXPECT_EQ(balvore::Run(kArguments, console, *host), 0);
    EXPECT_EQ(test::Differences(finished, test::ReadTree(dir.path())),
              std::vector<std::string>{});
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
