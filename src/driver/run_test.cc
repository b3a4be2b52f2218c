/*
 * Runs the whole converter against files held in memory and judges it by exit code, screen rows
 * and the files left behind. The fixture supplies a small installation that converts successfully,
 * and a test changes one thing in it before the run. Tests that need several runs give each its
 * own Console, so that one screen cannot colour the next result. The row numbers expected here
 * follow from the order of the stages, so a line added to any stage's output shifts the rows below
 * it.
 */
#include "driver/run.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console/console.h"
#include "platform/dos_error.h"
#include "support/memory_file_system.h"

namespace balvore {
namespace {

using test::Bytes;

// The run reads exactly this much of IMAIL.CF as its image; a file one byte shorter ends in
// run-time error 100.
constexpr size_t kImageSize = 12632;
// An IMAIL.AR of this many zero bytes holds one area and converts into one record of 344 bytes.
constexpr size_t kAreaRecordSize = 2228;

// Fills in the first four bytes and leaves the rest zero. The loop also stops at `size`, so a
// cut-off file can be made: size 4 gives the four header bytes and nothing after them.
Bytes ImailCf(uint8_t major, uint8_t minor, uint8_t revision,
              size_t size = kImageSize) {
  Bytes bytes(size, 0);
  const uint8_t header[] = {major, minor, revision, 0x77};
  for (size_t i = 0; i < size && i < 4; ++i) bytes[i] = header[i];
  return bytes;
}

// A scratch installation: BALVORE.CFG naming the directories CF, IM and MA,
// a CONFIG.DAT, an IMAIL.CF of revision 5 and an IMAIL.AR of one area.
class RunTest : public ::testing::Test {
 protected:
  // There is no MAREAS.DAT and no IMPORTAKA line, so by default nothing is carried over and
  // CONFIG.DAT is left alone.
  RunTest() {
    fs_.Write("BALVORE.CFG",
              "CONFIGPATH CF\r\nIMAILPATH IM\r\nMAREAPATH MA\r\n");
    fs_.Write("CF/CONFIG.DAT", Bytes(10435, 0));
    fs_.Write("IM/IMAIL.CF", ImailCf(1, 75, 5));
    fs_.Write("IM/IMAIL.AR", Bytes(kAreaRecordSize, 0));
    fs_.MakeDirectory("MA");
  }

  int RunWith(std::vector<std::string> arguments) {
    return balvore::Run(arguments, console_, fs_);
  }
  // BALVORE.CFG serves as the argument because it is already there and writable. A test that
  // removes it must name another file, or the run stops with 255 before it reads any settings.
  int RunWithArgument() { return RunWith({"BALVORE.CFG"}); }

  std::string Row(int row) { return console_.screen().TrimmedRowText(row); }
  // Columns and rows count from 1: the title stands behind 23 blanks, so its first letter is at
  // column 24.
  const Cell& At(int column, int row) {
    return console_.screen().At(column, row);
  }

  test::MemoryFileSystem fs_;
  Console console_;
};

TEST_F(RunTest, SuccessfulRunEndsWithTheFarewell) {
  EXPECT_EQ(RunWithArgument(), 0);
  EXPECT_EQ(Row(1), std::string(23, ' ') + "IMAIL 1.7x to CONCORD O.O1 v1.02");
  EXPECT_EQ(At(24, 1).fg, 9);
  EXPECT_NE(Row(2), "");
  EXPECT_NE(Row(3), "");
  EXPECT_EQ(Row(4), "");
  EXPECT_NE(Row(5), "");
  EXPECT_EQ(Row(6), "");
  EXPECT_EQ(Row(7), " \xFE Reading Configuration, Done.");
  EXPECT_EQ(Row(8), " \xFE Detected IMAIL 1.75 Configuration-Files.");
  EXPECT_EQ(Row(9), " \xFE Skipping Aka-Import.");
  EXPECT_EQ(Row(10),
            " \xFE Importing Areas from IMAIL.AR to MAREAS.DAT, Done.");
  EXPECT_EQ(Row(11), " \xFE Renaming Files, Done.");
  EXPECT_EQ(Row(12), "");
  EXPECT_EQ(Row(13), " \xFE Have a nice day !");
  // Colour 10 is set once the argument is accepted and stays in force to the farewell.
  EXPECT_EQ(At(2, 13).fg, 10);
  EXPECT_EQ(console_.screen().CursorColumn(), 1);
  EXPECT_EQ(console_.screen().CursorRow(), 14);
  EXPECT_EQ(console_.screen().Foreground(), 10);
  EXPECT_TRUE(fs_.Exists("MA/MAREAS.DAT"));
  // CONFIG.TMP would belong to the address import, which this run skips.
  EXPECT_FALSE(fs_.Exists("CF/CONFIG.TMP"));
}

TEST_F(RunTest, BannerRowsAreCentredInTheirColours) {
  RunWithArgument();
  // Indexed by row - 1. The 0 stands for blank row 4, which the loop leaves out.
  const uint8_t colours[] = {9, 11, 15, 0, 14};
  for (int row : {1, 2, 3, 5}) {
    const std::string text = Row(row);
    const size_t first = text.find_first_not_of(' ');
    const size_t length = text.size() - first;
    // The division rounds down: the title's 32 characters start at column (80 - 32) / 2 = 24, and
    // the 43 of row 3 at 37 / 2 = 18.
    EXPECT_EQ(first + 1, (80 - length) / 2) << row;
    EXPECT_LT(length, 79u);
    EXPECT_EQ(At(static_cast<int>(first) + 1, row).fg, colours[row - 1]) << row;
  }
}

TEST_F(RunTest, ArgumentThatIsNoWritableFileIsFatal255) {
  fs_.Write("readonly.txt", "x");
  fs_.MakeReadOnly("readonly.txt");
  fs_.MakeDirectory("adir");
  struct Case {
    std::vector<std::string> arguments;
    std::string shown;
  };
  // The last case passes a good file second, which must not help: only the first argument is
  // tested.
  for (const Case& c : {Case{{}, ""}, Case{{"adir"}, "adir"},
                        Case{{"readonly.txt"}, "readonly.txt"},
                        Case{{"missing.txt", "BALVORE.CFG"}, "missing.txt"}}) {
    Console console;
    EXPECT_EQ(balvore::Run(c.arguments, console, fs_), 255) << c.shown;
    // The banner ends with row 6; the error leaves row 7 blank and starts on row 8.
    EXPECT_EQ(console.screen().TrimmedRowText(7), "");
    EXPECT_EQ(console.screen().TrimmedRowText(8),
              " \xFE I/O Error while accessing \"" + c.shown + "\"");
    EXPECT_EQ(console.screen().TrimmedRowText(9),
              " \xFE Exiting with errorlevel #255");
    EXPECT_EQ(console.screen().At(2, 8), (Cell{0xFE, 12, 0}));
  }
}

TEST_F(RunTest, AnyWritableFileIsAcceptedAsArgument) {
  fs_.Write("unrelated.bin", "data");
  EXPECT_EQ(RunWith({"unrelated.bin"}), 0);
  // The argument is opened for writing as a test only, so its bytes must survive the run.
  EXPECT_EQ(fs_.Read("unrelated.bin"), Bytes({'d', 'a', 't', 'a'}));
}

// A file exists under the first 79 characters of an 80-character argument. If the check used the
// shortened text kept for the message, it would find that file and the run would go on.
TEST_F(RunTest, OverlongArgumentIsNeverCutIntoAnotherName) {
  const std::string name79(79, 'n');
  fs_.Write(name79, "x");
  EXPECT_EQ(RunWith({name79 + "X"}), 255);
  // The quoted name shows its first 79 characters and wraps to row 9.
  EXPECT_EQ(console_.screen().RowText(8) + Row(9),
            " \xFE I/O Error while accessing \"" + name79 + "\"");
  // The message takes 30 + 79 + 1 = 110 characters, so it fills row 8 and 30 columns of row 9, and
  // this line moves down from row 9 to row 10.
  EXPECT_EQ(Row(10), " \xFE Exiting with errorlevel #255");
}

// The files are looked for in the order CONFIG.DAT, IMAIL.CF, IMAIL.AR. The first case lacks all
// three and must still report only code 1.
TEST_F(RunTest, PresenceChecksStopAtTheFirstMissingFile) {
  struct Case {
    std::vector<std::string> removed;
    int exit_code;
    std::string name;
  };
  const Case cases[] = {
      {{"CF/CONFIG.DAT", "IM/IMAIL.CF", "IM/IMAIL.AR"}, 1, "CF\\CONFIG.DAT"},
      {{"IM/IMAIL.CF", "IM/IMAIL.AR"}, 2, "IM\\IMAIL.CF"},
      {{"IM/IMAIL.AR"}, 3, "IM\\IMAIL.AR"},
  };
  for (const Case& c : cases) {
    test::MemoryFileSystem fs;
    fs.Write("BALVORE.CFG",
             "CONFIGPATH CF\r\nIMAILPATH IM\r\nMAREAPATH MA\r\n");
    // One byte is enough, as the presence check opens the file without reading it.
    fs.Write("CF/CONFIG.DAT", "c");
    fs.Write("IM/IMAIL.CF", ImailCf(1, 75, 5));
    fs.Write("IM/IMAIL.AR", "a");
    for (const std::string& name : c.removed) fs.Remove(name);
    Console console;
    EXPECT_EQ(
        balvore::Run(std::vector<std::string>{"BALVORE.CFG"}, console, fs),
        c.exit_code);
    EXPECT_EQ(console.screen().TrimmedRowText(7),
              " \xFE Reading Configuration, Done.");
    EXPECT_EQ(console.screen().TrimmedRowText(8),
              " \xFE I/O Error while accessing \"" + c.name + "\"");
    EXPECT_EQ(console.screen().TrimmedRowText(9),
              " \xFE Exiting with errorlevel #" + std::to_string(c.exit_code));
    // MA was not created for this test, so its absence shows that the run made no directory or
    // file before it stopped.
    EXPECT_EQ(fs.List(), (std::vector<std::string>{"BALVORE.CFG", "CF", "IM"}));
  }
}

// A file system on which one name fails to open for reading and writing,
// although a writable file is there: as an I/O error, a full handle table
// or a security module refuses it.
class RefusingFileSystem : public test::MemoryFileSystem {
 public:
  // The name is compared as plain text, so `refused` must be spelt as the run passes it, with a
  // backslash. Other calls reach the base class, where the file is still present.
  DosError OpenExisting(std::string_view name, FileHandle& file) override {
    if (name == refused) return error;
    return MemoryFileSystem::OpenExisting(name, file);
  }

  std::string refused;
  DosError error;
};

// Only "not there" and "no writable file" mean missing. A data file that is
// there but fails to open for another reason ends the run with that
// run-time error before anything is written: taken as missing, CONFIG.DAT
// and the IMAIL files would be reported as not found, and a MAREAS.DAT
// would lose its KEEPAREA records to the new file.
TEST(PresenceTest, APassingFailureToOpenADataFileIsItsRunTimeError) {
  // KEEPAREA 1 in the settings below asks for this record to be carried over, so it is what a
  // wrong "missing" would lose.
  const Bytes kept_record(344, 7);
  for (const char* name :
       {"CF\\CONFIG.DAT", "IM\\IMAIL.CF", "IM\\IMAIL.AR", "MA\\MAREAS.DAT"}) {
    for (const DosError error :
         {dos::kTooManyOpenFiles, dos::kAccessDenied, dos::kGeneralFailure}) {
      SCOPED_TRACE(std::string(name) + " fails with " +
                   std::to_string(error.number()));
      RefusingFileSystem fs;
      fs.Write("BALVORE.CFG",
               "CONFIGPATH CF\r\nIMAILPATH IM\r\nMAREAPATH MA\r\n"
               "IMPORTAKA\r\nKEEPAREA 1\r\n");
      fs.Write("CF/CONFIG.DAT", Bytes(10435, 0));
      fs.Write("IM/IMAIL.CF", ImailCf(1, 75, 5));
      fs.Write("IM/IMAIL.AR", Bytes(kAreaRecordSize, 0));
      fs.Write("MA/MAREAS.DAT", kept_record);
      fs.refused = name;
      fs.error = error;
      Console console;
      // The DOS error number itself becomes the exit code.
      EXPECT_EQ(
          balvore::Run(std::vector<std::string>{"BALVORE.CFG"}, console, fs),
          static_cast<int>(error.number()));
      char expected[32];
      // The number is padded to three digits, so error 2 reads 002. Only the start is compared,
      // because a code location follows "at".
      std::snprintf(expected, sizeof expected, "Runtime error %03d at ",
                    error.number());
      EXPECT_TRUE(console.run_time_message().starts_with(expected))
          << console.run_time_message();
      EXPECT_EQ(console.screen().TrimmedRowText(7),
                " \xFE Reading Configuration, Done.");
      // The "Detected IMAIL" line belongs on row 8; blank, it shows the run stopped at the
      // presence checks.
      EXPECT_EQ(console.screen().TrimmedRowText(8), "");
      // A CONFIG.TMP or MAREAS.TMP in these lists would mean that writing had begun.
      EXPECT_EQ(fs.List("CF"), std::vector<std::string>{"CONFIG.DAT"});
      EXPECT_EQ(fs.List("MA"), std::vector<std::string>{"MAREAS.DAT"});
      EXPECT_EQ(fs.Read("MA/MAREAS.DAT"), kept_record);
    }
  }
}

// A write-protected file and a directory in a data file's place are
// missing: the fatal error of an input file, or for MAREAS.DAT no records
// carried over and a final rename that finds the name taken.
TEST(PresenceTest, AWriteProtectedFileOrADirectoryIsMissing) {
  struct Case {
    const char* name;
    bool directory;
    int exit_code;
  };
  // Codes 1 and 3 come from the presence checks at the start; code 4 comes from the rename at the
  // end, after the areas have been converted.
  for (const Case& c :
       {Case{"CF/CONFIG.DAT", false, 1}, Case{"CF/CONFIG.DAT", true, 1},
        Case{"IM/IMAIL.AR", false, 3}, Case{"MA/MAREAS.DAT", false, 4},
        Case{"MA/MAREAS.DAT", true, 4}}) {
    SCOPED_TRACE(std::string(c.name) + (c.directory ? " directory" : ""));
    test::MemoryFileSystem fs;
    fs.Write("BALVORE.CFG",
             "CONFIGPATH CF\r\nIMAILPATH IM\r\nMAREAPATH MA\r\nKEEPAREA 1\r\n");
    fs.Write("CF/CONFIG.DAT", Bytes(10435, 0));
    fs.Write("IM/IMAIL.CF", ImailCf(1, 75, 5));
    fs.Write("IM/IMAIL.AR", Bytes(kAreaRecordSize, 0));
    fs.Write("MA/MAREAS.DAT", Bytes(344, 7));
    if (c.directory) {
      // The file has to go first, as the directory takes over its name.
      fs.Remove(c.name);
      fs.MakeDirectory(c.name);
    } else {
      fs.MakeReadOnly(c.name);
    }
    Console console;
    EXPECT_EQ(
        balvore::Run(std::vector<std::string>{"BALVORE.CFG"}, console, fs),
        c.exit_code);
    // An empty message tells these fatal errors from run-time errors, which would leave their text
    // here.
    EXPECT_EQ(console.run_time_message(), "");
    // The failed rename leaves MAREAS.TMP behind. Had the old record been kept as well, it would
    // measure 2 * 344 = 688 bytes.
    if (c.exit_code == 4) {
      // One converted area and no record carried over.
      EXPECT_EQ(fs.Read("MA/MAREAS.TMP").size(), 344u);
    }
  }
}

// The presence check does not ask whether addresses will be imported.
TEST_F(RunTest, ConfigDatIsRequiredAlsoWithoutImportAka) {
  fs_.Remove("CF/CONFIG.DAT");
  EXPECT_EQ(RunWithArgument(), 1);
}

TEST_F(RunTest, RevisionGateRefusesEveryRevisionButFive) {
  const std::string only =
      " \xFE This version of BALVORE only supports IMAIL 1.7x (Rev. 5) !";
  const std::string upgrade =
      " \xFE Maybe you should upgrade IMAIL to a newer version ?!?";
  const std::string newer = " \xFE Try to get a new version of BALVORE from ";
  // Covers both neighbours of 5 and both ends of the byte's range.
  for (int revision : {4, 6, 0, 255}) {
    fs_.Write("IM/IMAIL.CF", ImailCf(1, 70, static_cast<uint8_t>(revision)));
    Console console;
    EXPECT_EQ(
        balvore::Run(std::vector<std::string>{"BALVORE.CFG"}, console, fs_),
        254);
    const Screen& screen = console.screen();
    EXPECT_EQ(screen.TrimmedRowText(8),
              " \xFE Detected IMAIL 1.70 Configuration-Files.");
    EXPECT_EQ(screen.TrimmedRowText(9), only);
    if (revision < 5) {
      EXPECT_EQ(screen.TrimmedRowText(10), upgrade);
    } else {
      // Only the two ends are compared, because the text between them is set when the program is
      // built.
      EXPECT_TRUE(screen.TrimmedRowText(10).starts_with(newer)) << revision;
      EXPECT_TRUE(screen.TrimmedRowText(10).ends_with(" !")) << revision;
    }
    EXPECT_EQ(screen.TrimmedRowText(11), "");
    EXPECT_EQ(screen.At(2, 9).fg, 12);
    EXPECT_EQ(screen.At(2, 10).fg, 12);
    // The gate comes before the target directories are locked, so no output file has been started.
    EXPECT_FALSE(fs_.Exists("MA/MAREAS.TMP"));
  }
}

TEST_F(RunTest, VersionNumbersAreShownAndTakeNoPartInTheGate) {
  // A minor version of 0 is shown as a single digit, without padding.
  fs_.Write("IM/IMAIL.CF", ImailCf(2, 0, 5));
  EXPECT_EQ(RunWithArgument(), 0);
  EXPECT_EQ(Row(8), " \xFE Detected IMAIL 2.0 Configuration-Files.");
}

TEST_F(RunTest, ShortImailCfIsRunTimeError100) {
  // Three bytes cannot fill the header, so the run fails before the line on row 8 is written.
  fs_.Write("IM/IMAIL.CF", Bytes{1, 75, 5});
  EXPECT_EQ(RunWithArgument(), 100);
  EXPECT_EQ(Row(8), "");

  Console at_image;
  // Four bytes fill the header, so the version is shown; the image is then read from the start of
  // the reopened file and falls short.
  fs_.Write("IM/IMAIL.CF", ImailCf(1, 75, 5, 4));
  EXPECT_EQ(
      balvore::Run(std::vector<std::string>{"BALVORE.CFG"}, at_image, fs_),
      100);
  EXPECT_EQ(at_image.screen().TrimmedRowText(8),
            " \xFE Detected IMAIL 1.75 Configuration-Files.");
  EXPECT_EQ(at_image.screen().CursorRow(), 9);
  EXPECT_TRUE(at_image.run_time_message().starts_with("Runtime error 100 at "));

  Console one_short;
  fs_.Write("IM/IMAIL.CF", ImailCf(1, 75, 5, kImageSize - 1));
  EXPECT_EQ(
      balvore::Run(std::vector<std::string>{"BALVORE.CFG"}, one_short, fs_),
      100);
  // The skipped-import line would be on row 9, so the short image ends the run before that stage.
  EXPECT_EQ(one_short.screen().TrimmedRowText(9), "");
  EXPECT_FALSE(fs_.Exists("MA/MAREAS.TMP"));
}

// The exit code does not tell the ways apart (2 is fatal error 2 and DOS
// error 2); the run tells them.
TEST_F(RunTest, TellsWhichWayItEnded) {
  struct Case {
    const char* name;
    std::optional<Bytes> imail_cf;  // none: no IMAIL.CF
    bool settings;
    RunEnd end;
  };
  const Case cases[] = {
      {"success", ImailCf(1, 70, 5), true, {0, RunEndKind::kSuccess}},
      {"fatal error 2", std::nullopt, true, {2, RunEndKind::kFatalError}},
      {"run-time error 2",
       ImailCf(1, 70, 5),
       false,
       {2, RunEndKind::kRunTimeError}},
      {"revision gate",
       ImailCf(1, 70, 4),
       true,
       {254, RunEndKind::kRevisionGate}},
  };
  // The cases share `fs_`, so each round has to set up its own IMAIL.CF and put back what it took
  // away.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A separate argument file is needed because one case removes BALVORE.CFG; as the argument it
    // would then give 255 instead of 2.
    fs_.Write("arg", "x");
    if (fs_.Exists("IM/IMAIL.CF")) fs_.Remove("IM/IMAIL.CF");
    if (c.imail_cf) fs_.Write("IM/IMAIL.CF", *c.imail_cf);
    if (!c.settings) fs_.Remove("BALVORE.CFG");
    Console console;
    // No case expects 99 or a user break, so an `end` that Run leaves unwritten fails the
    // comparison.
    RunEnd end{99, RunEndKind::kUserBreak};
    EXPECT_EQ(balvore::Run(std::vector<std::string>{"arg"}, console, fs_,
                           nullptr, &end),
              c.end.exit_code);
    EXPECT_EQ(end.exit_code, c.end.exit_code);
    EXPECT_EQ(end.kind, c.end.kind);
    if (!c.settings) {
      // The revision gate case follows and needs settings to get as far as IMAIL.CF.
      fs_.Write("BALVORE.CFG",
                "CONFIGPATH CF\r\nIMAILPATH IM\r\nMAREAPATH MA\r\n");
    }
  }
}

TEST_F(RunTest, MissingBalvoreCfgIsRunTimeError2OnRow7) {
  fs_.Remove("BALVORE.CFG");
  fs_.Write("arg", "x");
  EXPECT_EQ(RunWith({"arg"}), 2);
  EXPECT_EQ(Row(7), " \xFE Reading Configuration");
  // The unfinished line is 24 characters long, and the cursor waits right behind it.
  EXPECT_EQ(console_.screen().CursorColumn(), 25);
  EXPECT_TRUE(console_.run_time_message().starts_with("Runtime error 002 at "));
}

}  // namespace
}  // namespace balvore
