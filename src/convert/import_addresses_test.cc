#include "convert/import_addresses.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "common/run_end.h"
#include "platform/dos_error.h"
#include "sample/config_dat_writer.h"
#include "sample/imail_cf_writer.h"
#include "support/faulty_file_system.h"
#include "support/memory_file_system.h"

namespace balvore {
namespace {

using sample::ConcordAka;
using sample::ConcordAkaBytes;
using sample::ConfigDat;
using sample::ConfigDatAkaStart;
using sample::ConfigDatFile;
using sample::ConfigDatTailStart;
using sample::ImailCf;
using sample::ImailCfFile;
using sample::NodeAddressWords;
using test::Bytes;
using test::FaultyFileSystem;

const std::string kStageText =
    " \xFE Importing Akas from IMAIL.CF to CONFIG.DAT";

constexpr NodeAddressWords kHome{2, 280, 5555, 0};
constexpr NodeAddressWords kPoint{2, 280, 5555, 17};
constexpr NodeAddressWords kOther{39, 1, 65535, 1};

// Three addresses in use (entries 1, 2 and 5), two of them named.
ImailCf ThreeAddresses() {
  return {.addresses = {{1, kHome}, {2, kPoint}, {5, kOther}},
          .names = {{2, "Home", {1}}, {4, "Other", {5}}}};
}
std::vector<ConcordAka> ThreeRecords() {
  auto name = [](std::string text) {
    text.resize(15, '\0');
    return text;
  };
  return {{name("Home"), kHome}, {"", kPoint}, {name("Other"), kOther}};
}

ImailCfImage ImageOf(const ImailCf& cf) {
  const Bytes file = ImailCfFile(cf);
  ImailCfImage image;
  std::copy_n(file.begin(), ImailCfImage::kSize, image.bytes.begin());
  return image;
}

// Records every character written at the indicator position, in order. A
// frame is always due, so every step of the indicator is drawn.
class IndicatorLog : public Rendering {
 public:
  explicit IndicatorLog(std::string& marks) : marks_(marks) {}
  bool FrameDue() const override { return true; }
  // One character written at column 47 leaves the cursor at column 48.
  void WriteText(const Screen& screen, std::string_view cp437) override {
    if (cp437.size() == 1 && screen.CursorColumn() == 48 &&
        screen.CursorRow() == 9) {
      marks_ += cp437;
    }
  }
  void ClearScreen(const Screen&) override {}
  void MoveCursor(const Screen&) override {}
  void SetForeground(const Screen&) override {}
  void SetBackground(const Screen&) override {}
  void EndLine(const Screen&) override {}
  void ClearToLineEnd(const Screen&) override {}
  void RunTimeMessage(const Screen&, std::string_view) override {}
  void Finish(const Screen&, bool) override {}

 private:
  std::string& marks_;
};

class ImportAddressesTest : public ::testing::Test {
 protected:
  ImportAddressesTest() : console_(std::make_unique<IndicatorLog>(marks_)) {
    settings_.config_path = CountedText<79>("CF\\");
    fs_.MakeDirectory("CF");
  }

  // A fresh screen and indicator log, for the next run of a table.
  void ResetConsole() {
    marks_.clear();
    console_ = Console(std::make_unique<IndicatorLog>(marks_));
  }

  void WriteDat(const Bytes& bytes) { fs_.Write("CF/CONFIG.DAT", bytes); }
  Bytes Dat() const { return fs_.Read("CF/CONFIG.DAT"); }
  Bytes Tmp() const { return fs_.Read("CF/CONFIG.TMP"); }
  std::string Row(int row) { return console_.screen().TrimmedRowText(row); }

  void Import(const ImailCf& cf, FileSystem* fs = nullptr) {
    CheckedFiles files(fs != nullptr ? *fs : fs_, console_);
    ImportAddresses(console_, files, RunFilesOf(settings_), ImageOf(cf));
  }
  // Runs a stage that must end the run; returns its exit code.
  int FailingImport(const ImailCf& cf, FileSystem* fs = nullptr) {
    try {
      Import(cf, fs);
    } catch (const RunEnd& end) {
      return end.exit_code;
    }
    ADD_FAILURE() << "the stage returned";
    return -1;
  }

  test::MemoryFileSystem fs_;
  std::string marks_;
  Console console_;
  ConverterSettings settings_;
};

// CONFIG.TMP against the CONFIG.DAT it came from: the first A bytes equal
// but for ArraysLength (header bytes 10-11) and AkaCount (byte 10434), then
// the new records, then CONFIG.DAT's bytes from B on.
void ExpectTmpFrom(const Bytes& dat, const ConfigDat& described,
                   const std::vector<ConcordAka>& records, const Bytes& tmp) {
  const uint32_t a = ConfigDatAkaStart(described);
  const uint32_t b = ConfigDatTailStart(described);
  ASSERT_GE(dat.size(), a);
  const size_t tail = dat.size() > b ? dat.size() - b : 0;
  ASSERT_EQ(tmp.size(), a + 28 * records.size() + tail);

  Bytes head(tmp.begin(), tmp.begin() + a);
  EXPECT_EQ(size_t{Get16(head, 10)},
            64 * described.leading_count + 28 * records.size());
  EXPECT_EQ(size_t{head[10434]}, records.size());
  Put16(head, 10, Get16(dat, 10));
  head[10434] = dat[10434];
  EXPECT_TRUE(std::equal(head.begin(), head.end(), dat.begin()))
      << "the first A bytes differ elsewhere";

  for (size_t i = 0; i < records.size(); ++i) {
    const auto at = tmp.begin() + a + 28 * i;
    EXPECT_EQ(Bytes(at, at + 28), ConcordAkaBytes(records[i]))
        << "record " << i + 1;
  }
  EXPECT_TRUE(std::equal(tmp.end() - tail, tmp.end(), dat.begin() + b))
      << "the tail differs";
}

std::vector<ConcordAka> OldAkas(int count) {
  std::vector<ConcordAka> akas;
  for (int i = 1; i <= count; ++i) {
    const auto n = static_cast<uint16_t>(i);
    akas.push_back(
        {"Old aka " + std::to_string(i), {9, 900, n, n}, 0xEEEEEEEE});
  }
  return akas;
}

Bytes TailOf(size_t size) {
  Bytes tail(size);
  for (size_t i = 0; i < size; ++i) tail[i] = static_cast<uint8_t>(i * 7 + 1);
  return tail;
}

TEST_F(ImportAddressesTest, WritesHeadNewRecordsAndTail) {
  struct Case {
    const char* what;
    ConfigDat dat;
    ImailCf cf;
    std::vector<ConcordAka> records;
    size_t cut = 0;  // CONFIG.DAT cut to B - cut bytes
  };
  const std::vector<Case> cases = {
      {"no leading entries, no old records",
       {.tail = TailOf(100)},
       ThreeAddresses(),
       ThreeRecords()},
      {"a few leading entries",
       {.leading_count = 3, .akas = OldAkas(3), .tail = TailOf(100)},
       ThreeAddresses(),
       ThreeRecords()},
      {"the most leading entries there can be",
       {.leading_count = 255, .akas = OldAkas(3), .tail = TailOf(100)},
       ThreeAddresses(),
       ThreeRecords()},
      {"old array longer: the tail moves up, the file shrinks",
       {.leading_count = 1, .akas = OldAkas(7), .tail = TailOf(5000)},
       ThreeAddresses(),
       ThreeRecords()},
      {"old array shorter: the file grows",
       {.leading_count = 2, .akas = OldAkas(1), .tail = TailOf(4000)},
       ThreeAddresses(),
       ThreeRecords()},
      {"no address in use: the tail follows the leading entries",
       {.leading_count = 2, .akas = OldAkas(2), .tail = TailOf(10)},
       {},
       {}},
      {"CONFIG.DAT ends right after its address records",
       {.leading_count = 1, .akas = OldAkas(2)},
       ThreeAddresses(),
       ThreeRecords()},
      {"CONFIG.DAT ends inside its old address records",
       {.leading_count = 1, .akas = OldAkas(4)},
       ThreeAddresses(),
       ThreeRecords(),
       30},
      {"CONFIG.DAT ends where its address records begin",
       {.akas = OldAkas(2)},
       ThreeAddresses(),
       ThreeRecords(),
       56},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes dat = ConfigDatFile(c.dat);
    dat.resize(dat.size() - c.cut);
    WriteDat(dat);
    fs_.Write("CF/CONFIG.TMP", Bytes(20000, 0x55));  // replaced, not reused
    Import(c.cf);
    ExpectTmpFrom(dat, c.dat, c.records, Tmp());
    EXPECT_EQ(Dat(), dat);
  }
}

TEST_F(ImportAddressesTest, RowNineEndsInDoneAndTheCursorOnRowTen) {
  WriteDat(ConfigDatFile({.akas = OldAkas(1)}));
  Import(ThreeAddresses());
  EXPECT_EQ(Row(9), kStageText + ", Done.");
  EXPECT_EQ(console_.screen().CursorRow(), 10);
  EXPECT_EQ(console_.screen().CursorColumn(), 1);
}

// Every unit of copying steps the indicator once: 5 chunks, 435 + 64 x 2
// single bytes, one per record and one per tail chunk (at least one), with
// the fixed marks between the phases.
TEST_F(ImportAddressesTest, IndicatorStepsOncePerUnitOfCopying) {
  struct Case {
    size_t tail;
    int tail_chunks;
  };
  for (const Case& c : {Case{0, 1}, Case{4000, 2}, Case{4001, 3}}) {
    SCOPED_TRACE(c.tail);
    ResetConsole();
    WriteDat(ConfigDatFile(
        {.leading_count = 2, .akas = OldAkas(5), .tail = TailOf(c.tail)}));
    Import(ThreeAddresses());

    std::string expected = "-\\|";
    uint16_t steps = 0;
    auto turn = [&](int count) {
      for (int i = 0; i < count; ++i) expected += "|/-\\"[++steps % 4];
    };
    turn(5 + 435 + 128);
    expected += "|/-\\";
    turn(3);
    expected += "|/-\\";
    turn(c.tail_chunks);
    EXPECT_EQ(marks_, expected);
  }
}

TEST_F(ImportAddressesTest, OtherFixedBlockLengthIsRefusedBeforeAnyCopy) {
  for (const uint16_t length : {0, 2000, 10368, 10370, 65535}) {
    SCOPED_TRACE(length);
    ResetConsole();
    const Bytes dat = ConfigDatFile({.fixed_block_length = length});
    WriteDat(dat);
    EXPECT_EQ(FailingImport(ThreeAddresses()), 253);
    EXPECT_EQ(Row(9), kStageText);
    EXPECT_EQ(Row(10), " \xFE Unknown layout of \"CF\\CONFIG.DAT\"");
    EXPECT_EQ(Row(11), " \xFE Exiting with errorlevel #253");
    EXPECT_EQ(marks_, "");
    EXPECT_FALSE(fs_.Exists("CF/CONFIG.TMP"));
    EXPECT_EQ(Dat(), dat);
  }
}

// A CONFIG.DAT shorter than A ends the run with a short read (100) at the
// read that meets its end; row 9 shows the indicator as it then stood.
TEST_F(ImportAddressesTest, ConfigDatShorterThanAkaArrayStartIsReadError100) {
  const Bytes full = ConfigDatFile({.leading_count = 2});
  struct Case {
    const char* what;
    Bytes dat;
    char mark;
  };
  const std::vector<Case> cases = {
      {"too short to tell the layout", Bytes(full.begin(), full.begin() + 9),
       '-'},
      {"header cut", Bytes(full.begin(), full.begin() + 65), '-'},
      {"fixed block cut", Bytes(full.begin(), full.begin() + 10434), '\\'},
      // The 5 chunks and 10000 + 64 bytes later the byte copy meets the end.
      {"leading entries cut", Bytes(full.begin(), full.begin() + 10499),
       "|/-\\"[(5 + 500) % 4]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetConsole();
    WriteDat(c.dat);
    EXPECT_EQ(FailingImport(ThreeAddresses()), 100);
    EXPECT_EQ(Row(9), kStageText + " " + c.mark);
    EXPECT_EQ(console_.run_time_message().substr(0, 21),
              "Runtime error 100 at ");
    EXPECT_EQ(Dat(), c.dat);
    EXPECT_TRUE(fs_.Exists("CF/CONFIG.TMP"));
  }
}

TEST_F(ImportAddressesTest, FlushesConfigTmpAndClosesBothFilesAtTheEnd) {
  WriteDat(ConfigDatFile({.akas = OldAkas(1), .tail = TailOf(10)}));
  FaultyFileSystem logged(fs_, 0, dos::kOk);
  Import(ThreeAddresses(), &logged);
  const std::vector<std::string>& log = logged.log();
  ASSERT_GE(log.size(), 9u);
  // CONFIG.TMP takes the owner and mode of CONFIG.DAT before any write.
  EXPECT_EQ(std::vector(log.begin(), log.begin() + 9),
            (std::vector<std::string>{
                "OpenExisting CF\\CONFIG.DAT", "ReadSome 10", "Close",
                "OpenExisting CF\\CONFIG.DAT", "Create CF\\CONFIG.TMP",
                "TakeOwnerAndMode CF\\CONFIG.DAT", "Read 66", "Read 10369",
                "Seek 0"}));
  EXPECT_EQ(std::vector(log.end() - 3, log.end()),
            (std::vector<std::string>{"Flush", "Close", "Close"}));
  EXPECT_EQ(fs_.OpenFiles(), 0u);
}

// Whichever file operation fails, the run ends with its error number and
// CONFIG.DAT stays as it was.
TEST_F(ImportAddressesTest, EveryFailedOperationEndsTheRunAndLeavesConfigDat) {
  const Bytes dat = ConfigDatFile(
      {.leading_count = 1, .akas = OldAkas(2), .tail = TailOf(2500)});
  WriteDat(dat);
  FaultyFileSystem counting(fs_, 0, dos::kOk);
  Import(ThreeAddresses(), &counting);
  for (int k = 1; k <= counting.operations(); ++k) {
    SCOPED_TRACE(k);
    ResetConsole();
    FaultyFileSystem faulty(fs_, k, dos::kGeneralFailure);
    EXPECT_EQ(FailingImport(ThreeAddresses(), &faulty),
              dos::kGeneralFailure.number());
    ASSERT_EQ(Dat(), dat);
  }
}

}  // namespace
}  // namespace balvore
