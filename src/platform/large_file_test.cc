// Files over 2 GiB: DOS offsets and sizes are 32 bits without a sign, so a
// file of up to 4 GiB - 1 bytes is read, written and measured through them on
// every host, a 32-bit one too; a larger file has no DOS size.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "platform/host_file_system.h"
#include "support/scratch_dir.h"

namespace balvore {
namespace {

constexpr uint64_t kGiB = uint64_t{1} << 30;

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A sparse file of `size` bytes, so no test writes gigabytes (on Windows
// too, where a resize by the C library would write them).
void MakeSparse(const test::ScratchDir& dir, std::string_view name,
                uint64_t size) {
  std::error_code error;
  test::MakeSparseFile(dir / name, size, error);
  ASSERT_FALSE(error) << error.message();
}

TEST(LargeFileTest, OffsetsAndSizesPastTwoGibibytes) {
  test::ScratchDir dir;
  MakeSparse(dir, "BIG.DAT", 3 * kGiB);
  HostFileSystem fs(dir.path().string());
  FileHandle file;
  ASSERT_EQ(fs.OpenExisting("BIG.DAT", file), dos::kOk);

  uint32_t size = 0;
  ASSERT_EQ(fs.Size(file, size), dos::kOk);
  EXPECT_EQ(size, 3 * kGiB);
  // The last four bytes, written, read back and the end reached.
  const uint32_t last = static_cast<uint32_t>(3 * kGiB - 4);
  ASSERT_EQ(fs.Seek(file, last), dos::kOk);
  ASSERT_EQ(fs.Write(file, AsBytes("TAIL")), dos::kOk);
  uint32_t position = 0;
  ASSERT_EQ(fs.Position(file, position), dos::kOk);
  EXPECT_EQ(position, 3 * kGiB);
  bool at_end = false;
  ASSERT_EQ(fs.AtEnd(file, at_end), dos::kOk);
  EXPECT_TRUE(at_end);
  std::vector<uint8_t> read(4);
  ASSERT_EQ(fs.Seek(file, last), dos::kOk);
  ASSERT_EQ(fs.Read(file, read), dos::kOk);
  EXPECT_EQ(std::string(read.begin(), read.end()), "TAIL");
  // Past the end, nothing more to read.
  ASSERT_EQ(fs.Read(file, read), dos::kReadPastEnd);
  ASSERT_EQ(fs.Close(file), dos::kOk);
  EXPECT_EQ(std::filesystem::file_size(dir / "BIG.DAT"), 3 * kGiB);
}

TEST(LargeFileTest, FileOfFourGibibytesOrMoreHasNoDosSize) {
  test::ScratchDir dir;
  MakeSparse(dir, "HUGE.DAT", 4 * kGiB);
  HostFileSystem fs(dir.path().string());
  FileHandle file;
  ASSERT_EQ(fs.OpenExisting("HUGE.DAT", file), dos::kOk);
  uint32_t size = 7;
  EXPECT_EQ(fs.Size(file, size), dos::kGeneralFailure);
  EXPECT_EQ(size, 7u) << "a size cut to 32 bits";
  ASSERT_EQ(fs.Close(file), dos::kOk);
}

}  // namespace
}  // namespace balvore
