#include "platform/host_file_reader.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "support/scratch_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace balvore {
namespace {

using test::ScratchDir;

constexpr uint64_t kGiB = uint64_t{1} << 30;

// `path` as the program's arguments give it: on Windows in the ANSI code
// page, which must hold every character of it.
std::string ArgumentOf(const std::filesystem::path& path) {
#ifdef _WIN32
  const std::wstring wide = path.wstring();
  const int size = static_cast<int>(wide.size());
  BOOL lossy = FALSE;
  const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr,
                                         0, nullptr, &lossy);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), size, narrow.data(), length,
                      nullptr, &lossy);
  EXPECT_FALSE(lossy) << "the ANSI code page cannot hold the test's name";
  return narrow;
#else
  return path.string();
#endif
}

std::string Text(const std::vector<uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

void WriteAt(const std::filesystem::path& path, uint64_t offset,
             std::string_view text) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  ASSERT_TRUE(file.good());
}

TEST(HostFileReaderTest, OpensOnlyRegularFilesAndTellsWhyNot) {
  ScratchDir dir;
  dir.Write("D/MAREAS.DAT", "records");
  dir.MakeDirectory("D/SUB");
  // A name far over a DOS name's 79 characters is still a host path.
  const std::string long_name = std::string(120, 'n') + ".DAT";
  dir.Write(long_name, "long");
  struct Case {
    const char* what;
    std::string path;
    DosError error;
    bool not_a_file;
  };
  std::vector<Case> cases = {
      {"a file", ArgumentOf(dir / "D/MAREAS.DAT"), dos::kOk, false},
      {"a long name", ArgumentOf(dir / long_name), dos::kOk, false},
      {"missing", ArgumentOf(dir / "D/MAREAS.BAK"), dos::kFileNotFound, false},
      {"no directory", ArgumentOf(dir / "E/MAREAS.DAT"), dos::kPathNotFound,
       false},
      {"a directory", ArgumentOf(dir / "D/SUB"), dos::kAccessDenied, true},
      {"empty", "", dos::kFileNotFound, false},
      {"a NUL", std::string("D\0X", 3), dos::kPathNotFound, false},
  };
#ifndef _WIN32
  // A file through a link is the user's own name for it; a FIFO is refused
  // without waiting for a writer.
  std::filesystem::create_symlink("D/MAREAS.DAT", dir / "LINK.DAT");
  std::filesystem::create_symlink("D/NOWHERE", dir / "DANGLING.DAT");
  ASSERT_EQ(mkfifo((dir / "FIFO.DAT").c_str(), 0644), 0);
  cases.push_back({"a link", (dir / "LINK.DAT").string(), dos::kOk, false});
  cases.push_back({"a dangling link", (dir / "DANGLING.DAT").string(),
                   dos::kFileNotFound, false});
  cases.push_back(
      {"a FIFO", (dir / "FIFO.DAT").string(), dos::kAccessDenied, true});
  cases.push_back({"a file as directory", (dir / "D/MAREAS.DAT/X").string(),
                   dos::kPathNotFound, false});
#endif
  for (const Case& c : cases) {
    HostFileReader file;
    EXPECT_EQ(file.Open(c.path), c.error) << c.what;
    EXPECT_EQ(file.not_a_file(), c.not_a_file) << c.what;
    if (c.error) {
      std::vector<uint8_t> byte(1);
      EXPECT_EQ(file.ReadAt(0, byte), dos::kInvalidHandle) << c.what;
    }
  }
  HostFileReader file;
  ASSERT_EQ(file.Open(ArgumentOf(dir / "D/MAREAS.DAT")), dos::kOk);
  std::vector<uint8_t> bytes(4);
  EXPECT_EQ(file.size(), 7u);
  ASSERT_EQ(file.ReadAt(3, bytes), dos::kOk);
  EXPECT_EQ(Text(bytes), "ords");
  // A second Open closes the first file; a failed one leaves none open.
  ASSERT_EQ(file.Open(ArgumentOf(dir / long_name)), dos::kOk);
  EXPECT_EQ(file.size(), 4u);
  EXPECT_EQ(file.Open(ArgumentOf(dir / "D/SUB")), dos::kAccessDenied);
  EXPECT_EQ(file.size(), 0u);
  EXPECT_EQ(file.ReadAt(0, bytes), dos::kInvalidHandle);
}

// Sizes and offsets past 4 GiB, where a DOS file has none: a sparse file of
// 5 GiB, read at its start, past 4 GiB and over its end.
TEST(HostFileReaderTest, ReadsFilesOverFourGibibytesAnywhere) {
  ScratchDir dir;
  dir.Write("HUGE.DAT", "HEAD");
  std::error_code error;
  test::MakeSparseFile(dir / "HUGE.DAT", 5 * kGiB, error);
  if (error) GTEST_SKIP() << "no 5 GiB sparse file here: " << error.message();
  WriteAt(dir / "HUGE.DAT", 4 * kGiB + 4, "PAST");
  WriteAt(dir / "HUGE.DAT", 5 * kGiB - 4, "TAIL");

  HostFileReader file;
  ASSERT_EQ(file.Open(ArgumentOf(dir / "HUGE.DAT")), dos::kOk);
  EXPECT_EQ(file.size(), 5 * kGiB);
  std::vector<uint8_t> bytes(4);
  ASSERT_EQ(file.ReadAt(4 * kGiB + 4, bytes), dos::kOk);
  EXPECT_EQ(Text(bytes), "PAST");
  ASSERT_EQ(file.ReadAt(5 * kGiB - 4, bytes), dos::kOk);
  EXPECT_EQ(Text(bytes), "TAIL");
  ASSERT_EQ(file.ReadAt(0, bytes), dos::kOk);
  EXPECT_EQ(Text(bytes), "HEAD");
  EXPECT_EQ(file.ReadAt(5 * kGiB - 2, bytes), dos::kReadPastEnd);
  EXPECT_EQ(file.ReadAt(6 * kGiB, bytes), dos::kReadPastEnd);
}

// A file cut short after it was opened ends before the bytes its size
// promised.
TEST(HostFileReaderTest, AFileCutShortAfterItOpenedEndsTooSoon) {
  ScratchDir dir;
  dir.Write("IMAIL.AR", std::string(100, 'a'));
  HostFileReader file;
  ASSERT_EQ(file.Open(ArgumentOf(dir / "IMAIL.AR")), dos::kOk);
  std::filesystem::resize_file(dir / "IMAIL.AR", 10);
  std::vector<uint8_t> bytes(20);
  EXPECT_EQ(file.size(), 100u);
  EXPECT_EQ(file.ReadAt(0, bytes), dos::kReadPastEnd);
}

TEST(HostFileReaderTest, FileNameIsTheLastPartOfThePath) {
  struct Case {
    std::string_view path, name;
  };
  const Case cases[] = {
      {"MAREAS.DAT", "MAREAS.DAT"},          {"dir/sub/IMAIL.AR", "IMAIL.AR"},
      {"/CONFIG.BAK", "CONFIG.BAK"},         {"dir/", ""},
#ifdef _WIN32
      {"C:\\bbs\\MAREAS.TMP", "MAREAS.TMP"}, {"C:IMAIL.CF", "IMAIL.CF"},
      {"dir\\sub/CONFIG.DAT", "CONFIG.DAT"},
#else
      {"dir\\MAREAS.DAT", "dir\\MAREAS.DAT"},  // a backslash is a character
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(HostFileName(c.path), c.name) << c.path;
}

#ifdef _WIN32

// A name beyond ASCII is opened by its UTF-16 name, made from the code page
// the arguments come in.
TEST(HostFileReaderTest, NamesBeyondAsciiAreOpenedByTheirWideName) {
  ScratchDir dir;
  const std::filesystem::path path = dir.path() / L"caf\u00e9 \u00c4rea.DAT";
  std::ofstream(path, std::ios::binary) << "wide";
  HostFileReader file;
  ASSERT_EQ(file.Open(ArgumentOf(path)), dos::kOk);
  std::vector<uint8_t> bytes(4);
  ASSERT_EQ(file.ReadAt(0, bytes), dos::kOk);
  EXPECT_EQ(Text(bytes), "wide");
}

// A path longer than MAX_PATH, given in its plain form.
TEST(HostFileReaderTest, PathsOverMaxPathAreOpened) {
  ScratchDir dir;
  std::wstring path =
      L"\\\\?\\" + std::filesystem::absolute(dir.path()).wstring();
  for (int level = 0; level < 4; ++level) {
    path += L"\\" + std::wstring(80, L'd');
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << GetLastError();
  }
  path += L"\\MAREAS.DAT";
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE) << GetLastError();
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(handle, "long", 4, &put, nullptr));
  CloseHandle(handle);
  const std::filesystem::path plain(path.substr(4));
  ASSERT_GT(plain.wstring().size(), size_t{MAX_PATH});
  HostFileReader file;
  ASSERT_EQ(file.Open(ArgumentOf(plain)), dos::kOk);
  EXPECT_EQ(file.size(), 4u);
  std::vector<uint8_t> bytes(4);
  ASSERT_EQ(file.ReadAt(0, bytes), dos::kOk);
  EXPECT_EQ(Text(bytes), "long");
  EXPECT_EQ(file.Open(ArgumentOf(plain.parent_path() / "MAREAS.BAK")),
            dos::kFileNotFound);
  // The scratch directory's removal cannot take such a path: the tree goes
  // by its extended-length names.
  ASSERT_TRUE(DeleteFileW(path.c_str()));
  for (int level = 0; level < 4; ++level) {
    path.resize(path.find_last_of(L'\\'));
    ASSERT_TRUE(RemoveDirectoryW(path.c_str())) << GetLastError();
  }
}

#else

// A file its reader may not read: 5. Only root can become another user, and
// only another user is refused where root runs the tests.
TEST(HostFileReaderTest, AFileThatMayNotBeReadIsAccessDenied) {
  ScratchDir dir;
  dir.Write("CONFIG.DAT", "secret");
  ASSERT_EQ(chmod((dir / "CONFIG.DAT").c_str(), 0600), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string path = (dir / "CONFIG.DAT").string();
  const auto open_as = [&path](bool other_user) {
    const pid_t pid = fork();
    if (pid == 0) {
      constexpr uid_t kNobody = 65534;
      if (other_user && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 ||
                         setuid(kNobody) != 0)) {
        _exit(255);
      }
      HostFileReader file;
      _exit(file.Open(path).number());
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(open_as(false), 0);
  if (geteuid() == 0) {
    EXPECT_EQ(open_as(true), 5);
  } else {
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    EXPECT_EQ(open_as(false), 5);
  }
}

#endif

}  // namespace
}  // namespace balvore
