#include "convert/convert_areas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/char_field.h"
#include "common/record_field.h"
#include "common/run_end.h"
#include "concord/area_record.h"
#include "platform/dos_error.h"
#include "sample/imail_ar_writer.h"
#include "sample/mareas_writer.h"
#include "support/faulty_file_system.h"
#include "support/memory_file_system.h"

namespace balvore {
namespace {

using sample::ImailArea;
using sample::ImailAreaBytes;
using sample::ImailArFile;
using sample::MareasFile;
using test::Bytes;
using test::FaultyFileSystem;

constexpr std::string_view kStageLine =
    " \xFE Importing Areas from IMAIL.AR to MAREAS.DAT";
constexpr std::string_view kStageDone =
    " \xFE Importing Areas from IMAIL.AR to MAREAS.DAT, Done.";
constexpr std::string_view kProgressLabel = "   \xC0 Curr. Area: ";
constexpr std::string_view kSharedBase = "D:\\SHARED\\";

// Row 11 while `name` is shown as record number of total.
std::string ProgressRow(std::string_view name, std::string_view count) {
  std::string row(kProgressLabel);
  row += name;
  row.resize(69, ' ');
  return row + std::string(count);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

class ConvertAreasTest : public ::testing::Test {
 protected:
  ConvertAreasTest() {
    settings_.imail_path.Assign("IM\\");
    settings_.marea_path.Assign("MA\\");
    settings_.excluded_areas.entries =
        std::make_unique<ExcludedAreas::Entries>();
    fs_.MakeDirectory("IM");
    fs_.MakeDirectory("MA");
    std::copy(kSharedBase.begin(), kSharedBase.end(),
              image_.bytes.begin() + ImailCfImage::kSharedBasePath);
    templates_[7].password.Assign("SEVEN");
  }

  void WriteImailAr(const std::vector<ImailArea>& areas, size_t extra = 0) {
    Bytes file = ImailArFile(areas);
    file.resize(file.size() + extra, 0x5A);
    fs_.Write("IM/IMAIL.AR", file);
  }

  // Runs the stage; the exit code when the run ended, none when it returned.
  std::optional<int> Convert(FileSystem* fs = nullptr,
                             AreaObserver* observer = nullptr) {
    CheckedFiles files(fs ? *fs : fs_, console_);
    try {
      ConvertAreas(console_, files, RunFilesOf(settings_), settings_,
                   templates_, image_, observer);
    } catch (const RunEnd& end) {
      return end.exit_code;
    }
    return std::nullopt;
  }

  // What the stage should write for each area, in the chosen layout.
  Bytes Converted(const std::vector<ImailArea>& areas) const {
    Bytes all;
    for (const ImailArea& area : areas) {
      const Bytes bytes = ImailAreaBytes(area);
      ImailAreaRecord record;
      std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
      ConcordAreaRecord out(LayoutOf(settings_.layout));
      BuildAreaRecord(record, templates_[area.group], image_.SharedBasePath(),
                      settings_.use_description, out);
      all.insert(all.end(), out.bytes.begin(), out.bytes.end());
    }
    return all;
  }

  std::string Row(int row) { return console_.screen().TrimmedRowText(row); }
  bool RunTimeErrorShown(int number) const {
    return console_.run_time_message().starts_with(
        "Runtime error " + std::to_string(number) + " at ");
  }

  test::MemoryFileSystem fs_;
  Console console_;
  ConverterSettings settings_;
  GroupTemplateTable templates_{};
  ImailCfImage image_;
};

const ImailArea kEcho{.name = "FIDO.SYSOP",
                      .path = "C:\\M\\SYSOP\\",
                      .group = 7,
                      .attributes = 0x81};
const ImailArea kLocal{
    .name = "LOCAL.CHAT", .path = "C:\\M\\CHAT\\", .attributes = 0x90};
const ImailArea kShared{.name = "SHARED.ONE", .attributes = 0x03, .board = 12};
const ImailArea kSkipped{.name = "PASSTHRU", .attributes = 0x82};

// Keeps what the stage told of each area.
struct Told {
  int32_t number;
  std::string name;
  AreaFilter filter;
  int32_t record;
  Bytes written;

  bool operator==(const Told&) const = default;
  friend void PrintTo(const Told& t, std::ostream* out) {
    *out << t.number << " " << t.name << " filter "
         << static_cast<int>(t.filter) << " record " << t.record << " ("
         << t.written.size() << " bytes)";
  }
};

class DecisionLog : public AreaObserver {
 public:
  void Decided(const AreaDecision& d) override {
    told.push_back({d.number,
                    std::string(CharFieldText(
                        FieldBytes<ImailAreaRecord::kAreaName>(d.area.bytes))),
                    d.filter, d.record,
                    Bytes(d.written.begin(), d.written.end())});
  }
  std::vector<Told> told;
};

TEST_F(ConvertAreasTest, ConvertsAcceptedAreasInOrderAndShowsTheStageDone) {
  WriteImailAr({kEcho, kSkipped, kShared, kLocal});
  EXPECT_EQ(Convert(), std::nullopt);

  const Bytes tmp = fs_.Read("MA/MAREAS.TMP");
  EXPECT_EQ(tmp, Converted({kEcho, kShared, kLocal}));
  // The template of the area's own group, and the shared base path.
  EXPECT_EQ(tmp[ConcordAreaRecord::kPassword.offset], 5);
  EXPECT_EQ(tmp[344 + ConcordAreaRecord::kPath.offset], kSharedBase.size());
  EXPECT_EQ(Row(10), kStageDone);
  EXPECT_EQ(console_.screen().RowText(10).substr(46, 12), ", Done.     ");
  EXPECT_EQ(Row(11), ProgressRow("LOCAL.CHAT", "(4/4)"));
  EXPECT_EQ(console_.screen().CursorColumn(), 1);
  EXPECT_EQ(console_.CursorRow(), 11);
  EXPECT_FALSE(fs_.Exists("MA/MAREAS.DAT"));
  EXPECT_EQ(fs_.OpenFiles(), 0u);
}

// Each area is told as decided, the written ones with their place behind the
// carried-over records and the bytes that went to MAREAS.TMP there.
TEST_F(ConvertAreasTest, TellsTheObserverEachDecision) {
  fs_.Write("MA/MAREAS.DAT", MareasFile(2, AreaLayout::kStandard, 1));
  settings_.keep_area_count = 2;
  settings_.no_local = true;
  WriteImailAr({kEcho, kSkipped, kShared, kLocal});
  DecisionLog log;
  EXPECT_EQ(Convert(nullptr, &log), std::nullopt);
  const Bytes echo = Converted({kEcho}), shared = Converted({kShared});
  EXPECT_EQ(log.told, (std::vector<Told>{
                          {1, "FIDO.SYSOP", AreaFilter::kNone, 3, echo},
                          {2, "PASSTHRU", AreaFilter::kBaseType, 0, {}},
                          {3, "SHARED.ONE", AreaFilter::kNone, 4, shared},
                          {4, "LOCAL.CHAT", AreaFilter::kNoLocal, 0, {}},
                      }));
  const Bytes tmp = fs_.Read("MA/MAREAS.TMP");
  ASSERT_EQ(tmp.size(), 4 * 344u);
  EXPECT_EQ(Bytes(tmp.begin() + 3 * 344, tmp.end()), shared);
}

TEST_F(ConvertAreasTest, PartialLastRecordEndsTheRunAfterTheWholeOnes) {
  WriteImailAr({kEcho, kLocal, kSkipped}, 100);
  DecisionLog log;
  EXPECT_EQ(Convert(nullptr, &log), 100);
  ASSERT_EQ(log.told.size(), 3u);  // every whole record was reached
  EXPECT_EQ(log.told.back().name, "PASSTHRU");
  EXPECT_TRUE(RunTimeErrorShown(100));
  EXPECT_EQ(Row(10), kStageLine);
  // The skipped third record is shown, before the filters.
  EXPECT_EQ(Row(11), ProgressRow("PASSTHRU", "(3/3)"));
  EXPECT_EQ(fs_.Read("MA/MAREAS.TMP"), Converted({kEcho, kLocal}));
}

TEST_F(ConvertAreasTest, EmptyImailArFailsBeforeAnyAreaIsShown) {
  WriteImailAr({});
  EXPECT_EQ(Convert(), 100);
  EXPECT_TRUE(RunTimeErrorShown(100));
  EXPECT_EQ(Row(10), kStageLine);
  EXPECT_EQ(Row(11), std::string(kProgressLabel.substr(0, 16)));
  EXPECT_EQ(fs_.Read("MA/MAREAS.TMP"), Bytes{});
}

// IMAIL.AR is read in blocks of 1 MiB: 470 records lie whole in the first,
// the 471st straddles the first two, 941 end within the second.
constexpr size_t kWholeInFirstBlock = 470;

std::vector<ImailArea> NumberedAreas(size_t count) {
  std::vector<ImailArea> areas;
  for (size_t i = 0; i < count; ++i) {
    areas.push_back({.name = "AREA" + std::to_string(i + 1),
                     .path = "P",
                     .group = static_cast<uint8_t>(i)});
  }
  return areas;
}

std::string CountText(size_t number, size_t total) {
  return "(" + std::to_string(number) + "/" + std::to_string(total) + ")";
}

// Records taken where they lie in the read buffer, also across the end of a
// block, and the loop stops exactly at the end of the file.
TEST_F(ConvertAreasTest, ManyRecordsAllConvertedInOrder) {
  for (size_t count :
       {kWholeInFirstBlock, kWholeInFirstBlock + 1, size_t{941}, size_t{942}}) {
    SCOPED_TRACE(count);
    const std::vector<ImailArea> areas = NumberedAreas(count);
    WriteImailAr(areas);
    EXPECT_EQ(Convert(), std::nullopt);
    EXPECT_EQ(fs_.Read("MA/MAREAS.TMP"), Converted(areas));
    EXPECT_EQ(Row(11), ProgressRow(areas.back().name, CountText(count, count)));
  }
}

// A file of exactly two blocks: the second read fills the buffer to the
// end, a third finds nothing, and the partial record behind the whole ones
// is a read past the end.
TEST_F(ConvertAreasTest, FileEndingOnABlockBoundary) {
  constexpr size_t kTwoBlocks = size_t{2} << 20;
  const std::vector<ImailArea> areas = NumberedAreas(941);
  WriteImailAr(areas, kTwoBlocks - 941 * ImailAreaRecord::kSize);
  ASSERT_EQ(fs_.Read("IM/IMAIL.AR").size(), kTwoBlocks);
  EXPECT_EQ(Convert(), 100);
  EXPECT_TRUE(RunTimeErrorShown(100));
  EXPECT_EQ(Row(11), ProgressRow("AREA941", CountText(941, 941)));
  EXPECT_EQ(fs_.Read("MA/MAREAS.TMP"), Converted(areas));
}

TEST_F(ConvertAreasTest, CarriesOverTheFirstKeptRecords) {
  const Bytes old_areas = MareasFile(400, AreaLayout::kStandard, 9);
  fs_.Write("MA/MAREAS.DAT", old_areas);
  settings_.keep_area_count = 300;
  WriteImailAr({kEcho, kLocal});
  EXPECT_EQ(Convert(), std::nullopt);
  const Bytes kept(old_areas.begin(), old_areas.begin() + 300 * 344);
  EXPECT_EQ(fs_.Read("MA/MAREAS.TMP"),
            Concat({kept, Converted({kEcho, kLocal})}));
  EXPECT_EQ(fs_.Read("MA/MAREAS.DAT"), old_areas);
  EXPECT_EQ(fs_.OpenFiles(), 0u);  // MAREAS.DAT is closed too
}

TEST_F(ConvertAreasTest, KeepingMoreRecordsThanThereAreEndsTheRun) {
  const Bytes old_areas = MareasFile(3, AreaLayout::kStandard, 1);
  fs_.Write("MA/MAREAS.DAT", old_areas);
  settings_.keep_area_count = 5;
  WriteImailAr({kEcho});
  EXPECT_EQ(Convert(), 100);
  EXPECT_TRUE(RunTimeErrorShown(100));
  EXPECT_EQ(fs_.Read("MA/MAREAS.TMP"), old_areas);
  EXPECT_EQ(Row(10), kStageLine);
  EXPECT_EQ(Row(11), "");  // the progress row was not begun
}

TEST_F(ConvertAreasTest, BothLayoutsDifferOnlyInTheRecordTails) {
  const std::vector<ImailArea> areas = {kEcho, kSkipped, kShared};
  Bytes out[2];
  for (AreaLayout layout : {AreaLayout::kStandard, AreaLayout::kGamma2}) {
    const size_t size = LayoutOf(layout).record_size;
    settings_.layout = layout;
    fs_.Write("MA/MAREAS.DAT", MareasFile(4, layout, 3));
    settings_.keep_area_count = 3;
    WriteImailAr(areas);
    EXPECT_EQ(Convert(), std::nullopt);
    Bytes& tmp = out[static_cast<int>(layout)];
    tmp = fs_.Read("MA/MAREAS.TMP");
    ASSERT_EQ(tmp.size(), size * (3 + 2));
    const Bytes kept = MareasFile(3, layout, 3);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), tmp.begin()));
  }
  for (size_t n = 0; n < 2; ++n) {
    const auto standard =
        out[0].begin() + static_cast<std::ptrdiff_t>(344 * (3 + n));
    const auto gamma2 =
        out[1].begin() + static_cast<std::ptrdiff_t>(340 * (3 + n));
    EXPECT_TRUE(std::equal(standard, standard + 338, gamma2)) << "record " << n;
    EXPECT_EQ(Bytes(standard + 338, standard + 344), Bytes(6, 0));
    EXPECT_EQ(Bytes(gamma2 + 338, gamma2 + 340), Bytes(2, 0));
  }
}

// Converted records go out in one write per block read from IMAIL.AR,
// before the next read: a failed read or write leaves in MAREAS.TMP every
// record taken before it, and the progress row shows the last record taken.
TEST_F(ConvertAreasTest, FailedReadOrWriteLeavesTheRecordsTakenBeforeIt) {
  const std::vector<ImailArea> areas = NumberedAreas(1000);
  WriteImailAr(areas);
  FaultyFileSystem counting(fs_, 0, dos::kOk);
  ASSERT_EQ(Convert(&counting), std::nullopt);
  const std::vector<std::string>& log = counting.log();
  // Operation numbers (from 1) of the reads of IMAIL.AR and the writes.
  std::vector<int> reads, writes;
  for (int i = 0; i < static_cast<int>(log.size()); ++i) {
    if (log[i].starts_with("ReadSome ")) reads.push_back(i + 1);
    if (log[i].starts_with("Write ")) writes.push_back(i + 1);
  }
  ASSERT_EQ(reads.size(), 3u);   // 1 MiB, 1 MiB and the rest
  ASSERT_EQ(writes.size(), 3u);  // 470, 471 and 59 records
  EXPECT_EQ(log[reads[0] - 1], "ReadSome 1048576");
  EXPECT_EQ(log[writes[0] - 1], "Write " + std::to_string(470 * 344));

  struct Case {
    const char* what;
    int fail_at;
    DosError error;
    size_t records_kept;  // in MAREAS.TMP
    size_t last_shown;
  };
  const Case cases[] = {
      {"second read", reads[1], dos::kGeneralFailure, 470, 470},
      {"third read", reads[2], dos::kGeneralFailure, 941, 941},
      {"second write", writes[1], dos::kDiskFull, 470, 941},
      {"last write", writes[2], dos::kDiskFull, 941, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console_ = Console();  // no longer count of the run before on row 11
    FaultyFileSystem failing(fs_, c.fail_at, c.error);
    DecisionLog log;
    EXPECT_EQ(Convert(&failing, &log), c.error.number());
    // The observer heard of the areas the loop reached, and of no other.
    ASSERT_EQ(log.told.size(), c.last_shown);
    EXPECT_EQ(log.told.back().number, static_cast<int32_t>(c.last_shown));
    EXPECT_TRUE(RunTimeErrorShown(c.error.number()));
    EXPECT_EQ(Row(11), ProgressRow("AREA" + std::to_string(c.last_shown),
                                   CountText(c.last_shown, 1000)));
    EXPECT_EQ(fs_.Read("MA/MAREAS.TMP"),
              Converted({areas.begin(), areas.begin() + c.records_kept}));
  }
}

// Every 4 MiB written the host is asked to start writing MAREAS.TMP to
// disk; that request is checked like every file operation.
TEST_F(ConvertAreasTest, StartsTheWritebackOfMareasTmpEveryFewMiB) {
  constexpr size_t kAreas = 12500;  // 4.1 MiB of records
  const std::vector<ImailArea> areas = NumberedAreas(kAreas);
  WriteImailAr(areas);
  FaultyFileSystem counting(fs_, 0, dos::kOk);
  ASSERT_EQ(Convert(&counting), std::nullopt);
  const std::vector<std::string>& log = counting.log();
  size_t written = 0;
  int hint = 0;  // its operation number
  size_t written_before_hint = 0;
  for (int i = 0; i < static_cast<int>(log.size()); ++i) {
    if (log[i].starts_with("Write ")) written += std::stoul(log[i].substr(6));
    if (log[i] != "StartWriteback") continue;
    EXPECT_EQ(hint, 0) << "a second writeback at operation " << i + 1;
    EXPECT_TRUE(log[i - 1].starts_with("Write ")) << log[i - 1];
    hint = i + 1;
    written_before_hint = written;
  }
  ASSERT_NE(hint, 0);
  EXPECT_GE(written_before_hint, size_t{4} << 20);
  EXPECT_LT(written_before_hint, (size_t{4} << 20) + 471 * 344);
  EXPECT_EQ(written, kAreas * 344);

  FaultyFileSystem failing(fs_, hint, dos::kGeneralFailure);
  EXPECT_EQ(Convert(&failing), dos::kGeneralFailure.number());
  EXPECT_EQ(fs_.Read("MA/MAREAS.TMP").size(), written_before_hint);
}

TEST_F(ConvertAreasTest, MareasTmpReachesTheDiskBeforeItIsClosed) {
  WriteImailAr({kEcho});
  FaultyFileSystem logging(fs_, 0, dos::kOk);
  ASSERT_EQ(Convert(&logging), std::nullopt);
  const std::vector<std::string>& log = logging.log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
            (std::vector<std::string>{"Flush", "Close", "Close"}));
}

TEST_F(ConvertAreasTest, FullNamesAreNeverCut) {
  // 70 characters of path and "MAREAS.TMP" make 80: refused, not cut.
  const std::string path(69, 'D');
  fs_.MakeDirectory(path);
  settings_.marea_path.Assign(path + "\\");
  WriteImailAr({kEcho});
  EXPECT_EQ(Convert(), dos::kPathNotFound.number());
  EXPECT_EQ(fs_.List(path), std::vector<std::string>{});
}

}  // namespace
}  // namespace balvore
