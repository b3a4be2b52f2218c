/*
 * Runs the checked file layer on an in-memory file system, to see how text is cut into lines and
 * how a failed operation ends the run. The line tests mostly go through Lines, which stores the
 * content, opens it with OpenText and collects what ReadLine gives. The error tests catch RunEnd
 * and then look at the message the console has kept. The last test wraps the memory file system in
 * one that logs its calls, to count the closes.
 */
#include "files/checked_files.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/run_end.h"
#include "platform/dos_error.h"
#include "support/faulty_file_system.h"
#include "support/memory_file_system.h"

namespace balvore {
namespace {

using test::FaultyFileSystem;

// Reads every line of `content` until the end-of-file test says so.
std::vector<std::string> Lines(const std::string& content) {
  test::MemoryFileSystem fs;
  fs.Write("BALVORE.CFG", content);
  Console console;
  CheckedFiles files(fs, console);
  TextFile text = files.OpenText("BALVORE.CFG");
  std::vector<std::string> lines;
  CountedText<255> line;
  // Reads before it asks for the end, so an empty file still gives one empty line, as the first
  // case below expects.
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
  // Only an LF directly behind a CR belongs to it: in "one\n\r\ntwo" the LF ends one line and the
  // CR LF another, with an empty line between them.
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
  EXPECT_EQ(Lines(long_line + "\r\nnext"),
            (Strings{std::string(255, 'a'), "next"}));
  // Lines across the 512-byte read buffer.
  const std::string filler(300, 'f');
  // Each filler line takes 302 bytes with its CR LF, so the second one covers bytes 302 to 603 and
  // needs a refill at 512.
  EXPECT_EQ(Lines(filler + "\r\n" + filler + "\r\n" + "end"),
            (Strings{std::string(255, 'f'), std::string(255, 'f'), "end"}));
}

TEST(TextFileTest, ReadAtTheEndYieldsEmptyText) {
  test::MemoryFileSystem fs;
  fs.Write("BALVORE.CFG", "x");
  Console console;
  CheckedFiles files(fs, console);
  TextFile text = files.OpenText("BALVORE.CFG");
  CountedText<255> line;
  text.ReadLine(line);
  EXPECT_TRUE(text.AtEnd());
  text.ReadLine(line);
  EXPECT_TRUE(line.Empty());
}

TEST(CheckedFilesTest, AFailedOperationEndsTheRunWithItsNumber) {
  test::MemoryFileSystem fs;
  fs.Write("IMAIL.CF", "abc");
  Console console;
  CheckedFiles files(fs, console);
  File file = files.Open("IMAIL.CF");
  // One byte more than the file holds, so Read cannot fill it.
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

TEST(CheckedFilesTest, LocationTellsTheCallSiteApart) {
  auto message_of = [](auto operation) {
    test::MemoryFileSystem fs;
    Console console;
    CheckedFiles files(fs, console);
    try {
      operation(files);
    } catch (const RunEnd&) {
    }
    return console.run_time_message();
  };
  // Keep these two calls on separate lines: the location taken by the default argument is all that
  // sets the messages apart.
  const std::string first = message_of([](CheckedFiles& f) { f.Delete("A"); });
  const std::string second = message_of([](CheckedFiles& f) { f.Delete("A"); });
  EXPECT_EQ(first.substr(0, 17), "Runtime error 002");
  EXPECT_NE(first, second);  // same file, another line
  // "Runtime error 002 at " is 21 characters long; the other four are the part of the location
  // before the colon.
  EXPECT_EQ(first.substr(0, 25), second.substr(0, 25));  // same file number
}

TEST(CheckedFilesTest, TryRenameHandsBackTheNumberAndDestructorCloses) {
  test::MemoryFileSystem memory;
  memory.Write("MAREAS.TMP", "new");
  memory.Write("MAREAS.DAT", "old");  // a rename never replaces: 5
  memory.Write("X", "");
  FaultyFileSystem fs(memory, 0, dos::kOk);
  Console console;
  CheckedFiles files(fs, console);
  EXPECT_EQ(files.TryRename("MAREAS.TMP", "MAREAS.DAT"), dos::kAccessDenied);
  EXPECT_TRUE(console.run_time_message().empty());
  {
    File file = files.Open("X");
    // Both objects are destroyed at the end of this block, but only `moved` still has open_ set,
    // so one Close is logged.
    File moved = std::move(file);
  }
  EXPECT_EQ(std::count(fs.log().begin(), fs.log().end(), "Close"), 1);
  EXPECT_EQ(memory.OpenFiles(), 0u);
}

}  // namespace
}  // namespace balvore
