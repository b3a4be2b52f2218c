#include "platform/overlay_file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host_file_system.h"
#include "support/scratch_dir.h"

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace balvore {
namespace {

using Bytes = std::vector<uint8_t>;
using Action = OverlayFileSystem::Action;

Bytes B(std::string_view text) { return Bytes(text.begin(), text.end()); }

class OverlayTest : public ::testing::Test {
 protected:
  OverlayTest() : host_(dir_.path().string()), overlay_(host_) {
    dir_.Write("OLD.DAT", "old contents");
    dir_.Write("OLD.BAK", "older");
    dir_.Write("RO.DAT", "read-only");
    dir_.MakeReadOnly("RO.DAT");
    dir_.MakeDirectory("SUB");
  }

  Bytes ReadAll(std::string_view name) {
    FileHandle file;
    EXPECT_FALSE(overlay_.OpenExisting(name, file)) << name;
    uint32_t size = 0;
    EXPECT_FALSE(overlay_.Size(file, size));
    Bytes bytes(size);
    EXPECT_FALSE(overlay_.Read(file, bytes));
    EXPECT_FALSE(overlay_.Close(file));
    return bytes;
  }

  void WriteNew(std::string_view name, std::string_view text) {
    FileHandle file;
    ASSERT_FALSE(overlay_.Create(name, file)) << name;
    ASSERT_FALSE(overlay_.Write(file, B(text)));
    ASSERT_FALSE(overlay_.Close(file));
  }

  std::vector<std::string> Tree() const { return dir_.List(); }

  test::ScratchDir dir_;
  HostFileSystem host_;
  OverlayFileSystem overlay_;
};

// The replacement at the end of a run, as the converter makes it: the run
// sees its own writes, the base directory keeps every byte.
TEST_F(OverlayTest, ARunSeesItsWritesAndTheBaseStaysAsItWas) {
  const std::vector<std::string> before = Tree();
  WriteNew("NEW.TMP", "new contents");
  EXPECT_FALSE(overlay_.Delete("OLD.BAK"));
  EXPECT_FALSE(overlay_.Rename("OLD.DAT", "OLD.BAK"));
  EXPECT_FALSE(overlay_.Rename("NEW.TMP", "OLD.DAT"));
  EXPECT_FALSE(overlay_.FlushDirectory("OLD.DAT"));

  EXPECT_EQ(ReadAll("OLD.DAT"), B("new contents"));
  EXPECT_EQ(ReadAll("old.bak"), B("old contents"));  // letter case as the host
  FileHandle file;
  EXPECT_EQ(overlay_.OpenExisting("NEW.TMP", file), dos::kFileNotFound);

  EXPECT_EQ(Tree(), before);
  EXPECT_EQ(dir_.Read("OLD.DAT"), B("old contents"));
  EXPECT_EQ(dir_.Read("OLD.BAK"), B("older"));
  const auto changes = overlay_.Changes();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].name, "OLD.BAK");
  EXPECT_EQ(changes[0].action, Action::kReplace);
  EXPECT_EQ(changes[1].name, "OLD.DAT");
  EXPECT_EQ(changes[1].action, Action::kReplace);
  ASSERT_TRUE(overlay_.ChangedContents("OLD.DAT").has_value());
  EXPECT_EQ(*overlay_.ChangedContents("OLD.DAT"), B("new contents"));
}

TEST_F(OverlayTest, CreatedAndDeletedFilesAreNamedAsChanges) {
  WriteNew("FRESH.TMP", "x");
  EXPECT_FALSE(overlay_.Delete("OLD.BAK"));
  WriteNew("GONE.TMP", "y");
  EXPECT_FALSE(overlay_.Delete("GONE.TMP"));
  const auto changes = overlay_.Changes();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].name, "FRESH.TMP");
  EXPECT_EQ(changes[0].action, Action::kCreate);
  EXPECT_EQ(changes[1].name, "OLD.BAK");
  EXPECT_EQ(changes[1].action, Action::kDelete);
  // One name at a time, in any letter case.
  EXPECT_EQ(overlay_.ChangeOf("fresh.tmp"), Action::kCreate);
  EXPECT_EQ(overlay_.ChangeOf("OLD.BAK"), Action::kDelete);
  EXPECT_EQ(overlay_.ChangeOf("GONE.TMP"), std::nullopt);
  EXPECT_EQ(overlay_.ChangeOf("OLD.DAT"), std::nullopt);
  EXPECT_TRUE(dir_.Exists("OLD.BAK"));
  EXPECT_FALSE(dir_.Exists("FRESH.TMP"));
}

// What the real operations refuse, the overlay refuses with the same number.
TEST_F(OverlayTest, RefusesWhatTheHostWouldRefuse) {
  FileHandle file;
  EXPECT_EQ(overlay_.Create("RO.DAT", file), dos::kAccessDenied);
  EXPECT_EQ(overlay_.Create("SUB", file), dos::kAccessDenied);
  EXPECT_EQ(overlay_.Create("NODIR\\X.TMP", file), dos::kPathNotFound);
  EXPECT_EQ(overlay_.Delete("RO.DAT"), dos::kAccessDenied);
  EXPECT_EQ(overlay_.Delete("MISSING.DAT"), dos::kFileNotFound);
  EXPECT_EQ(overlay_.Rename("OLD.DAT", "OLD.BAK"), dos::kAccessDenied);
  EXPECT_EQ(overlay_.Rename("MISSING.DAT", "ANY.DAT"), dos::kFileNotFound);
  EXPECT_EQ(overlay_.OpenExisting("RO.DAT", file), dos::kAccessDenied);
  EXPECT_TRUE(overlay_.Changes().empty());
}

// Probe sees the names as the run left them, the others as the base has
// them.
TEST_F(OverlayTest, ProbeSeesTheRunsChanges) {
  WriteNew("NEW.TMP", "new");
  EXPECT_FALSE(overlay_.Delete("OLD.BAK"));
  using enum EntryKind;
  const std::pair<std::string_view, EntryKind> cases[] = {
      {"NEW.TMP", kWritableFile}, {"OLD.BAK", kMissing},
      {"OLD.DAT", kWritableFile}, {"RO.DAT", kReadOnlyFile},
      {"SUB", kNotAFile},         {"NONE.DAT", kMissing},
  };
  for (const auto& [name, expected] : cases) {
    EntryKind kind = kNotAFile;
    EXPECT_EQ(overlay_.Probe(name, kind), dos::kOk) << name;
    EXPECT_EQ(kind, expected) << name;
  }
}

TEST_F(OverlayTest, ReadsPastTheEndOfAFileInMemoryGive100) {
  WriteNew("A.TMP", "abc");
  FileHandle file;
  ASSERT_FALSE(overlay_.OpenExisting("A.TMP", file));
  Bytes four(4);
  EXPECT_EQ(overlay_.Read(file, four), dos::kReadPastEnd);
  ASSERT_FALSE(overlay_.Seek(file, 1));
  size_t moved = 0;
  EXPECT_FALSE(overlay_.ReadSome(file, four, moved));
  EXPECT_EQ(moved, 2u);
  bool at_end = false;
  EXPECT_FALSE(overlay_.AtEnd(file, at_end));
  EXPECT_TRUE(at_end);
  EXPECT_FALSE(overlay_.Close(file));
}

// A write to a file opened from the base moves it into memory first.
TEST_F(OverlayTest, AWriteToABaseFileStaysInMemory) {
  FileHandle file;
  ASSERT_FALSE(overlay_.OpenExisting("OLD.DAT", file));
  ASSERT_FALSE(overlay_.Seek(file, 4));
  ASSERT_FALSE(overlay_.Write(file, B("NEW")));
  ASSERT_FALSE(overlay_.Close(file));
  EXPECT_EQ(ReadAll("OLD.DAT"), B("old NEWtents"));
  EXPECT_EQ(dir_.Read("OLD.DAT"), B("old contents"));
}

TEST_F(OverlayTest, AMappedNameReadsItsTarget) {
  dir_.Write("other.cfg", "settings");
  overlay_.MapName("BALVORE.CFG", "other.cfg");
  FileHandle file;
  ASSERT_FALSE(overlay_.OpenForReading("BALVORE.CFG", file));
  Bytes bytes(8);
  EXPECT_FALSE(overlay_.Read(file, bytes));
  EXPECT_EQ(bytes, B("settings"));
  EXPECT_FALSE(overlay_.Close(file));
}

// The settings file and the argument may be links, a data file may not: the
// overlay asks the base the same way it was asked.
TEST_F(OverlayTest, OnlyTheOpensThatFollowALinkFollowOne) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows makes symbolic links only with a privilege";
#endif
  std::filesystem::create_symlink("OLD.DAT", dir_ / "LINK.DAT");
  FileHandle file;
  ASSERT_FALSE(overlay_.OpenForReadingFollowingLink("LINK.DAT", file));
  Bytes bytes(3);
  EXPECT_FALSE(overlay_.Read(file, bytes));
  EXPECT_EQ(bytes, B("old"));
  EXPECT_FALSE(overlay_.Close(file));
  ASSERT_FALSE(overlay_.OpenExistingFollowingLink("LINK.DAT", file));
  EXPECT_FALSE(overlay_.Close(file));
  EXPECT_EQ(overlay_.OpenForReading("LINK.DAT", file), dos::kAccessDenied);
  EXPECT_EQ(overlay_.OpenExisting("LINK.DAT", file), dos::kAccessDenied);
}

// The backup by a second name and the atomic replacement over the old file.
TEST_F(OverlayTest, LinkAndRenameOverReplaceInMemory) {
  EXPECT_FALSE(overlay_.Delete("OLD.BAK"));
  EXPECT_FALSE(overlay_.Link("OLD.DAT", "OLD.BAK"));
  WriteNew("OLD.TMP", "new contents");
  EXPECT_FALSE(overlay_.RenameOver("OLD.TMP", "OLD.DAT"));
  EXPECT_EQ(ReadAll("OLD.DAT"), B("new contents"));
  EXPECT_EQ(ReadAll("OLD.BAK"), B("old contents"));
  EXPECT_EQ(overlay_.Link("OLD.DAT", "RO.DAT"), dos::kAccessDenied);
  EXPECT_EQ(overlay_.RenameOver("OLD.BAK", "MISSING.DAT"), dos::kFileNotFound);
  EXPECT_EQ(overlay_.RenameOver("OLD.BAK", "RO.DAT"), dos::kAccessDenied);
  EXPECT_EQ(dir_.Read("OLD.DAT"), B("old contents"));
  EXPECT_EQ(dir_.Read("OLD.BAK"), B("older"));
  EXPECT_EQ(overlay_.Changes().size(), 2u);
}

#ifndef _WIN32
// What stands at X.TMP before a run creates it: each kind of entry a host
// directory can hold, made in `dir`. False when this host cannot make it.
using Plant = bool (*)(const test::ScratchDir& dir);

bool Socket(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  if (name.size() >= sizeof(address.sun_path)) return false;
  std::copy(name.begin(), name.end(), address.sun_path);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  const bool made = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address),
                                    sizeof(address)) == 0;
  if (fd >= 0) close(fd);
  return made;
}

const std::pair<const char*, Plant> kPlanted[] = {
    {"file",
     [](const test::ScratchDir& d) {
       d.Write("X.TMP", "old");
       return true;
     }},
    {"read-only file",
     [](const test::ScratchDir& d) {
       d.Write("X.TMP", "old");
       d.MakeReadOnly("X.TMP");
       return true;
     }},
    {"directory",
     [](const test::ScratchDir& d) {
       d.MakeDirectory("X.TMP");
       return true;
     }},
    {"link to a file",
     [](const test::ScratchDir& d) {
       std::filesystem::create_symlink("OLD.DAT", d / "X.TMP");
       return true;
     }},
    {"link to a directory",
     [](const test::ScratchDir& d) {
       std::filesystem::create_symlink("SUB", d / "X.TMP");
       return true;
     }},
    {"dangling link",
     [](const test::ScratchDir& d) {
       std::filesystem::create_symlink("NOWHERE", d / "X.TMP");
       return true;
     }},
    {"FIFO",
     [](const test::ScratchDir& d) {
       return mkfifo((d / "X.TMP").c_str(), 0644) == 0;
     }},
    {"read-only FIFO",
     [](const test::ScratchDir& d) {
       return mkfifo((d / "X.TMP").c_str(), 0444) == 0;
     }},
    {"socket", [](const test::ScratchDir& d) { return Socket(d / "X.TMP"); }},
    {"device",  // only where the process may make one
     [](const test::ScratchDir& d) {
       return mknod((d / "X.TMP").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
     }},
};

// Create in the overlay gives what Create of the host gives, for every kind
// of entry in the way, and the overlay's base keeps the entry.
TEST(OverlayCreateTest, ReplacesWhatTheHostsCreateReplaces) {
  for (const auto& [kind, plant] : kPlanted) {
    SCOPED_TRACE(kind);
    test::ScratchDir real_dir, preview_dir;
    real_dir.MakeDirectory("SUB");
    preview_dir.MakeDirectory("SUB");
    real_dir.Write("OLD.DAT", "target");
    preview_dir.Write("OLD.DAT", "target");
    if (!plant(real_dir) || !plant(preview_dir)) {
      std::printf("%s: cannot be made here\n", kind);
      continue;
    }
    HostFileSystem real(real_dir.path().string());
    HostFileSystem base(preview_dir.path().string());
    OverlayFileSystem::HostQuestions questions;
    questions.create_replaces = [&base](std::string_view name) {
      return base.Describe(name).replaceable;
    };
    OverlayFileSystem overlay(base, questions);
    const std::vector<std::string> before = preview_dir.List();
    FileHandle file;
    const DosError created = real.Create("X.TMP", file);
    EXPECT_EQ(overlay.Create("X.TMP", file), created);
    EXPECT_EQ(preview_dir.List(), before);
    EXPECT_EQ(preview_dir.Read("OLD.DAT"), B("target"));
    EXPECT_EQ(overlay.ChangeOf("X.TMP"),
              created ? std::nullopt : std::optional(Action::kReplace));
  }
}
#endif

// A directory the host would refuse new entries in refuses them in the
// overlay too, with the host's error; what the base itself refuses comes
// first, and a name the overlay already holds is its own.
TEST_F(OverlayTest, CreateAsksTheHostWhetherTheDirectoryTakesNewFiles) {
  std::vector<std::string> asked;
  OverlayFileSystem::HostQuestions questions;
  questions.directory_refusal = [&asked](std::string_view name) {
    asked.emplace_back(name);
    return name.starts_with("SUB") ? dos::kWriteProtected : dos::kOk;
  };
  OverlayFileSystem overlay(host_, questions);
  FileHandle file;
  EXPECT_EQ(overlay.Create("SUB\\NEW.TMP", file), dos::kWriteProtected);
  EXPECT_EQ(overlay.ChangeOf("SUB\\NEW.TMP"), std::nullopt);
  EXPECT_EQ(overlay.Create("RO.DAT", file), dos::kAccessDenied);
  ASSERT_EQ(overlay.Create("NEW.TMP", file), dos::kOk);
  ASSERT_EQ(overlay.Close(file), dos::kOk);
  EXPECT_EQ(overlay.Create("NEW.TMP", file), dos::kOk);
  EXPECT_EQ(asked, (std::vector<std::string>{"SUB\\NEW.TMP", "NEW.TMP"}));
}

// A file larger than the overlay keeps in memory moves to a temporary file
// of the host's; the run reads it as it wrote it, across the move, with a
// gap left by a seek reading as zeros, through a rename and a link, and a
// large base file it writes to is taken over whole.
TEST_F(OverlayTest, LargeFilesReadAsTheyWereWritten) {
  Bytes expected;
  FileHandle file;
  ASSERT_FALSE(overlay_.Create("BIG.TMP", file));
  for (uint32_t block = 0; block < 40; ++block) {
    Bytes bytes(50'000);
    for (size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<uint8_t>(block * 7 + i * 13);
    }
    ASSERT_FALSE(overlay_.Write(file, bytes));
    expected.insert(expected.end(), bytes.begin(), bytes.end());
  }
  ASSERT_FALSE(overlay_.Seek(file, 10));
  ASSERT_FALSE(overlay_.Write(file, B("over")));
  std::copy_n(B("over").begin(), 4, expected.begin() + 10);
  ASSERT_FALSE(overlay_.Seek(file, 2'100'000));
  ASSERT_FALSE(overlay_.Write(file, B("end")));
  expected.resize(2'100'000);
  expected.insert(expected.end(), {'e', 'n', 'd'});
  ASSERT_FALSE(overlay_.Close(file));

  ASSERT_FALSE(overlay_.Rename("BIG.TMP", "BIG.DAT"));
  ASSERT_FALSE(overlay_.Link("BIG.DAT", "BIG.BAK"));
  EXPECT_EQ(ReadAll("BIG.DAT"), expected);
  EXPECT_EQ(ReadAll("BIG.BAK"), expected);
  EXPECT_EQ(overlay_.ChangedContents("BIG.DAT"), expected);

  dir_.Write("LARGE.DAT", std::string(3'000'000, 'b'));
  ASSERT_FALSE(overlay_.OpenExisting("LARGE.DAT", file));
  ASSERT_FALSE(overlay_.Seek(file, 2'999'999));
  ASSERT_FALSE(overlay_.Write(file, B("c")));
  ASSERT_FALSE(overlay_.Close(file));
  Bytes large(3'000'000, 'b');
  large.back() = 'c';
  EXPECT_EQ(ReadAll("LARGE.DAT"), large);
  EXPECT_EQ(dir_.Read("LARGE.DAT"), Bytes(3'000'000, 'b'));
}

}  // namespace
}  // namespace balvore
