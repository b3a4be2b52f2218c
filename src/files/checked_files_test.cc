#include "files/checked_files.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/run_end.h"
#include "platform/dos_error.h"

namespace balvore {
namespace {

// One in-memory file, enough to drive the checked layer.
class OneFileSystem : public FileSystem {
 public:
  explicit OneFileSystem(std::string content) : content_(std::move(content)) {}

  DosError OpenExisting(std::string_view, FileHandle& file) override {
    return Open(file);
  }
  DosError OpenForReading(std::string_view, FileHandle& file) override {
    return Open(file);
  }
  DosError Create(std::string_view, FileHandle&) override {
    return dos::kAccessDenied;
  }
  DosError TakeOwnerAndMode(FileHandle, std::string_view) override {
    return dos::kAccessDenied;
  }
  DosError Read(FileHandle file, std::span<uint8_t> buffer) override {
    size_t moved = 0;
    if (const DosError error = ReadSome(file, buffer, moved)) return error;
    return moved == buffer.size() ? dos::kOk : dos::kReadPastEnd;
  }
  DosError ReadSome(FileHandle, std::span<uint8_t> buffer,
                    size_t& moved) override {
    moved = std::min(buffer.size(), content_.size() - position_);
    std::copy_n(content_.begin() + position_, moved, buffer.begin());
    position_ += moved;
    return dos::kOk;
  }
  DosError Write(FileHandle, std::span<const uint8_t>) override {
    return dos::kDiskFull;
  }
  DosError Seek(FileHandle, uint32_t) override { return dos::kOk; }
  DosError Size(FileHandle, uint32_t& size) override {
    size = static_cast<uint32_t>(content_.size());
    return dos::kOk;
  }
  DosError Position(FileHandle, uint32_t& position) override {
    position = static_cast<uint32_t>(position_);
    return dos::kOk;
  }
  DosError AtEnd(FileHandle, bool& at_end) override {
    at_end = position_ >= content_.size();
    return dos::kOk;
  }
  DosError Flush(FileHandle) override { return dos::kOk; }
  DosError StartWriteback(FileHandle) override { return dos::kOk; }
  DosError Close(FileHandle) override {
    ++closes;
    return dos::kOk;
  }
  DosError Delete(std::string_view) override { return dos::kFileNotFound; }
  DosError Rename(std::string_view, std::string_view) override {
    return dos::kAccessDenied;
  }
  DosError Link(std::string_view, std::string_view) override {
    return dos::kAccessDenied;
  }
  DosError RenameOver(std::string_view, std::string_view) override {
    return dos::kAccessDenied;
  }
  DosError FlushDirectory(std::string_view) override { return dos::kOk; }
  DosError LockDirectory(std::string_view) override { return dos::kOk; }

  int closes = 0;

 private:
  DosError Open(FileHandle& file) {
    file = MakeHandle(1);
    return dos::kOk;
  }
  std::string content_;
  size_t position_ = 0;
};

// Reads every line of `content` until the end-of-file test says so.
std::vector<std::string> Lines(const std::string& content) {
  OneFileSystem fs(content);
  Console console;
  Files files(fs, console);
  TextFile text = files.OpenText("BALVORE.CFG");
  std::vector<std::string> lines;
  CountedText<255> line;
  do {
    text.ReadLine(line);
    lines.emplace_back(line.View());
  } while (!text.AtEnd());
  return lines;
}

using Strings = std::vector<std::string>;

TEST(TextFileTest, LineEndsAndEndOfFileMark) {
  struct Case {
    std::string content;
    Strings lines;
  };
  const Case cases[] = {
      {"", {""}},
      {"one", {"one"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\rtwo", {"one", "two"}},
      {"one\r\rtwo", {"one", "", "two"}},
      {"one\n\r\ntwo", {"one", "", "two"}},
      {"one\r\n\x1Ahidden\r\n", {"one"}},
      {"one\x1Ahidden", {"one"}},
      {"\x1A", {""}},
      {"a\tb\r\n", {"a\tb"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.content), c.lines) << c.content;
}

TEST(TextFileTest, LongLineKeeps255CharactersAndSkipsTheRest) {
  const std::string long_line = std::string(255, 'a') + std::string(45, 'b');
  EXPECT_EQ(Lines(long_line + "\r\nnext"), (Strings{std::string(255, 'a'), "next"}));
  // Lines across the 512-byte read buffer.
  const std::string filler(300, 'f');
  EXPECT_EQ(Lines(filler + "\r\n" + filler + "\r\n" + "end"),
            (Strings{std::string(255, 'f'), std::string(255, 'f'), "end"}));
}

TEST(TextFileTest, ReadAtTheEndYieldsEmptyText) {
  OneFileSystem fs("x");
  Console console;
  Files files(fs, console);
  TextFile text = files.OpenText("BALVORE.CFG");
  CountedText<255> line;
  text.ReadLine(line);
  EXPECT_TRUE(text.AtEnd());
  text.ReadLine(line);
  EXPECT_TRUE(line.Empty());
}

TEST(FilesTest, AFailedOperationEndsTheRunWithItsNumber) {
  OneFileSystem fs("abc");
  Console console;
  Files files(fs, console);
  File file = files.Open("IMAIL.CF");
  std::array<uint8_t, 4> header{};
  try {
    file.Read(header);
    FAIL() << "the short read did not end the run";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.exit_code, 100);
  }
  EXPECT_TRUE(console.run_time_message().starts_with("Runtime error 100 at "));
  EXPECT_TRUE(console.run_time_message().ends_with(".\r\n"));
  EXPECT_EQ(console.run_time_message().size(),
            std::string("Runtime error 100 at XXXX:XXXX.\r\n").size());
}

TEST(FilesTest, LocationTellsTheCallSiteApart) {
  auto message_of = [](auto operation) {
    OneFileSystem fs("");
    Console console;
    Files files(fs, console);
    try {
      operation(files);
    } catch (const RunEnd&) {
    }
    return console.run_time_message();
  };
  const std::string first = message_of([](Files& f) { f.Delete("A"); });
  const std::string second = message_of([](Files& f) { f.Delete("A"); });
  EXPECT_EQ(first.substr(0, 17), "Runtime error 002");
  EXPECT_NE(first, second);  // same file, another line
  EXPECT_EQ(first.substr(0, 25), second.substr(0, 25));  // same file number
}

TEST(FilesTest, TryRenameHandsBackTheNumberAndDestructorCloses) {
  OneFileSystem fs("");
  Console console;
  Files files(fs, console);
  EXPECT_EQ(files.TryRename("MAREAS.TMP", "MAREAS.DAT"), dos::kAccessDenied);
  EXPECT_TRUE(console.run_time_message().empty());
  {
    File file = files.Open("X");
    File moved = std::move(file);
  }
  EXPECT_EQ(fs.closes, 1);
}

}  // namespace
}  // namespace balvore
