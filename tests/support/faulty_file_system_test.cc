/*
 * Runs FaultyFileSystem over a HostFileSystem in a scratch directory and checks three things
 * against each other: what the caller gets back, what the wrapper counted and logged, and what is
 * left on disk. ReplaceRun is the sample program for the clean run and for the run that fails each
 * call in turn; the other tests make their calls directly. The expected numbers depend on the
 * exact order of calls, so adding or moving one in a test or in ReplaceRun changes the fail_at
 * values and the lists below it.
 */
#include "support/faulty_file_system.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "platform/file_presence.h"
#include "platform/host_file_system.h"
#include "support/scratch_dir.h"

namespace balvore::test {
namespace {

using test::ScratchDir;

// The span only points into `text`, so the characters must outlive the call; the string literals
// used here do. The terminating zero is not part of it, which is why "data" is logged as "Write
// 4".
std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Reads through the scratch directory and not through the wrapper, so looking at the result adds
// nothing to the count or the log. An empty map means that D holds no files.
std::map<std::string, std::string> Contents(const ScratchDir& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : dir.List("D")) {
    const test::Bytes bytes = dir.Read("D/" + name);
    files[name] = std::string(bytes.begin(), bytes.end());
  }
  return files;
}

// Writes a file and renames it into place, the way the program replaces its
// files; stops at the first failure and returns its DOS error number. -1 when
// the final test finds no file.
int ReplaceRun(FileSystem& fs) {
  FileHandle file;
  DosError error = fs.Create("D\\NEW.TMP", file);
  // A step runs only while `error` is still clear, so the first failure skips all that follow, the
  // Close included. After a failed Write the handle is therefore still open when the test looks at
  // the disk.
  if (!error) error = fs.Write(file, AsBytes("data"));
  if (!error) error = fs.StartWriteback(file);
  if (!error) error = fs.Flush(file);
  if (!error) error = fs.Close(file);
  if (!error) error = fs.Rename("D\\NEW.TMP", "D\\NEW.DAT");
  if (!error) error = fs.FlushDirectory("D\\NEW.DAT");
  if (error) return error.number();
  // This check goes through `fs` too and adds calls 8 and 9, an OpenExisting and a Close. Its
  // failure gives -1 and not a DOS number, because the function only answers yes or no.
  return OpensForReadWrite(fs, "D\\NEW.DAT") ? 0 : -1;
}

TEST(FaultyFileSystemTest, CleanRunCountsAndLogsEveryCall) {
  ScratchDir dir;
  dir.MakeDirectory("D");
  HostFileSystem host(dir.path().string());
  // With fail_at 0 nothing fails, so the error given here is never returned.
  FaultyFileSystem fs(host, 0, dos::kGeneralFailure);

  EXPECT_EQ(ReplaceRun(fs), 0);
  // Seven calls come from the replacement itself and two from the final check.
  EXPECT_EQ(fs.operations(), 9);
  EXPECT_EQ(fs.log(), (std::vector<std::string>{
                          "Create D\\NEW.TMP",
                          "Write 4",
                          "StartWriteback",
                          "Flush",
                          "Close",
                          "Rename D\\NEW.TMP -> D\\NEW.DAT",
                          "FlushDirectory D\\NEW.DAT",
                          "OpenExisting D\\NEW.DAT",
                          "Close",
                      }));
}

TEST(FaultyFileSystemTest, FailsExactlyTheKthCallWithoutReachingTheInner) {
  using Files = std::map<std::string, std::string>;
  // One row per call of the clean run: which call fails, what ReplaceRun then returns, how many
  // calls were made and what D holds. For rows 1 to 7 the count equals fail_at, because the run
  // stops at the failure. The files show how far it came: row 2 has an empty NEW.TMP since the
  // Write never reached the disk, and row 7 already has NEW.DAT since only the FlushDirectory
  // after the Rename failed.
  struct Case {
    int fail_at;
    int result;
    int operations;
    Files after;
  };
  const Case cases[] = {
      {1, 162, 1, {}},
      {2, 162, 2, {{"NEW.TMP", ""}}},
      {3, 162, 3, {{"NEW.TMP", "data"}}},
      {4, 162, 4, {{"NEW.TMP", "data"}}},
      {5, 162, 5, {{"NEW.TMP", "data"}}},
      {6, 162, 6, {{"NEW.TMP", "data"}}},
      {7, 162, 7, {{"NEW.DAT", "data"}}},
      {8, -1, 8, {{"NEW.DAT", "data"}}},  // OpensForReadWrite takes it up
      {9, 0, 9, {{"NEW.DAT", "data"}}},   // a failed close does not count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fail_at);
    // Made anew for each row, so that files left by one failure cannot show up in the next row's
    // result, and the new wrapper counts from 1 again.
    ScratchDir dir;
    dir.MakeDirectory("D");
    HostFileSystem host(dir.path().string());
    FaultyFileSystem fs(host, c.fail_at, dos::kGeneralFailure);

    EXPECT_EQ(ReplaceRun(fs), c.result);
    EXPECT_EQ(fs.operations(), c.operations);
    EXPECT_EQ(Contents(dir), c.after);
  }
}

TEST(FaultyFileSystemTest, CallsAfterTheFailedOnePassThrough) {
  ScratchDir dir;
  dir.Write("D/OLD.DAT", "abcdef");
  HostFileSystem host(dir.path().string());
  // Call 3 is the first Write, after the open and the Seek.
  FaultyFileSystem fs(host, 3, dos::kDiskFull);

  FileHandle id;
  ASSERT_EQ(fs.OpenExisting("D\\OLD.DAT", id), dos::kOk);
  ASSERT_EQ(fs.Seek(id, 6), dos::kOk);
  EXPECT_EQ(fs.Write(id, AsBytes("gh")), dos::kDiskFull);
  // The failed Write did not move the inner position, so it is still 6 and "ij" lands where "gh"
  // would have gone: 6 old bytes and 2 new ones make the size of 8 checked below.
  EXPECT_EQ(fs.Write(id, AsBytes("ij")), dos::kOk);

  uint32_t number = 0;
  bool at_end = false;
  std::vector<uint8_t> buffer(3);
  size_t moved = 0;
  EXPECT_EQ(fs.Size(id, number), dos::kOk);
  EXPECT_EQ(number, 8u);
  EXPECT_EQ(fs.Position(id, number), dos::kOk);
  EXPECT_EQ(number, 8u);
  EXPECT_EQ(fs.AtEnd(id, at_end), dos::kOk);
  EXPECT_TRUE(at_end);
  EXPECT_EQ(fs.Seek(id, 0), dos::kOk);
  EXPECT_EQ(fs.Read(id, buffer), dos::kOk);
  // The Read before took bytes 0 to 2 of the 8, so a full 3 bytes are still there for this one to
  // move.
  EXPECT_EQ(fs.ReadSome(id, buffer, moved), dos::kOk);
  EXPECT_EQ(moved, 3u);
  EXPECT_EQ(fs.Close(id), dos::kOk);
  const test::Bytes written = dir.Read("D/OLD.DAT");
  EXPECT_EQ(std::string(written.begin(), written.end()), "abcdefij");
  EXPECT_EQ(fs.OpenForReading("D\\OLD.DAT", id), dos::kOk);
  EXPECT_EQ(fs.Close(id), dos::kOk);
  EXPECT_EQ(fs.Delete("D\\OLD.DAT"), dos::kOk);

  EXPECT_TRUE(dir.List("D").empty());
  EXPECT_EQ(fs.operations(), 14);
  EXPECT_EQ(
      fs.log(),
      (std::vector<std::string>{
          "OpenExisting D\\OLD.DAT", "Seek 6", "Write 2", "Write 2", "Size",
          "Position", "AtEnd", "Seek 0", "Read 3", "ReadSome 3", "Close",
          "OpenForReading D\\OLD.DAT", "Close", "Delete D\\OLD.DAT"}));
  // The failed call's error, and the numbers the calls gave back.
  EXPECT_EQ(fs.outcomes(),
            (std::vector<std::string>{"0", "0", "101", "0", "0 8", "0 8", "0 1",
                                      "0", "0", "0 3", "0", "0", "0", "0"}));
}

// A crash after call k: calls 1 to k happen, call k + 1 throws, and no call
// after it, the close of unwinding included, reaches the disk.
TEST(FaultyFileSystemTest, CrashStopsDeadAfterTheKthCall) {
  ScratchDir dir;
  dir.MakeDirectory("D");
  HostFileSystem host(dir.path().string());
  FaultyFileSystem fs(host, FaultyFileSystem::Crash{2});

  FileHandle file;
  ASSERT_EQ(fs.Create("D\\NEW.TMP", file), dos::kOk);
  ASSERT_EQ(fs.Write(file, AsBytes("data")), dos::kOk);
  EXPECT_FALSE(fs.crashed());
  // The third call is one more than the two allowed. No other exception is in flight, so it throws
  // instead of only returning an error.
  EXPECT_THROW(IgnoreDosError(fs.Flush(file)), FaultyFileSystem::Crashed);
  EXPECT_TRUE(fs.crashed());
  // The exception has been caught by now, yet the wrapper stays dead: the Rename returns an error
  // and adds nothing to the count or the outcomes, and NEW.TMP keeps its name.
  EXPECT_EQ(fs.Rename("D\\NEW.TMP", "D\\NEW.DAT"), dos::kGeneralFailure);
  EXPECT_EQ(fs.operations(), 3);
  EXPECT_EQ(fs.outcomes(), (std::vector<std::string>{"0", "0", "crash"}));
  EXPECT_EQ(Contents(dir),
            (std::map<std::string, std::string>{{"NEW.TMP", "data"}}));
}

TEST(FaultyFileSystemTest, NewOperationsPassThroughAndAreLogged) {
  ScratchDir dir;
  dir.Write("D/OLD.DAT", "old");
  HostFileSystem host(dir.path().string());
  FaultyFileSystem fs(host, 0, dos::kGeneralFailure);

  FileHandle file;
  ASSERT_EQ(fs.Create("D\\NEW.TMP", file), dos::kOk);
  EXPECT_EQ(fs.TakeOwnerAndMode(file, "D\\OLD.DAT"), dos::kOk);
  EXPECT_EQ(fs.Write(file, AsBytes("new")), dos::kOk);
  EXPECT_EQ(fs.Close(file), dos::kOk);
  EXPECT_EQ(fs.LockDirectory("D\\OLD.DAT"), dos::kOk);
  // The link has to come before RenameOver. It gives the old contents a second name, so they
  // survive as OLD.BAK when OLD.DAT is replaced; the other way round both names would hold "new".
  EXPECT_EQ(fs.Link("D\\OLD.DAT", "D\\OLD.BAK"), dos::kOk);
  EXPECT_EQ(fs.RenameOver("D\\NEW.TMP", "D\\OLD.DAT"), dos::kOk);

  EXPECT_EQ(Contents(dir), (std::map<std::string, std::string>{
                               {"OLD.BAK", "old"}, {"OLD.DAT", "new"}}));
  EXPECT_EQ(fs.log(), (std::vector<std::string>{
                          "Create D\\NEW.TMP", "TakeOwnerAndMode D\\OLD.DAT",
                          "Write 3", "Close", "LockDirectory D\\OLD.DAT",
                          "Link D\\OLD.DAT -> D\\OLD.BAK",
                          "RenameOver D\\NEW.TMP -> D\\OLD.DAT"}));
}

// The opens that follow a link reach the inner file system as such (here
// through a symbolic link, which the plain opens refuse).
TEST(FaultyFileSystemTest, OpensFollowingALinkPassThroughAndAreLogged) {
#ifdef _WIN32
  // Returns from the test at once, so nothing below runs there.
  GTEST_SKIP() << "Windows makes symbolic links only with a privilege";
#endif
  ScratchDir dir;
  dir.Write("D/OLD.DAT", "old");
  // The target is relative to the directory of the link, so "OLD.DAT" means the file beside it in
  // D.
  std::filesystem::create_symlink("OLD.DAT", dir / "D/LINK.DAT");
  HostFileSystem host(dir.path().string());
  // Call 3 is the first OpenForReadingFollowingLink, after one open and its Close. The same open
  // then succeeds as call 4, which shows that the link itself was not the cause.
  FaultyFileSystem fs(host, 3, dos::kAccessDenied);

  FileHandle file;
  ASSERT_EQ(fs.OpenExistingFollowingLink("D\\LINK.DAT", file), dos::kOk);
  EXPECT_EQ(fs.Close(file), dos::kOk);
  EXPECT_EQ(fs.OpenForReadingFollowingLink("D\\LINK.DAT", file),
            dos::kAccessDenied);
  ASSERT_EQ(fs.OpenForReadingFollowingLink("D\\LINK.DAT", file), dos::kOk);
  EXPECT_EQ(fs.Close(file), dos::kOk);
  EXPECT_EQ(fs.log(), (std::vector<std::string>{
                          "OpenExistingFollowingLink D\\LINK.DAT", "Close",
                          "OpenForReadingFollowingLink D\\LINK.DAT",
                          "OpenForReadingFollowingLink D\\LINK.DAT", "Close"}));
  EXPECT_EQ(fs.outcomes(), (std::vector<std::string>{"0", "0", "5", "0", "0"}));
}

}  // namespace
}  // namespace balvore::test
