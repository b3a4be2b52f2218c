#include "inspect/input_file.h"

#include <filesystem>
#include <istream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "inspect/inspect_error.h"
#include "support/scratch_dir.h"

namespace balvore::inspect {
namespace {

std::string Streamed(InputFile& file, size_t piece) {
  InputFileBuffer buffer(file, piece);
  std::istream in(&buffer);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A stream of the file's bytes in pieces of any size, the last one short;
// a file cut short while it is streamed is refused by its name.
TEST(InputFileBufferTest, StreamsTheFilePieceByPiece) {
  test::ScratchDir dir;
  const std::string text = "{\"plan\": {\"exit_code\": 0}}\n";
  dir.Write("plan.json", text);
  InputFile file((dir / "plan.json").string());
  for (size_t piece : {size_t{1}, size_t{3}, text.size(), size_t{64 * 1024}}) {
    EXPECT_EQ(Streamed(file, piece), text) << piece;
  }
  InputFileBuffer buffer(file, 4);
  std::istream in(&buffer);
  EXPECT_EQ(in.get(), '{');
  std::filesystem::resize_file(dir / "plan.json", 6);
  std::string read;
  try {
    // The reader that took the stream sees the refusal, not a short file.
    for (auto c = buffer.sbumpc(); c != std::char_traits<char>::eof();
         c = buffer.sbumpc()) {
      read += static_cast<char>(c);
    }
    ADD_FAILURE() << "read to an end: " << read;
  } catch (const InspectError& error) {
    EXPECT_EQ(error.exit_code(), kExitBadFile);
    EXPECT_EQ(std::string(error.what()),
              (dir / "plan.json").string() +
                  " cannot be read: the file ends too soon (DOS error 100)");
  }
  EXPECT_EQ(read, "\"pl");
}

// A large read (sgetn) takes what is left of the piece, then the rest from
// the file, up to its end; after a seek it reads from there.
TEST(InputFileBufferTest, LargeReadsTakeThePieceThenTheFile) {
  test::ScratchDir dir;
  const std::string text = "0123456789abcdefghij";
  dir.Write("plan.json", text);
  InputFile file((dir / "plan.json").string());
  InputFileBuffer buffer(file, 4);
  EXPECT_EQ(buffer.sbumpc(), '0');
  std::string read(32, '-');
  EXPECT_EQ(buffer.sgetn(read.data(), 10), 10);
  EXPECT_EQ(read.substr(0, 10), "123456789a");
  EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur), 11);
  EXPECT_EQ(buffer.sgetn(read.data(), 32), 9);
  EXPECT_EQ(read.substr(0, 9), "bcdefghij");
  EXPECT_EQ(buffer.sgetn(read.data(), 32), 0);
  EXPECT_EQ(buffer.pubseekpos(5), 5);
  EXPECT_EQ(buffer.sgetn(read.data(), 3), 3);
  EXPECT_EQ(read.substr(0, 3), "567");
  EXPECT_EQ(buffer.sbumpc(), '8');
}

}  // namespace
}  // namespace balvore::inspect
