#include "platform/host_file_system.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "platform/file_presence.h"
#include "support/scratch_dir.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/windows_errors.h"
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/posix_errors.h"
#endif

namespace balvore {
namespace {

using test::Bytes;
using test::ScratchDir;

std::string Text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Every entry below `relative` with its content.
std::map<std::string, std::string> Contents(const ScratchDir& dir,
                                            const std::string& relative) {
  std::map<std::string, std::string> files;
  for (const std::string& name : dir.List(relative)) {
    files[name] = Text(dir.Read(relative + "/" + name));
  }
  return files;
}

// Reads a whole small file through the file system under test.
std::string ReadThrough(FileSystem& fs, FileHandle file) {
  std::vector<uint8_t> buffer(256);
  size_t moved = 0;
  EXPECT_EQ(fs.ReadSome(file, buffer, moved), dos::kOk);
  return {buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(moved)};
}

#ifdef _WIN32
TEST(DosErrorFromWindowsErrorTest, MapsEveryHostError) {
  const std::pair<unsigned long, int> cases[] = {
      {ERROR_SUCCESS, 0},
      {ERROR_FILE_NOT_FOUND, 2},
      {ERROR_PATH_NOT_FOUND, 3},
      {ERROR_TOO_MANY_OPEN_FILES, 4},
      {ERROR_ACCESS_DENIED, 5},
      {ERROR_FILE_EXISTS, 5},
      {ERROR_ALREADY_EXISTS, 5},
      {ERROR_SHARING_VIOLATION, 32},
      {ERROR_LOCK_VIOLATION, 33},
      {ERROR_DISK_FULL, 101},
      {ERROR_HANDLE_DISK_FULL, 101},
      {ERROR_WRITE_PROTECT, 150},
      {ERROR_NOT_ENOUGH_MEMORY, 203},
      {ERROR_OUTOFMEMORY, 203},
      {ERROR_INVALID_HANDLE, 162},
      {ERROR_NOT_SAME_DEVICE, 162},
      {ERROR_GEN_FAILURE, 162},
  };
  for (const auto& [host_error, dos_error] : cases) {
    EXPECT_EQ(DosErrorFromWindowsError(host_error), DosError(dos_error))
        << "Windows error " << host_error;
  }
}
#else
TEST(DosErrorFromErrnoTest, MapsEveryHostError) {
  struct Case {
    int host_error;
    bool directory_exists;
    int dos_error;
  };
  const Case cases[] = {
      {ENOENT, true, 2},       {ENOENT, false, 3},      {ENOTDIR, true, 3},
      {ENAMETOOLONG, true, 3}, {EMFILE, true, 4},       {ENFILE, true, 4},
      {EACCES, true, 5},       {EPERM, true, 5},        {EISDIR, true, 5},
      {EEXIST, true, 5},       {EWOULDBLOCK, true, 32}, {EOPNOTSUPP, true, 50},
      {ENOSPC, true, 101},     {EFBIG, true, 101},      {EDQUOT, true, 101},
      {EROFS, true, 150},      {EIO, true, 162},        {ENOMEM, true, 203},
      {EXDEV, true, 162},      {EBUSY, false, 162},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosErrorFromErrno(c.host_error, c.directory_exists),
              DosError(c.dos_error))
        << "errno " << c.host_error << " directory_exists "
        << c.directory_exists;
  }
}
#endif

// Windows makes symbolic links only with a privilege a test cannot count
// on, and MinGW's std::filesystem::create_symlink is not implemented; the
// cases of LINK.DAT, a symbolic link, are for POSIX hosts.
#ifdef _WIN32
constexpr bool kSymbolicLinks = false;
#else
constexpr bool kSymbolicLinks = true;
#endif

bool NamesTheLink(std::string_view name) {
  return name.find("LINK.DAT") != std::string_view::npos;
}

// The entries a test makes only where there are symbolic links: the links
// (their names start with LINK, in any letter case) and a FIFO.
bool NamesALinkOrFifo(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper.find("LINK") != std::string::npos ||
         upper.find("FIFO") != std::string::npos;
}

#ifndef _WIN32
void MakeFifo(const std::filesystem::path& path) {
  ASSERT_EQ(mkfifo(path.c_str(), 0666), 0) << path;
}
#else
void MakeFifo(const std::filesystem::path&) {}
#endif

enum class Op {
  kOpenExisting,
  kOpenForReading,
  kOpenExistingFollowingLink,
  kOpenForReadingFollowingLink,
  kCreate,
  kDelete,
};

// Applies one name operation; a file that opens is closed again.
DosError Apply(FileSystem& fs, Op op, std::string_view name) {
  FileHandle file;
  DosError error;
  switch (op) {
    case Op::kOpenExisting:
      error = fs.OpenExisting(name, file);
      break;
    case Op::kOpenForReading:
      error = fs.OpenForReading(name, file);
      break;
    case Op::kOpenExistingFollowingLink:
      error = fs.OpenExistingFollowingLink(name, file);
      break;
    case Op::kOpenForReadingFollowingLink:
      error = fs.OpenForReadingFollowingLink(name, file);
      break;
    case Op::kCreate:
      error = fs.Create(name, file);
      break;
    case Op::kDelete:
      return fs.Delete(name);
  }
  if (!error) {
    EXPECT_EQ(fs.Close(file), dos::kOk);
  }
  return error;
}

// The tests run as root on CI, where the host would let every open through;
// the read-only cases show the owner-write bit is checked itself. LINK.DAT
// is a symbolic link to TARGET.DAT: it is never followed, and a new file in
// its place replaces only the link. The opens that follow a link judge its
// target as the plain opens judge a file (LINKLOCK.DAT, LINKSUB,
// LINKGONE.DAT and LINKFIFO are links to a read-only file, a directory,
// nothing and a FIFO).
TEST(HostFileSystemTest, NameOperationsGiveTheDosErrors) {
  struct Case {
    Op op;
    const char* name;
    int error;
  };
  const Case cases[] = {
      {Op::kOpenExisting, "DATA\\FILE.DAT", 0},
      {Op::kOpenExisting, "DATA\\NONE.DAT", 2},
      {Op::kOpenExisting, "NODIR\\FILE.DAT", 3},
      {Op::kOpenExisting, "DATA\\FILE.DAT\\X", 3},  // a file on the way
      {Op::kOpenExisting, "DATA\\LOCKED.DAT", 5},
      {Op::kOpenExisting, "DATA\\SUB", 5},
      {Op::kOpenExisting, "DATA\\LINK.DAT", 5},
      {Op::kOpenExisting, "DATA\\", 5},
      {Op::kOpenExisting, "", 2},
      {Op::kOpenForReading, "DATA\\LOCKED.DAT", 0},
      {Op::kOpenForReading, "DATA\\NONE.DAT", 2},
      {Op::kOpenForReading, "NODIR\\FILE.DAT", 3},
      {Op::kOpenForReading, "DATA\\SUB", 5},
      {Op::kOpenForReading, "DATA\\LINK.DAT", 5},
      {Op::kOpenExistingFollowingLink, "DATA\\LINK.DAT", 0},
      {Op::kOpenExistingFollowingLink, "DATA\\link.dat", 0},
      {Op::kOpenExistingFollowingLink, "DATA\\FILE.DAT", 0},
      {Op::kOpenExistingFollowingLink, "DATA\\NONE.DAT", 2},
      {Op::kOpenExistingFollowingLink, "NODIR\\FILE.DAT", 3},
      {Op::kOpenExistingFollowingLink, "DATA\\LOCKED.DAT", 5},
      {Op::kOpenExistingFollowingLink, "DATA\\LINKLOCK.DAT", 5},
      {Op::kOpenExistingFollowingLink, "DATA\\LINKSUB", 5},
      {Op::kOpenExistingFollowingLink, "DATA\\LINKGONE.DAT", 2},
      {Op::kOpenExistingFollowingLink, "DATA\\LINKFIFO", 5},
      {Op::kOpenExistingFollowingLink, "DATA\\FIFO", 5},
      {Op::kOpenExistingFollowingLink, "", 2},
      {Op::kOpenForReadingFollowingLink, "DATA\\LINK.DAT", 0},
      {Op::kOpenForReadingFollowingLink, "DATA\\LINKLOCK.DAT", 0},
      {Op::kOpenForReadingFollowingLink, "DATA\\NONE.DAT", 2},
      {Op::kOpenForReadingFollowingLink, "DATA\\LINKSUB", 5},
      {Op::kOpenForReadingFollowingLink, "DATA\\LINKGONE.DAT", 2},
      {Op::kOpenForReadingFollowingLink, "DATA\\LINKFIFO", 5},
      {Op::kCreate, "DATA\\NEW.DAT", 0},
      {Op::kCreate, "NODIR\\NEW.DAT", 3},
      {Op::kCreate, "DATA\\LOCKED.DAT", 5},
      {Op::kCreate, "DATA\\SUB", 5},
      {Op::kCreate, "DATA\\FILE.DAT", 0},
      {Op::kCreate, "DATA\\LINK.DAT", 0},
      {Op::kDelete, "DATA\\FILE.DAT", 0},
      {Op::kDelete, "DATA\\NONE.DAT", 2},
      {Op::kDelete, "NODIR\\FILE.DAT", 3},
      {Op::kDelete, "DATA\\LOCKED.DAT", 5},
      {Op::kDelete, "DATA\\SUB", 5},
      {Op::kDelete, "DATA\\LINK.DAT", 5},
  };
  for (const Case& c : cases) {
    if (!kSymbolicLinks && NamesALinkOrFifo(c.name)) continue;
    SCOPED_TRACE(std::string("name \"") + c.name + "\", case " +
                 std::to_string(&c - cases));
    ScratchDir dir;
    dir.Write("DATA/FILE.DAT", "data");
    dir.Write("DATA/LOCKED.DAT", "locked");
    dir.MakeReadOnly("DATA/LOCKED.DAT");
    dir.MakeDirectory("DATA/SUB");
    dir.Write("DATA/TARGET.DAT", "target");
    if (kSymbolicLinks) {
      std::filesystem::create_symlink("TARGET.DAT", dir / "DATA/LINK.DAT");
      std::filesystem::create_symlink("LOCKED.DAT", dir / "DATA/LINKLOCK.DAT");
      std::filesystem::create_symlink("SUB", dir / "DATA/LINKSUB");
      std::filesystem::create_symlink("GONE.DAT", dir / "DATA/LINKGONE.DAT");
      MakeFifo(dir / "DATA/FIFO");
      std::filesystem::create_symlink("FIFO", dir / "DATA/LINKFIFO");
    }
    HostFileSystem fs(dir.path().string());

    EXPECT_EQ(Apply(fs, c.op, c.name), DosError(c.error));
    EXPECT_EQ(Text(dir.Read("DATA/LOCKED.DAT")), "locked");
    EXPECT_EQ(Text(dir.Read("DATA/TARGET.DAT")), "target");
    if (c.op == Op::kCreate && c.error == 0) {
      const std::string made = std::string("DATA/") + (c.name + 5);
      EXPECT_FALSE(std::filesystem::is_symlink(dir / made));
      EXPECT_EQ(dir.Read(made).size(), 0u);
    }
    EXPECT_TRUE(dir.Exists("DATA/SUB"));
    EXPECT_FALSE(dir.Exists("NODIR"));
  }
}

TEST(HostFileSystemTest, NameOverMaxLengthIsRefusedNeverCut) {
  ScratchDir dir;
  const std::string name79 = "LONG\\" + std::string(74, 'N');
  const std::string name80 = name79 + "X";
  ASSERT_EQ(name79.size(), dos::kMaxNameLength);
  dir.Write("LONG/" + std::string(74, 'N'), "keep");
  HostFileSystem fs(dir.path().string());

  for (const Op op :
       {Op::kOpenExisting, Op::kOpenForReading, Op::kCreate, Op::kDelete}) {
    EXPECT_EQ(Apply(fs, op, name80), dos::kPathNotFound);
  }
  EXPECT_EQ(fs.Rename(name80, "LONG\\B"), dos::kPathNotFound);
  EXPECT_EQ(fs.Rename(name79, name80), dos::kPathNotFound);
  EXPECT_EQ(fs.FlushDirectory(name80), dos::kPathNotFound);

  EXPECT_EQ(dir.List("LONG"), std::vector<std::string>{std::string(74, 'N')});
  EXPECT_EQ(Text(dir.Read("LONG/" + std::string(74, 'N'))), "keep");
  EXPECT_EQ(Apply(fs, Op::kOpenExisting, name79), dos::kOk);
}

TEST(HostFileSystemTest, SeparatorsMapOntoHostPaths) {
  ScratchDir dir;
  dir.Write("D/A.DAT", "a");
  HostFileSystem fs(dir.path().string());
  std::string absolute = (dir / "D" / "A.DAT").string();
  for (char& c : absolute) {
    if (c == '/') c = '\\';
  }
  ASSERT_LE(absolute.size(), dos::kMaxNameLength);

  HostFileSystem elsewhere("/nonexistent-base");
  EXPECT_EQ(Apply(elsewhere, Op::kOpenExisting, absolute), dos::kOk);
  EXPECT_EQ(Apply(fs, Op::kOpenExisting, "D\\\\A.DAT"), dos::kOk);
  EXPECT_EQ(Apply(fs, Op::kOpenExisting, "D/A.DAT"), dos::kOk);
  EXPECT_EQ(Apply(fs, Op::kOpenExisting, "D\\..\\D\\A.DAT"), dos::kOk);
#ifdef _WIN32
  // The absolute name above starts with its drive; without it, a name that
  // starts with a backslash is on the current drive.
  ASSERT_EQ(absolute[1], ':');
  const std::string drive = absolute.substr(0, 2);
  const std::string current = std::filesystem::current_path().string();
  if (current.compare(0, 2, drive) == 0) {
    EXPECT_EQ(Apply(elsewhere, Op::kOpenExisting, absolute.substr(2)),
              dos::kOk);
  }
  // A drive and no separator: relative to that drive's current directory.
  std::filesystem::current_path(dir / "D");
  EXPECT_EQ(Apply(elsewhere, Op::kOpenExisting, drive + "A.DAT"), dos::kOk);
  std::filesystem::current_path(current);
#endif
}

// On POSIX hosts a name's letter case is looked up as described above; on
// Windows the file system itself ignores it, and two names that differ only
// in case are one.
TEST(HostFileSystemTest, LetterCaseLookup) {
  struct Case {
    std::vector<std::string> files;  // each holds its own path as content
    const char* name;
    const char* opened;  // the file that opens, or nullptr
    int error;
  };
#ifdef _WIN32
  const Case cases[] = {
      {{"mareas.dat"}, "MAREAS.DAT", "mareas.dat", 0},
      {{"Mareas.Dat"}, "mareas.DAT", "Mareas.Dat", 0},
      {{"concord/mareas.dat"}, "CONCORD\\MAREAS.DAT", "concord/mareas.dat", 0},
      // '[' and '{' are other characters, not other cases.
      {{"a[1].dat"}, "A{1}.DAT", nullptr, 2},
  };
#else
  const Case cases[] = {
      {{"MAREAS.DAT", "mareas.dat"}, "MAREAS.DAT", "MAREAS.DAT", 0},
      {{"mareas.dat"}, "MAREAS.DAT", "mareas.dat", 0},
      {{"Mareas.Dat"}, "mareas.DAT", "Mareas.Dat", 0},
      {{"Mareas.Dat", "mareas.dat"}, "MAREAS.DAT", nullptr, 2},
      {{"concord/mareas.dat"}, "CONCORD\\MAREAS.DAT", "concord/mareas.dat", 0},
      {{"Concord/x", "concord/MAREAS.DAT"}, "CONCORD\\MAREAS.DAT", nullptr, 3},
      // The exact directory is taken even if the file is only in the other.
      {{"CONCORD/x", "concord/MAREAS.DAT"}, "CONCORD\\MAREAS.DAT", nullptr, 2},
      // Only ASCII letters fold: '[' and '{' stay apart, and so do code
      // page 437 0x84 and 0x8E.
      {{"a[1].dat"}, "A{1}.DAT", nullptr, 2},
      {{"\x84.dat"}, "\x8E.DAT", nullptr, 2},
  };
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("name ") + c.name);
    ScratchDir dir;
    for (const std::string& file : c.files) dir.Write(file, file);
    HostFileSystem fs(dir.path().string());
    FileHandle file;
    ASSERT_EQ(fs.OpenExisting(c.name, file), DosError(c.error));
    if (c.opened == nullptr) continue;
    EXPECT_EQ(ReadThrough(fs, file), c.opened);
    EXPECT_EQ(fs.Close(file), dos::kOk);
  }
}

#ifdef _WIN32
// A DOS name's bytes are code page 437; the file's Windows name is their
// Unicode form, and Windows folds the case of more than ASCII letters.
TEST(HostFileSystemTest, NamesAreCodePage437) {
  ScratchDir dir;
  HostFileSystem fs(dir.path().string());
  FileHandle file;
  ASSERT_EQ(fs.Create("\x84\x94\x81 \xE1.DAT", file), dos::kOk);  // äöü ß
  EXPECT_EQ(fs.Close(file), dos::kOk);
  std::vector<std::wstring> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().wstring());
  }
  EXPECT_EQ(names, std::vector<std::wstring>{L"\u00e4\u00f6\u00fc \u00df.DAT"});

  // Capital A with diaeresis, 0x8E, names the small one's file.
  EXPECT_EQ(Apply(fs, Op::kOpenExisting, "\x8E\x99\x9A \xE1.DAT"), dos::kOk);
}
#endif

TEST(HostFileSystemTest, CreateDeleteAndRenameUseTheCaseVariant) {
  ScratchDir dir;
  dir.Write("d/mareas.tmp", "old and longer");
  dir.Write("d/config.bak", "bak");
  HostFileSystem fs(dir.path().string());

  FileHandle file;
  ASSERT_EQ(fs.Create("D\\MAREAS.TMP", file), dos::kOk);
  EXPECT_EQ(fs.Write(file, AsBytes("new")), dos::kOk);
  EXPECT_EQ(fs.Close(file), dos::kOk);
  EXPECT_EQ(fs.Delete("D\\CONFIG.BAK"), dos::kOk);
  EXPECT_EQ((Contents(dir, "d")),
            (std::map<std::string, std::string>{{"mareas.tmp", "new"}}));

  EXPECT_EQ(fs.Rename("D\\MAREAS.TMP", "D\\MAREAS.DAT"), dos::kOk);
  EXPECT_EQ((Contents(dir, "d")),
            (std::map<std::string, std::string>{{"MAREAS.DAT", "new"}}));
}

TEST(HostFileSystemTest, RenameStaysInOneDirectoryAndNeverReplaces) {
  struct Case {
    const char* from;
    const char* to;
    int error;
    std::map<std::string, std::string> after;  // the contents of D
  };
  // Windows holds no two names that differ only in letter case.
  const std::map<std::string, std::string> unchanged = {
      {"A.TMP", "new"},   {"B.DAT", "old"},   {"c.dat", "lower"},
#ifndef _WIN32
      {"twin.dat", "t1"}, {"Twin.dat", "t2"},
#endif
  };
  const auto renamed = [&](const std::string& name) {
    auto files = unchanged;
    files.erase("A.TMP");
    files[name] = "new";
    return files;
  };
  const Case cases[] = {
      {"D\\A.TMP", "D\\NEW.DAT", 0, renamed("NEW.DAT")},
      {"D\\A.TMP", "D\\..\\D\\NEW.DAT", 0, renamed("NEW.DAT")},
      {"D\\A.TMP", "D\\B.DAT", 5, unchanged},
      {"D\\A.TMP", "D\\C.DAT", 5, unchanged},  // c.dat differs only in case
#ifndef _WIN32
      {"D\\A.TMP", "D\\TWIN.DAT", 5, unchanged},
#endif
      {"D\\A.TMP", "E\\A.TMP", 5, unchanged},
      {"D\\A.TMP", "D\\", 5, unchanged},
      {"D\\NONE.TMP", "D\\X.DAT", 2, unchanged},
      {"NODIR\\A.TMP", "D\\X.DAT", 3, unchanged},
      {"D\\A.TMP", "NODIR\\A.TMP", 3, unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    ScratchDir dir;
    for (const auto& [name, content] : unchanged)
      dir.Write("D/" + name, content);
    dir.MakeDirectory("E");
    HostFileSystem fs(dir.path().string());

    EXPECT_EQ(fs.Rename(c.from, c.to), DosError(c.error));
    EXPECT_EQ(Contents(dir, "D"), c.after);
    EXPECT_TRUE(dir.List("E").empty());
  }
}

// CreateNew makes a file only where no entry stands, and leaves any entry
// it finds as it was: a file (writable or not, in another letter case), a
// directory, a symbolic link, one that leads nowhere.
TEST(HostFileSystemTest, CreateNewNeverRemovesAnEntry) {
  struct Case {
    const char* name;
    std::function<void(const ScratchDir&)> arrange;
  };
  const Case cases[] = {
      {"FILE.DAT",
       [](const ScratchDir& d) { d.Write("D/FILE.DAT", "theirs"); }},
      {"LOCKED.DAT",
       [](const ScratchDir& d) {
         d.Write("D/LOCKED.DAT", "theirs");
         d.MakeReadOnly("D/LOCKED.DAT");
       }},
      {"LOWER.DAT",
       [](const ScratchDir& d) { d.Write("D/lower.dat", "theirs"); }},
      {"SUB", [](const ScratchDir& d) { d.MakeDirectory("D/SUB"); }},
#ifndef _WIN32
      {"LINK.DAT",
       [](const ScratchDir& d) {
         d.Write("D/TARGET", "theirs");
         std::filesystem::create_symlink("TARGET", d.path() / "D" / "LINK.DAT");
       }},
      {"DANGLING.DAT",
       [](const ScratchDir& d) {
         std::filesystem::create_symlink("NOWHERE",
                                         d.path() / "D" / "DANGLING.DAT");
       }},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    dir.MakeDirectory("D");
    c.arrange(dir);
    const auto before =
        std::filesystem::symlink_status(dir.path() / "D" / c.name);
    const std::vector<std::string> entries = dir.List("D");
    HostFileSystem fs(dir.path().string());
    FileHandle file;
    EXPECT_EQ(fs.CreateNew(std::string("D\\") + c.name, file),
              dos::kAccessDenied);
    EXPECT_EQ(dir.List("D"), entries);
    EXPECT_EQ(std::filesystem::symlink_status(dir.path() / "D" / c.name).type(),
              before.type());
    for (const std::string& name : entries) {
      if (std::filesystem::is_regular_file(dir.path() / "D" / name)) {
        EXPECT_EQ(Text(dir.Read("D/" + name)), "theirs") << name;
      }
    }
  }

  ScratchDir dir;
  dir.MakeDirectory("D");
  HostFileSystem fs(dir.path().string());
  FileHandle file;
  ASSERT_EQ(fs.CreateNew("D\\NEW.DAT", file), dos::kOk);
  EXPECT_EQ(fs.Write(file, AsBytes("mine")), dos::kOk);
  EXPECT_EQ(fs.Close(file), dos::kOk);
  EXPECT_EQ(Contents(dir, "D"),
            (std::map<std::string, std::string>{{"NEW.DAT", "mine"}}));
  EXPECT_EQ(fs.CreateNew("NODIR\\NEW.DAT", file), dos::kPathNotFound);
}

// A hard link is a second name of the same file, made like a rename that
// never replaces; RenameOver is the one rename that replaces, and only a
// writable regular file.
TEST(HostFileSystemTest, LinkAndRenameOver) {
  enum class Call { kLink, kRenameOver };
  struct Case {
    Call call;
    const char* from;
    const char* to;
    int error;
    std::map<std::string, std::string> after;  // the contents of D
  };
  const std::map<std::string, std::string> unchanged = {
      {"A.TMP", "new"},
      {"B.DAT", "old"},
      {"LOCKED.DAT", "locked"},
      {"TARGET.DAT", "target"}};
  auto with =
      [&](std::initializer_list<std::pair<const std::string, std::string>>
              changes,
          const char* removed = nullptr) {
        auto files = unchanged;
        if (removed != nullptr) files.erase(removed);
        for (const auto& [name, content] : changes) files[name] = content;
        return files;
      };
  // LINK.DAT (a symbolic link to TARGET.DAT) is no file: Contents skips it.
  const Case cases[] = {
      {Call::kLink, "D\\B.DAT", "D\\B.BAK", 0, with({{"B.BAK", "old"}})},
      {Call::kLink, "D\\B.DAT", "D\\A.TMP", 5, unchanged},
      {Call::kLink, "D\\B.DAT", "D\\a.tmp", 5, unchanged},
      {Call::kLink, "D\\B.DAT", "E\\B.BAK", 5, unchanged},
      {Call::kLink, "D\\NONE.DAT", "D\\B.BAK", 2, unchanged},
      {Call::kLink, "D\\LINK.DAT", "D\\B.BAK", 5, unchanged},
      {Call::kRenameOver, "D\\A.TMP", "D\\B.DAT", 0,
       with({{"B.DAT", "new"}}, "A.TMP")},
      {Call::kRenameOver, "D\\A.TMP", "D\\b.dat", 0,
       with({{"B.DAT", "new"}}, "A.TMP")},
      {Call::kRenameOver, "D\\A.TMP", "D\\NONE.DAT", 2, unchanged},
      {Call::kRenameOver, "D\\A.TMP", "D\\LOCKED.DAT", 5, unchanged},
      {Call::kRenameOver, "D\\A.TMP", "D\\LINK.DAT", 5, unchanged},
      {Call::kRenameOver, "D\\A.TMP", "D\\SUB", 5, unchanged},
      {Call::kRenameOver, "D\\LINK.DAT", "D\\B.DAT", 5, unchanged},
      {Call::kRenameOver, "D\\A.TMP", "E\\B.DAT", 5, unchanged},
  };
  for (const Case& c : cases) {
    if (!kSymbolicLinks && (NamesTheLink(c.from) || NamesTheLink(c.to)))
      continue;
    SCOPED_TRACE(std::string(c.call == Call::kLink ? "Link " : "RenameOver ") +
                 c.from + " -> " + c.to);
    ScratchDir dir;
    for (const auto& [name, content] : unchanged)
      dir.Write("D/" + name, content);
    dir.MakeReadOnly("D/LOCKED.DAT");
    dir.MakeDirectory("D/SUB");
    if (kSymbolicLinks) {
      std::filesystem::create_symlink("TARGET.DAT", dir / "D/LINK.DAT");
    }
    dir.Write("E/B.DAT", "e");
    HostFileSystem fs(dir.path().string());

    EXPECT_EQ(c.call == Call::kLink ? fs.Link(c.from, c.to)
                                    : fs.RenameOver(c.from, c.to),
              DosError(c.error));
    std::map<std::string, std::string> after;
    for (const std::string& name : dir.List("D")) {
      const std::filesystem::path path = dir / ("D/" + name);
      if (std::filesystem::is_regular_file(
              std::filesystem::symlink_status(path))) {
        after[name] = Text(dir.Read("D/" + name));
      }
    }
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(std::filesystem::is_symlink(dir / "D/LINK.DAT"), kSymbolicLinks);
    EXPECT_EQ(Text(dir.Read("E/B.DAT")), "e");
  }
}

TEST(HostFileSystemTest, LinkIsASecondNameOfTheSameFile) {
  ScratchDir dir;
  dir.Write("D/B.DAT", "old");
  HostFileSystem fs(dir.path().string());
  ASSERT_EQ(fs.Link("D\\B.DAT", "D\\B.BAK"), dos::kOk);
  EXPECT_TRUE(std::filesystem::equivalent(dir / "D/B.DAT", dir / "D/B.BAK"));
}

// A rename by link and unlink stopped between the two leaves two names of
// one file; making the temporary file anew must not empty the other name.
TEST(HostFileSystemTest, CreateOverASecondNameLeavesTheFirstIntact) {
  ScratchDir dir;
  dir.Write("D/MAREAS.DAT", "new areas");
  std::filesystem::create_hard_link(dir / "D/MAREAS.DAT", dir / "D/MAREAS.TMP");
  HostFileSystem fs(dir.path().string());
  FileHandle file;
  ASSERT_EQ(fs.Create("D\\MAREAS.TMP", file), dos::kOk);
  EXPECT_EQ(fs.Write(file, AsBytes("again")), dos::kOk);
  EXPECT_EQ(fs.Close(file), dos::kOk);
  EXPECT_EQ(Text(dir.Read("D/MAREAS.DAT")), "new areas");
  EXPECT_EQ(Text(dir.Read("D/MAREAS.TMP")), "again");
}

#ifdef _WIN32
// A new file on Windows has what a model could give it: the permissions its
// directory passes on and the read-only attribute clear.
TEST(HostFileSystemTest, TakeOwnerAndModeLeavesTheNewFileWritable) {
  ScratchDir dir;
  dir.Write("D/MODEL.DAT", "m");
  dir.Write("D/LOCKED.DAT", "l");
  dir.MakeReadOnly("D/LOCKED.DAT");
  for (const char* model : {"D\\MODEL.DAT", "D\\LOCKED.DAT", "D\\NONE.DAT"}) {
    SCOPED_TRACE(model);
    HostFileSystem fs(dir.path().string());
    FileHandle file;
    ASSERT_EQ(fs.Create("D\\NEW.TMP", file), dos::kOk);
    EXPECT_EQ(fs.TakeOwnerAndMode(file, model), dos::kOk);
    EXPECT_EQ(fs.Write(file, AsBytes("written after")), dos::kOk);
    EXPECT_EQ(fs.Close(file), dos::kOk);
    EXPECT_EQ(Apply(fs, Op::kOpenExisting, "D\\NEW.TMP"), dos::kOk);
  }
  HostFileSystem fs(dir.path().string());
  EXPECT_EQ(fs.TakeOwnerAndMode(FileHandle(), "D\\MODEL.DAT"),
            dos::kInvalidHandle);
}
#else
mode_t ModeOf(const std::filesystem::path& path) {
  struct stat st = {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// The mode is taken from a writable regular file only; the owner and group
// too when the process may give files away (as root; CI runs as root).
TEST(HostFileSystemTest, TakeOwnerAndModeCopiesThoseOfTheModel) {
  ScratchDir dir;
  dir.Write("D/MODEL.DAT", "m");
  ASSERT_EQ(chmod((dir / "D/MODEL.DAT").c_str(), 0640), 0);
  dir.Write("D/LOCKED.DAT", "l");
  ASSERT_EQ(chmod((dir / "D/LOCKED.DAT").c_str(), 0444), 0);
  std::filesystem::create_symlink("MODEL.DAT", dir / "D/LINK.DAT");
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown((dir / "D/MODEL.DAT").c_str(), 1234, 2345), 0);
  }
  const mode_t mask = umask(0);
  umask(mask);
  const mode_t new_file = 0666 & ~mask;

  const std::pair<const char*, bool> cases[] = {
      {"D\\MODEL.DAT", true}, {"D\\model.dat", true}, {"D\\LOCKED.DAT", false},
      {"D\\LINK.DAT", false}, {"D\\NONE.DAT", false}, {"NODIR\\M.DAT", false},
  };
  for (const auto& [model, taken] : cases) {
    SCOPED_TRACE(model);
    HostFileSystem fs(dir.path().string());
    FileHandle file;
    ASSERT_EQ(fs.Create("D\\NEW.TMP", file), dos::kOk);
    EXPECT_EQ(fs.TakeOwnerAndMode(file, model), dos::kOk);
    EXPECT_EQ(fs.Write(file, AsBytes("written after")), dos::kOk);
    EXPECT_EQ(fs.Close(file), dos::kOk);
    EXPECT_EQ(ModeOf(dir / "D/NEW.TMP"), taken ? 0640 : new_file);
    struct stat st = {};
    ASSERT_EQ(stat((dir / "D/NEW.TMP").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, taken && root ? 1234u : geteuid());
    EXPECT_EQ(Text(dir.Read("D/NEW.TMP")), "written after");
  }
  HostFileSystem fs(dir.path().string());
  EXPECT_EQ(fs.TakeOwnerAndMode(FileHandle(), "D\\MODEL.DAT"),
            dos::kInvalidHandle);
}

// Sets the umask for one test and gives the old one back.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
  ~ScopedUmask() { umask(old_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t old_;
};

// A new file is its owner's alone until it takes its final mode, whatever
// the umask (here none at all): nobody else can open it in between and keep
// a handle that reads, or writes, what the run writes later. A file without
// a model then gets the mode of a new file.
TEST(HostFileSystemTest, NewFileIsOwnerOnlyUntilItTakesItsMode) {
  ScratchDir dir;
  dir.Write("D/MODEL.DAT", "m");
  ASSERT_EQ(chmod((dir / "D/MODEL.DAT").c_str(), 0640), 0);
  const ScopedUmask no_mask(0);
  for (const auto& [model, final_mode] :
       {std::pair<const char*, mode_t>{"D\\MODEL.DAT", 0640},
        {"D\\NONE.DAT", 0666}}) {
    SCOPED_TRACE(model);
    HostFileSystem fs(dir.path().string());
    FileHandle file;
    ASSERT_EQ(fs.Create("D\\NEW.TMP", file), dos::kOk);
    EXPECT_EQ(ModeOf(dir / "D/NEW.TMP"), 0600u);
    EXPECT_EQ(fs.TakeOwnerAndMode(file, model), dos::kOk);
    EXPECT_EQ(ModeOf(dir / "D/NEW.TMP"), final_mode);
    EXPECT_EQ(fs.Close(file), dos::kOk);
  }
}

// What a process of another user can open of `path`: bit 0 for reading,
// bit 1 for writing. Only root can become another user.
int OpensAsAnotherUser(const std::filesystem::path& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    constexpr uid_t kNobody = 65534;
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 ||
        setuid(kNobody) != 0) {
      _exit(100);
    }
    int opened = 0;
    for (const auto& [flags, bit] : {std::pair{O_RDONLY, 1}, {O_WRONLY, 2}}) {
      const int fd = open(path.c_str(), flags);
      if (fd >= 0) {
        opened |= bit;
        close(fd);
      }
    }
    _exit(opened);
  }
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  return WEXITSTATUS(status);
}

// The window as another user meets it: right after Create the new file
// opens for nobody else, though a file beside it with the mode it would
// have had (0666 less no umask) opens for both reading and writing.
TEST(HostFileSystemTest, AnotherUserCannotOpenANewFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  ScratchDir dir;
  dir.Write("D/WIDE.DAT", "w");
  for (const char* path : {"", "D"}) {
    ASSERT_EQ(chmod((dir / path).c_str(), 0755), 0);
  }
  ASSERT_EQ(chmod((dir / "D/WIDE.DAT").c_str(), 0666), 0);
  ASSERT_EQ(OpensAsAnotherUser(dir / "D/WIDE.DAT"), 3)
      << "the other user cannot reach the directory";
  const ScopedUmask no_mask(0);
  HostFileSystem fs(dir.path().string());
  FileHandle file;
  ASSERT_EQ(fs.Create("D\\NEW.TMP", file), dos::kOk);
  EXPECT_EQ(OpensAsAnotherUser(dir / "D/NEW.TMP"), 0);
  EXPECT_EQ(fs.Close(file), dos::kOk);
}

#endif

// One lock per directory and FileSystem object: the same object may lock
// it again (by any name of a file in it), another one finds it taken until
// the first is destroyed.
TEST(HostFileSystemTest, LockDirectoryIsHeldUntilTheFileSystemEnds) {
  ScratchDir dir;
  dir.MakeDirectory("D");
  dir.MakeDirectory("E");
  HostFileSystem second(dir.path().string());
  {
    HostFileSystem first(dir.path().string());
    EXPECT_EQ(first.LockDirectory("D\\MAREAS.DAT"), dos::kOk);
    EXPECT_EQ(first.LockDirectory("D\\..\\D\\CONFIG.DAT"), dos::kOk);
    EXPECT_EQ(second.LockDirectory("D\\CONFIG.DAT"), dos::kSharingViolation);
    EXPECT_EQ(second.LockDirectory("E\\CONFIG.DAT"), dos::kOk);
    EXPECT_EQ(first.LockDirectory("E\\MAREAS.DAT"), dos::kSharingViolation);
    EXPECT_EQ(first.LockDirectory("NODIR\\MAREAS.DAT"), dos::kPathNotFound);
  }
  EXPECT_EQ(second.LockDirectory("D\\CONFIG.DAT"), dos::kOk);
}

#ifndef _WIN32
// The directory a run locks is held open, and every later operation on a
// name in it goes to that directory: one swapped for a symbolic link to
// another directory after the lock (as a user who owns the parent can do)
// leaves the other one untouched, and the run's work lands where it began,
// now under the name the directory was moved to.
TEST(HostFileSystemTest, OperationsStayInTheLockedDirectoryWhenItIsSwapped) {
  ScratchDir dir;
  dir.Write("D/MAREAS.DAT", "old areas");
  dir.Write("D/MAREAS.BAK", "older areas");
  dir.Write("D/config.tmp", "config");
  dir.Write("OTHER/MAREAS.DAT", "their areas");
  dir.Write("OTHER/MAREAS.BAK", "their backup");
  dir.Write("OTHER/CONFIG.TMP", "their config");
  const auto theirs = Contents(dir, "OTHER");
  HostFileSystem fs(dir.path().string());
  ASSERT_EQ(fs.LockDirectory("D\\MAREAS.DAT"), dos::kOk);
  std::filesystem::rename(dir / "D", dir / "MOVED");
  std::filesystem::create_directory_symlink("OTHER", dir / "D");

  FileHandle file;
  ASSERT_EQ(fs.OpenExisting("D\\MAREAS.DAT", file), dos::kOk);
  EXPECT_EQ(ReadThrough(fs, file), "old areas");
  EXPECT_EQ(fs.Close(file), dos::kOk);
  ASSERT_EQ(fs.Create("D\\MAREAS.TMP", file), dos::kOk);
  EXPECT_EQ(fs.TakeOwnerAndMode(file, "D\\MAREAS.DAT"), dos::kOk);
  EXPECT_EQ(fs.Write(file, AsBytes("new areas")), dos::kOk);
  EXPECT_EQ(fs.Close(file), dos::kOk);
  EXPECT_EQ(fs.Delete("D\\MAREAS.BAK"), dos::kOk);
  EXPECT_EQ(fs.Link("D\\MAREAS.DAT", "D\\MAREAS.BAK"), dos::kOk);
  EXPECT_EQ(fs.RenameOver("D\\MAREAS.TMP", "D\\MAREAS.DAT"), dos::kOk);
  // config.tmp is found by its letter case in the locked directory only.
  EXPECT_EQ(fs.Rename("D\\CONFIG.TMP", "D\\CONFIG.DAT"), dos::kOk);
  EXPECT_EQ(fs.FlushDirectory("D\\MAREAS.DAT"), dos::kOk);
  EntryKind kind = EntryKind::kWritableFile;
  EXPECT_EQ(fs.Probe("D\\CONFIG.TMP", kind), dos::kOk);
  EXPECT_EQ(kind, EntryKind::kMissing);

  EXPECT_EQ(Contents(dir, "OTHER"), theirs);
  EXPECT_EQ(Contents(dir, "MOVED"),
            (std::map<std::string, std::string>{{"CONFIG.DAT", "config"},
                                                {"MAREAS.BAK", "old areas"},
                                                {"MAREAS.DAT", "new areas"}}));
  // A directory that was not locked is looked up by its name, as always.
  EXPECT_EQ(Apply(fs, Op::kOpenExisting, "D\\..\\D\\MAREAS.DAT"), dos::kOk);
  EXPECT_EQ(Apply(fs, Op::kOpenExisting, "D\\..\\D\\CONFIG.TMP"), dos::kOk);
}

#else
// On Windows the locked directory is held open without sharing its
// deletion: it can be neither renamed nor removed while it is held, and
// the work in it goes on.
TEST(HostFileSystemTest, LockedDirectoryStaysInPlaceWhileHeld) {
  ScratchDir dir;
  dir.Write("D/MAREAS.DAT", "old areas");
  const std::wstring held = (dir / "D").wstring();
  const std::wstring moved = (dir / "MOVED").wstring();
  {
    HostFileSystem fs(dir.path().string());
    ASSERT_EQ(fs.LockDirectory("D\\MAREAS.DAT"), dos::kOk);
    EXPECT_FALSE(MoveFileExW(held.c_str(), moved.c_str(), 0));
    FileHandle file;
    ASSERT_EQ(fs.Create("D\\MAREAS.TMP", file), dos::kOk);
    EXPECT_EQ(fs.Write(file, AsBytes("new areas")), dos::kOk);
    EXPECT_EQ(fs.Close(file), dos::kOk);
    EXPECT_EQ(fs.Link("D\\MAREAS.DAT", "D\\MAREAS.BAK"), dos::kOk);
    EXPECT_EQ(fs.RenameOver("D\\MAREAS.TMP", "D\\MAREAS.DAT"), dos::kOk);
    EXPECT_EQ(fs.Rename("D\\MAREAS.BAK", "D\\MAREAS.OLD"), dos::kOk);
    EXPECT_EQ(fs.Delete("D\\MAREAS.OLD"), dos::kOk);
    EXPECT_EQ(fs.FlushDirectory("D\\MAREAS.DAT"), dos::kOk);
    EXPECT_EQ(
        (Contents(dir, "D")),
        (std::map<std::string, std::string>{{"MAREAS.DAT", "new areas"}}));
  }
  EXPECT_TRUE(MoveFileExW(held.c_str(), moved.c_str(), 0));
}
#endif

// A directory that a name led to before the lock but no longer leads to
// when it is locked has been swapped in the meantime (here for a new
// directory of that name; on POSIX hosts also for a symbolic link): the
// lock is refused, and not held.
TEST(HostFileSystemTest, LockRefusesADirectorySwappedSinceItWasLookedAt) {
  ScratchDir dir;
  dir.Write("D/MAREAS.DAT", "old areas");
  HostFileSystem fs(dir.path().string());
  ASSERT_TRUE(OpensForReadWrite(fs, "D\\MAREAS.DAT"));
  std::filesystem::rename(dir / "D", dir / "MOVED");
  dir.Write("D/MAREAS.DAT", "their areas");

  EXPECT_EQ(fs.LockDirectory("D\\MAREAS.DAT"), dos::kAccessDenied);
  HostFileSystem other(dir.path().string());
  EXPECT_EQ(other.LockDirectory("D\\MAREAS.DAT"), dos::kOk)
      << "the refused lock is held";
  if (kSymbolicLinks) {
    HostFileSystem third(dir.path().string());
    ASSERT_TRUE(OpensForReadWrite(third, "MOVED\\MAREAS.DAT"));
    std::filesystem::rename(dir / "MOVED", dir / "AWAY");
    std::filesystem::create_directory_symlink("D", dir / "MOVED");
    EXPECT_EQ(third.LockDirectory("MOVED\\MAREAS.DAT"), dos::kAccessDenied);
  }
  EXPECT_EQ(Text(dir.Read("D/MAREAS.DAT")), "their areas");
}

class OpenFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("TEN.DAT", "0123456789");
    ASSERT_EQ(fs_.OpenExisting("TEN.DAT", id_), dos::kOk);
  }
  void TearDown() override { EXPECT_EQ(fs_.Close(id_), dos::kOk); }

  std::string Read(size_t n, DosError expected_error) {
    std::vector<uint8_t> buffer(n, '.');
    EXPECT_EQ(fs_.Read(id_, buffer), expected_error);
    return {buffer.begin(), buffer.end()};
  }
  uint32_t Position() {
    uint32_t position = 0;
    EXPECT_EQ(fs_.Position(id_, position), dos::kOk);
    return position;
  }
  uint32_t Size() {
    uint32_t size = 0;
    EXPECT_EQ(fs_.Size(id_, size), dos::kOk);
    return size;
  }
  bool AtEnd() {
    bool at_end = false;
    EXPECT_EQ(fs_.AtEnd(id_, at_end), dos::kOk);
    return at_end;
  }

  ScratchDir dir_;
  HostFileSystem fs_{dir_.path().string()};
  FileHandle id_;
};

TEST_F(OpenFileTest, ReadOfExactlyNGivesReadPastEndAtTheEnd) {
  EXPECT_EQ(Read(4, dos::kOk), "0123");
  EXPECT_FALSE(AtEnd());
  // The bytes before the end are still read and the position moves on.
  EXPECT_EQ(Read(8, dos::kReadPastEnd).substr(0, 6), "456789");
  EXPECT_EQ(Position(), 10u);
  EXPECT_TRUE(AtEnd());
  EXPECT_EQ(Read(1, dos::kReadPastEnd), ".");
}

TEST_F(OpenFileTest, ReadSomeStopsOnlyAtTheEnd) {
  std::vector<uint8_t> buffer(8);
  size_t moved = 99;
  ASSERT_EQ(fs_.Seek(id_, 4), dos::kOk);
  EXPECT_EQ(fs_.ReadSome(id_, buffer, moved), dos::kOk);
  EXPECT_EQ(moved, 6u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 6), "456789");
  EXPECT_EQ(fs_.ReadSome(id_, buffer, moved), dos::kOk);
  EXPECT_EQ(moved, 0u);
}

TEST_F(OpenFileTest, SeekBeyondTheEnd) {
  ASSERT_EQ(fs_.Seek(id_, 100), dos::kOk);
  EXPECT_EQ(Position(), 100u);
  EXPECT_TRUE(AtEnd());
  EXPECT_EQ(Size(), 10u);

  ASSERT_EQ(fs_.Seek(id_, 9), dos::kOk);
  EXPECT_FALSE(AtEnd());

  // A write past the end fills the gap with zero bytes.
  ASSERT_EQ(fs_.Seek(id_, 12), dos::kOk);
  ASSERT_EQ(fs_.Write(id_, AsBytes("ab")), dos::kOk);
  EXPECT_EQ(Size(), 14u);
  EXPECT_EQ(Text(dir_.Read("TEN.DAT")), std::string("0123456789\0\0ab", 14));
}

// Create never writes into an existing file: it makes a new one under the
// name, and the old file, still open, keeps its bytes.
TEST_F(OpenFileTest, WriteFlushAndCreateMakesANewFile) {
  ASSERT_EQ(fs_.Seek(id_, 2), dos::kOk);
  // Line ends and Ctrl-Z are bytes like any other: no text mode.
  ASSERT_EQ(fs_.Write(id_, AsBytes("\n\x1a")), dos::kOk);
  ASSERT_EQ(fs_.StartWriteback(id_), dos::kOk);
  EXPECT_EQ(Position(), 4u);
  ASSERT_EQ(fs_.Flush(id_), dos::kOk);
  EXPECT_EQ(Position(), 4u);
  EXPECT_EQ(Text(dir_.Read("TEN.DAT")),
            "01\n\x1a"
            "456789");

  FileHandle other;
  ASSERT_EQ(fs_.Create("TEN.DAT", other), dos::kOk);
  EXPECT_NE(other, id_);
  EXPECT_EQ(dir_.Read("TEN.DAT").size(), 0u);
  EXPECT_EQ(Size(), 10u);
  EXPECT_EQ(fs_.Close(other), dos::kOk);
}

TEST(HostFileSystemTest, UnknownOrClosedHandleIsInvalid) {
  ScratchDir dir;
  dir.Write("F.DAT", "f");
  HostFileSystem fs(dir.path().string());
  FileHandle closed;
  ASSERT_EQ(fs.OpenExisting("F.DAT", closed), dos::kOk);
  ASSERT_EQ(fs.Close(closed), dos::kOk);
  // A handle that another file system issued after more opens than this one.
  HostFileSystem other(dir.path().string());
  FileHandle foreign;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(other.OpenForReading("F.DAT", foreign), dos::kOk);
  }

  const std::pair<const char*, FileHandle> handles[] = {
      {"closed", closed}, {"default", FileHandle()}, {"foreign", foreign}};
  for (const auto& [what, file] : handles) {
    SCOPED_TRACE(what);
    std::vector<uint8_t> buffer(1);
    size_t moved = 0;
    uint32_t number = 0;
    bool at_end = false;
    EXPECT_EQ(fs.Read(file, buffer), dos::kInvalidHandle);
    EXPECT_EQ(fs.ReadSome(file, buffer, moved), dos::kInvalidHandle);
    EXPECT_EQ(fs.Write(file, buffer), dos::kInvalidHandle);
    EXPECT_EQ(fs.Seek(file, 0), dos::kInvalidHandle);
    EXPECT_EQ(fs.Size(file, number), dos::kInvalidHandle);
    EXPECT_EQ(fs.Position(file, number), dos::kInvalidHandle);
    EXPECT_EQ(fs.AtEnd(file, at_end), dos::kInvalidHandle);
    EXPECT_EQ(fs.Flush(file), dos::kInvalidHandle);
    EXPECT_EQ(fs.StartWriteback(file), dos::kInvalidHandle);
    EXPECT_EQ(fs.Close(file), dos::kInvalidHandle);
  }
  EXPECT_EQ(Text(dir.Read("F.DAT")), "f");
}

#ifndef _WIN32
// Runs in a forked child: the default action of SIGXFSZ would kill it, so
// exiting with 101 shows the file system both ignores the signal and maps
// EFBIG.
TEST(HostFileSystemDeathTest, WriteBeyondTheFileSizeLimitIsDiskFull) {
  ScratchDir dir;
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_DFL);
        HostFileSystem fs(dir.path().string());
        FileHandle file;
        if (fs.Create("BIG.DAT", file)) _exit(1);
        rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 100;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        const std::vector<uint8_t> data(300, 'x');
        _exit(fs.Write(file, data).number());
      },
      ::testing::ExitedWithCode(dos::kDiskFull.number()), "");
  EXPECT_EQ(dir.Read("BIG.DAT").size(), 100u);
}
#endif

TEST(HostFileSystemTest, FlushDirectory) {
  ScratchDir dir;
  dir.MakeDirectory("D");
  HostFileSystem fs(dir.path().string());
  EXPECT_EQ(fs.FlushDirectory("D\\MAREAS.DAT"), dos::kOk);
  EXPECT_EQ(fs.FlushDirectory("NODIR\\MAREAS.DAT"), dos::kPathNotFound);
}

// The data files' test never follows a symbolic link; the argument's test
// follows one to a file that opens for writing.
TEST(OpensForReadWriteTest, TrueOnlyForAFileThatOpensForWriting) {
  ScratchDir dir;
  dir.Write("RW.DAT", "x");
  dir.Write("RO.DAT", "x");
  dir.MakeReadOnly("RO.DAT");
  dir.MakeDirectory("DIR");
  if (kSymbolicLinks) {
    std::filesystem::create_symlink("RW.DAT", dir / "LINKRW");
    std::filesystem::create_symlink("RO.DAT", dir / "LINKRO");
    std::filesystem::create_symlink("DIR", dir / "LINKDIR");
  }
  HostFileSystem fs(dir.path().string());
  struct Case {
    const char* name;
    bool exists;
    bool exists_following_link;
  };
  const Case cases[] = {
      {"RW.DAT", true, true},
      {"rw.dat", true, true},
      {"", false, false},
      {"RO.DAT", false, false},
      {"DIR", false, false},
      {"NONE.DAT", false, false},
      {"NODIR\\RW.DAT", false, false},
      {"LINKRW", false, true},
      {"LINKRO", false, false},
      {"LINKDIR", false, false},
  };
  for (const Case& c : cases) {
    if (!kSymbolicLinks && NamesALinkOrFifo(c.name)) continue;
    EXPECT_EQ(OpensForReadWrite(fs, c.name), c.exists) << c.name;
    EXPECT_EQ(OpensForReadWriteFollowingLink(fs, c.name),
              c.exists_following_link)
        << c.name;
  }
}

// Probe tells what a name is without opening it: the data files' open
// refuses all but a writable file, and a caller whose open failed learns
// from it whether that was the reason.
TEST(HostFileSystemTest, ProbeTellsWhatANameIsWithoutOpeningIt) {
  ScratchDir dir;
  dir.Write("RW.DAT", "x");
  dir.Write("RO.DAT", "x");
  dir.MakeReadOnly("RO.DAT");
  dir.MakeDirectory("DIR");
  dir.Write("TWICE.DAT", "x");
  dir.Write("twice.dat", "x");
  if (kSymbolicLinks) {
    std::filesystem::create_symlink("RW.DAT", dir / "LINKRW");
    MakeFifo(dir / "FIFO");
  }
  HostFileSystem fs(dir.path().string());
  using enum EntryKind;
  const std::pair<std::string, EntryKind> cases[] = {
      {"RW.DAT", kWritableFile},
      {"rw.dat", kWritableFile},
      {"RO.DAT", kReadOnlyFile},
      {"DIR", kNotAFile},
      {"DIR\\", kNotAFile},
      {"LINKRW", kNotAFile},
      {"FIFO", kNotAFile},
      {"NONE.DAT", kMissing},
      {"NODIR\\RW.DAT", kMissing},
      {"RW.DAT\\X", kMissing},
      {"", kMissing},
      {std::string(80, 'A'), kMissing},
#ifndef _WIN32
      {"Twice.Dat", kMissing},  // two entries differ from it only in case
#endif
  };
  for (const auto& [name, expected] : cases) {
    if (!kSymbolicLinks && NamesALinkOrFifo(name)) continue;
    EntryKind kind = kWritableFile;
    EXPECT_EQ(fs.Probe(name, kind), dos::kOk) << name;
    EXPECT_EQ(kind, expected) << name;
  }
}

// A file opened through a link is the link's target; the link stays.
TEST(HostFileSystemTest, OpenFollowingLinkReadsTheTarget) {
  if (!kSymbolicLinks) GTEST_SKIP() << "no symbolic links here";
  ScratchDir dir;
  dir.Write("ELSEWHERE/BALVORE.CFG", "settings");
  dir.MakeDirectory("RUN");
  std::filesystem::create_symlink("../ELSEWHERE/BALVORE.CFG",
                                  dir / "RUN/BALVORE.CFG");
  HostFileSystem fs((dir / "RUN").string());
  FileHandle file;
  ASSERT_EQ(fs.OpenForReadingFollowingLink("BALVORE.CFG", file), dos::kOk);
  EXPECT_EQ(ReadThrough(fs, file), "settings");
  EXPECT_EQ(fs.Close(file), dos::kOk);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "RUN/BALVORE.CFG"));
}

}  // namespace
}  // namespace balvore
