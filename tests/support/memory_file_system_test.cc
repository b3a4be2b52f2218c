// The in-memory file system against the host's: every case runs on both, so
// a stage test that swaps a scratch directory for memory meets the same
// answers.
#include "memory_file_system.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "platform/host_file_system.h"
#include "scratch_dir.h"

namespace balvore::test {
namespace {

// A view without a copy: the text must outlive the call it is passed to, as the literals in these
// tests do.
std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Built from the whole range, so zero bytes inside the contents are kept and can be compared.
std::string Text(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

// A scratch directory and the host file system over it.
struct OnDisk {
  // Declared before `fs`, which takes its path. Members are destroyed in reverse order, so the
  // host file system goes before its directory is removed.
  ScratchDir side;
  HostFileSystem fs{side.path().string()};
};

// The in-memory file system, which is its own test side.
struct InMemory {
  MemoryFileSystem fs;
  // Declared after `fs`, to which it is bound. Both structs thus offer `fs` and `side`, the two
  // names the fixture uses.
  MemoryFileSystem& side = fs;
};

// The fixture is built afresh for each test, so the files one test deletes or replaces are there
// again for the next. Preparation and final checks go through side(), the calls under test through
// fs().
template <typename T>
class MemoryFileSystemTest : public ::testing::Test {
 protected:
  // D holds a writable and a read-only file; E stays empty and serves as the other existing
  // directory in the rename cases. X is not made, so names in it stand for a missing directory.
  MemoryFileSystemTest() {
    side().MakeDirectory("D");
    side().MakeDirectory("E");
    side().Write("D/FILE.DAT", "abc");
    side().Write("D/RONLY.DAT", "ro");
    side().MakeReadOnly("D/RONLY.DAT");
  }

  FileSystem& fs() { return t_.fs; }
  // The return type is deduced because the two sides are unrelated classes that merely share the
  // names of their methods.
  auto& side() { return t_.side; }

  // The error of opening `name` for reading and writing; closes what opened.
  DosError OpenError(std::string_view name) {
    FileHandle file;
    const DosError error = fs().OpenExisting(name, file);
    if (!error) {
      EXPECT_EQ(fs().Close(file), dos::kOk);
    }
    return error;
  }

  T t_;
};

using Both = ::testing::Types<OnDisk, InMemory>;
// GoogleTest asks GetName for the suffix of each instance, so a failure tells which of the two
// file systems gave the differing answer.
class Names {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, OnDisk> ? "OnDisk" : "InMemory";
  }
};
TYPED_TEST_SUITE(MemoryFileSystemTest, Both, Names);

TYPED_TEST(MemoryFileSystemTest, MissingNamesReadOnlyFilesAndDirectories) {
  // The base class depends on the type parameter, so its members are reached through this->.
  FileSystem& fs = this->fs();
  // 2 characters for the directory and its backslash and 78 for the file make 80, which has to be
  // over the limit.
  const std::string too_long = "D\\" + std::string(78, 'x');
  struct Case {
    std::string_view name;
    DosError open, remove;
  };
  // The last case is the only one whose Delete succeeds. It stands last because D\FILE.DAT must
  // still exist for the case that uses it as if it were a directory.
  const Case cases[] = {
      {"D\\NONE.DAT", dos::kFileNotFound, dos::kFileNotFound},
      {"X\\NONE.DAT", dos::kPathNotFound, dos::kPathNotFound},
      {"D\\FILE.DAT\\X", dos::kPathNotFound, dos::kPathNotFound},
      {"", dos::kFileNotFound, dos::kFileNotFound},
      {too_long, dos::kPathNotFound, dos::kPathNotFound},
      {"D", dos::kAccessDenied, dos::kAccessDenied},
      {"D\\", dos::kAccessDenied, dos::kAccessDenied},
      {"D\\RONLY.DAT", dos::kAccessDenied, dos::kAccessDenied},
      {"D\\\\FILE.DAT", dos::kOk, dos::kOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    // OpenError closes what it opened, so the Delete that follows meets no open handle from this
    // test.
    EXPECT_EQ(this->OpenError(c.name), c.open);
    EXPECT_EQ(fs.Delete(c.name), c.remove);
  }
  EXPECT_FALSE(this->side().Exists("D/FILE.DAT"));

  FileHandle file;
  // Read-only bars writing, not reading: the open succeeds and the refusal comes from the write
  // below.
  ASSERT_EQ(fs.OpenForReading("D\\RONLY.DAT", file), dos::kOk);
  // POSIX refuses the write as a bad descriptor, a general failure; Windows
  // as access denied, which DOS answers too.
#ifdef _WIN32
  const DosError write_refused = std::is_same_v<TypeParam, OnDisk>
                                     ? dos::kAccessDenied
                                     : dos::kGeneralFailure;
#else
  const DosError write_refused = dos::kGeneralFailure;
#endif
  EXPECT_EQ(fs.Write(file, AsBytes("x")), write_refused);
  EXPECT_EQ(fs.Close(file), dos::kOk);
  EXPECT_EQ(fs.Create("D\\RONLY.DAT", file), dos::kAccessDenied);
  EXPECT_EQ(fs.Create("D", file), dos::kAccessDenied);
  EXPECT_EQ(fs.Create("X\\NEW.DAT", file), dos::kPathNotFound);
  // Neither the refused write nor the refused Create may have touched the contents.
  EXPECT_EQ(Text(this->side().Read("D/RONLY.DAT")), "ro");
}

TYPED_TEST(MemoryFileSystemTest, ProbeTellsWhatANameIs) {
  const std::string too_long = "D\\" + std::string(78, 'x');
  using enum EntryKind;
  const std::pair<std::string_view, EntryKind> cases[] = {
      {"D\\FILE.DAT", kWritableFile},
      {"D\\RONLY.DAT", kReadOnlyFile},
      {"D", kNotAFile},
      {"D\\", kNotAFile},
      {"D\\NONE.DAT", kMissing},
      {"X\\NONE.DAT", kMissing},
      {"D\\FILE.DAT\\X", kMissing},
      {"", kMissing},
      {too_long, kMissing},
  };
  for (const auto& [name, expected] : cases) {
    // Starts as a kind that a missing name must not have, so a Probe that succeeds without setting
    // it fails those cases.
    EntryKind kind = kWritableFile;
    EXPECT_EQ(this->fs().Probe(name, kind), dos::kOk) << name;
    EXPECT_EQ(kind, expected) << name;
  }
}

TYPED_TEST(MemoryFileSystemTest, ReadsWritesAndPositions) {
  FileSystem& fs = this->fs();
  FileHandle file;
  ASSERT_EQ(fs.OpenExisting("D\\FILE.DAT", file), dos::kOk);
  // The file holds "abc", so the position now lies 2 bytes behind its end. Writing 2 bytes there
  // ends at 7, with zeros at 3 and 4.
  ASSERT_EQ(fs.Seek(file, 5), dos::kOk);
  ASSERT_EQ(fs.Write(file, AsBytes("fg")), dos::kOk);  // a gap of zeros
  uint32_t number = 0;
  bool at_end = false;
  EXPECT_EQ(fs.Size(file, number), dos::kOk);
  EXPECT_EQ(number, 7u);
  EXPECT_EQ(fs.Position(file, number), dos::kOk);
  EXPECT_EQ(number, 7u);
  EXPECT_EQ(fs.AtEnd(file, at_end), dos::kOk);
  EXPECT_TRUE(at_end);

  // From 1, four bytes are "bc" and the two zeros of the gap; the position is then 5, and 2 of the
  // 7 bytes are left.
  ASSERT_EQ(fs.Seek(file, 1), dos::kOk);
  std::vector<uint8_t> buffer(4);
  EXPECT_EQ(fs.Read(file, buffer), dos::kOk);
  // The length is given because a string made from the bare literal would end at its first zero.
  EXPECT_EQ(Text(buffer), std::string("bc\0\0", 4));
  EXPECT_EQ(fs.AtEnd(file, at_end), dos::kOk);
  EXPECT_FALSE(at_end);
  // Starts at a wrong value, so that ReadSome has to set it. The first call gets the 2 bytes left
  // in a buffer of 4; the second, at the end, succeeds with 0.
  size_t moved = 9;
  EXPECT_EQ(fs.ReadSome(file, buffer, moved), dos::kOk);
  EXPECT_EQ(moved, 2u);
  EXPECT_EQ(fs.ReadSome(file, buffer, moved), dos::kOk);
  EXPECT_EQ(moved, 0u);
  // Only 3 bytes follow position 4, one fewer than the buffer holds: Read answers with an error
  // where ReadSome would report a short count.
  ASSERT_EQ(fs.Seek(file, 4), dos::kOk);
  EXPECT_EQ(fs.Read(file, buffer), dos::kReadPastEnd);
  EXPECT_EQ(fs.Flush(file), dos::kOk);
  EXPECT_EQ(fs.StartWriteback(file), dos::kOk);
  EXPECT_EQ(fs.Close(file), dos::kOk);
  EXPECT_EQ(Text(this->side().Read("D/FILE.DAT")), std::string("abc\0\0fg", 7));

  // A closed handle names no file.
  EXPECT_EQ(fs.Close(file), dos::kInvalidHandle);
  EXPECT_EQ(fs.Read(file, buffer), dos::kInvalidHandle);
  EXPECT_EQ(fs.Write(file, AsBytes("x")), dos::kInvalidHandle);
  EXPECT_EQ(fs.Size(file, number), dos::kInvalidHandle);
  EXPECT_EQ(fs.Flush(file), dos::kInvalidHandle);
  EXPECT_EQ(fs.TakeOwnerAndMode(file, "D\\FILE.DAT"), dos::kInvalidHandle);
}

// A handle open on a file that Create replaces keeps the old bytes.
TYPED_TEST(MemoryFileSystemTest, CreateAlwaysMakesANewFile) {
  FileSystem& fs = this->fs();
  // Both handles are open under one name at once, which shows that Create made a second file and
  // did not empty the first.
  FileHandle old_file, new_file;
  ASSERT_EQ(fs.OpenExisting("D\\FILE.DAT", old_file), dos::kOk);
  ASSERT_EQ(fs.Create("D\\FILE.DAT", new_file), dos::kOk);
  // The model is a read-only file, yet the write through the new handle must still succeed.
  EXPECT_EQ(fs.TakeOwnerAndMode(new_file, "D\\RONLY.DAT"), dos::kOk);
  uint32_t size = 9;
  EXPECT_EQ(fs.Size(new_file, size), dos::kOk);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(fs.Write(new_file, AsBytes("new")), dos::kOk);
  std::vector<uint8_t> buffer(3);
  EXPECT_EQ(fs.Read(old_file, buffer), dos::kOk);
  EXPECT_EQ(Text(buffer), "abc");
  EXPECT_EQ(fs.Close(old_file), dos::kOk);
  EXPECT_EQ(fs.Close(new_file), dos::kOk);
  EXPECT_EQ(Text(this->side().Read("D/FILE.DAT")), "new");
}

TYPED_TEST(MemoryFileSystemTest, RenamesAndLinksNeverReplace) {
  FileSystem& fs = this->fs();
  this->side().Write("D/OTHER.DAT", "other");
  struct Case {
    std::string_view from, to;
    DosError error;
  };
  // The first two targets are taken, the third lies in another directory. For X\FILE.DAT the
  // missing directory wins over the differing one, and D as the source is refused although F is
  // free.
  const Case cases[] = {
      {"D\\FILE.DAT", "D\\OTHER.DAT", dos::kAccessDenied},
      {"D\\FILE.DAT", "D\\RONLY.DAT", dos::kAccessDenied},
      {"D\\FILE.DAT", "E\\FILE.DAT", dos::kAccessDenied},
      {"D\\FILE.DAT", "X\\FILE.DAT", dos::kPathNotFound},
      {"D\\NONE.DAT", "D\\NEW.DAT", dos::kFileNotFound},
      {"X\\NONE.DAT", "X\\NEW.DAT", dos::kPathNotFound},
      {"D", "F", dos::kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + std::string(c.to));
    // A refused call changes nothing, so Link can be tried on the same pair right after Rename and
    // must give the same error.
    EXPECT_EQ(fs.Rename(c.from, c.to), c.error);
    EXPECT_EQ(fs.Link(c.from, c.to), c.error);
  }
  // After all the refusals the directory holds what it held before, with no stray new name.
  EXPECT_EQ(this->side().List("D"),
            (std::vector<std::string>{"FILE.DAT", "OTHER.DAT", "RONLY.DAT"}));

  // A read-only file may move; a link shares the bytes of its file.
  EXPECT_EQ(fs.Rename("D\\RONLY.DAT", "D\\MOVED.DAT"), dos::kOk);
  EXPECT_EQ(fs.Link("D\\FILE.DAT", "D\\SECOND.DAT"), dos::kOk);
  FileHandle file;
  // Writes through the second name: one byte at position 0 turns "abc" into "xbc", which is then
  // read through the first.
  ASSERT_EQ(fs.OpenExisting("D\\SECOND.DAT", file), dos::kOk);
  EXPECT_EQ(fs.Write(file, AsBytes("x")), dos::kOk);
  EXPECT_EQ(fs.Close(file), dos::kOk);
  EXPECT_EQ(Text(this->side().Read("D/FILE.DAT")), "xbc");
  EXPECT_EQ(this->side().List("D"),
            (std::vector<std::string>{"FILE.DAT", "MOVED.DAT", "OTHER.DAT",
                                      "SECOND.DAT"}));
}

TYPED_TEST(MemoryFileSystemTest, RenameOverReplacesOnlyAWritableFile) {
  FileSystem& fs = this->fs();
  this->side().Write("D/NEW.TMP", "new");
  // The refused calls come first and must leave NEW.TMP in place, since the last call still needs
  // it as its source.
  EXPECT_EQ(fs.RenameOver("D\\NEW.TMP", "D\\NONE.DAT"), dos::kFileNotFound);
  EXPECT_EQ(fs.RenameOver("D\\NEW.TMP", "D\\RONLY.DAT"), dos::kAccessDenied);
  EXPECT_EQ(fs.RenameOver("D\\NONE.TMP", "D\\FILE.DAT"), dos::kFileNotFound);
  EXPECT_EQ(fs.RenameOver("D\\NEW.TMP", "E\\FILE.DAT"), dos::kAccessDenied);
  EXPECT_EQ(fs.RenameOver("D\\NEW.TMP", "D\\FILE.DAT"), dos::kOk);
  // The source name is gone and the target appears once, now with the new contents.
  EXPECT_EQ(this->side().List("D"),
            (std::vector<std::string>{"FILE.DAT", "RONLY.DAT"}));
  EXPECT_EQ(Text(this->side().Read("D/FILE.DAT")), "new");
}

TYPED_TEST(MemoryFileSystemTest, DirectoryFlushAndLockNeedTheDirectory) {
  FileSystem& fs = this->fs();
  EXPECT_EQ(fs.FlushDirectory("D\\FILE.DAT"), dos::kOk);
  // Locked twice with no release between, and both must succeed.
  EXPECT_EQ(fs.LockDirectory("D\\FILE.DAT"), dos::kOk);
  EXPECT_EQ(fs.LockDirectory("D\\FILE.DAT"), dos::kOk);
  EXPECT_EQ(fs.FlushDirectory("X\\FILE.DAT"), dos::kPathNotFound);
  EXPECT_EQ(fs.LockDirectory("X\\FILE.DAT"), dos::kPathNotFound);
}

}  // namespace
}  // namespace balvore::test
