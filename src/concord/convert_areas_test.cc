/*
 * Runs ConvertAreas against a real scratch directory and checks what it leaves behind: the bytes
 * of MAREAS.TMP, the console rows, and the exit code if the run ended. The fixture owns the
 * directory, settings, templates and console, so a test writes IMAIL.AR, adjusts the settings,
 * calls Convert and then reads the results back. Expected records come from BuildAreaRecord, so
 * comparing whole files checks selection, order and layout rather than the field mapping. Failure
 * tests wrap the host file system in a FaultyFileSystem, which logs the operations and can fail
 * one of them by number.
 */
#include "concord/convert_areas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_end.h"
#include "concord/area_record.h"
#include "platform/dos_error.h"
#include "platform/faulty_file_system.h"
#include "platform/host_file_system.h"
#include "support/imail_ar_writer.h"
#include "support/mareas_writer.h"
#include "support/scratch_dir.h"

namespace balvore {
namespace {

using test::Bytes;
using test::ImailArea;

constexpr std::string_view kStageLine =
    " \xFE Importing Areas from IMAIL.AR to MAREAS.DAT";
constexpr std::string_view kStageDone =
    " \xFE Importing Areas from IMAIL.AR to MAREAS.DAT, Done.";
// 17 characters with the final blank. Row() trims that blank, so a row holding just the label
// compares equal to the first 16.
constexpr std::string_view kProgressLabel = "   \xC0 Curr. Area: ";
constexpr std::string_view kSharedBase = "D:\\SHARED\\";

// Row 11 while `name` is shown as record number of total.
std::string ProgressRow(std::string_view name, std::string_view count) {
  std::string row(kProgressLabel);
  row += name;
  // Padding to 69 characters puts the count at column 70 whatever the length of the name.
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
  ConvertAreasTest() : host_(dir_.path().string()) {
    settings_.imail_path.Assign("IM\\");
    settings_.marea_path.Assign("MA\\");
    // The list is allocated but no test fills it, so no area is left out by name.
    settings_.excluded_areas.entries =
        std::make_unique<ExcludedAreas::Entries>();
    dir_.MakeDirectory("IM");
    dir_.MakeDirectory("MA");
    // Copies the ten characters alone, so where the text ends depends on what image_ already holds
    // behind them.
    std::copy(kSharedBase.begin(), kSharedBase.end(),
              image_.bytes.begin() + ImailConfigImage::kSharedBasePath);
    // Group 7 is kEcho's group and the one template with a password, so a record built from the
    // wrong template differs.
    templates_[7].password.Assign("SEVEN");
  }

  // `extra` bytes of 0x5A follow the whole records and stand for a record cut short.
  void WriteImailAr(const std::vector<ImailArea>& areas, size_t extra = 0) {
    Bytes file = test::ImailArFile(areas);
    file.resize(file.size() + extra, 0x5A);
    dir_.Write("IM/IMAIL.AR", file);
  }

  // Runs the stage; the exit code when the run ended, none when it returned.
  std::optional<int> Convert(FileSystem* fs = nullptr) {
    // `files` lives outside the try block but ends with this call, so it is gone before a test
    // reads MAREAS.TMP. The console belongs to the fixture and keeps its rows from one call to the
    // next.
    Files files(fs ? *fs : host_, console_);
    try {
      ConvertAreas(console_, files, RunFilesOf(settings_), settings_,
                   templates_, image_);
    } catch (const RunEnd& end) {
      return end.exit_code;
    }
    return std::nullopt;
  }

  // What the stage should write for each area, in the chosen layout.
  Bytes Converted(const std::vector<ImailArea>& areas) const {
    // Nothing is filtered here: callers pass just the areas they expect to be accepted. The layout
    // is read from settings_ at the time of the call, so it must be set first.
    Bytes all;
    for (const ImailArea& area : areas) {
      const Bytes bytes = test::ImailAreaBytes(area);
      ImailAreaRecord record;
      std::copy(bytes.begin(), bytes.end(), record.bytes.begin());
      ConcordAreaRecord out(LayoutOf(settings_.layout));
      BuildAreaRecord(record, templates_[area.group], image_.SharedBasePath(),
                      settings_.use_description, out);
      all.insert(all.end(), out.bytes.begin(), out.bytes.end());
    }
    return all;
  }

  std::string Row(int row) const {
    return console_.screen().TrimmedRowText(row);
  }
  bool RunTimeErrorShown(int number) const {
    return console_.run_time_message().starts_with(
        "Runtime error " + std::to_string(number) + " at ");
  }

  // Must stay ahead of host_: members are initialised in declaration order, and host_ takes its
  // root from dir_.
  test::ScratchDir dir_;
  HostFileSystem host_;
  Console console_;
  ConverterSettings settings_;
  GroupTemplateTable templates_{};
  ImailConfigImage image_;
};

const ImailArea kEcho{.name = "FIDO.SYSOP",
                      .path = "C:\\M\\SYSOP\\",
                      .group = 7,
                      .attributes = 0x81};
const ImailArea kLocal{
    .name = "LOCAL.CHAT", .path = "C:\\M\\CHAT\\", .attributes = 0x90};
// Has no path of its own, so its record is expected to carry the shared base path.
const ImailArea kShared{.name = "SHARED.ONE", .attributes = 0x03, .board = 12};
const ImailArea kSkipped{.name = "PASSTHRU", .attributes = 0x82};

TEST_F(ConvertAreasTest, ConvertsAcceptedAreasInOrderAndShowsTheStageDone) {
  WriteImailAr({kEcho, kSkipped, kShared, kLocal});
  EXPECT_EQ(Convert(), std::nullopt);

  const Bytes tmp = dir_.Read("MA/MAREAS.TMP");
  EXPECT_EQ(tmp, Converted({kEcho, kShared, kLocal}));
  // The template of the area's own group, and the shared base path.
  EXPECT_EQ(tmp[ConcordAreaRecord::kPassword.offset], 5);
  // Offset 344 is the second record written, which is kShared because kSkipped leaves no gap. The
  // first byte of a counted text is its length, here 10.
  EXPECT_EQ(tmp[344 + ConcordAreaRecord::kPath.offset], kSharedBase.size());
  EXPECT_EQ(Row(10), kStageDone);
  // The stage line is 46 characters long, so the ending starts at index 46. The untrimmed row is
  // needed to see the five blanks after it.
  EXPECT_EQ(console_.screen().RowText(10).substr(46, 12), ", Done.     ");
  // The count covers skipped areas too: four were read, though three were written.
  EXPECT_EQ(Row(11), ProgressRow("LOCAL.CHAT", "(4/4)"));
  EXPECT_EQ(console_.screen().CursorColumn(), 1);
  EXPECT_EQ(console_.CursorRow(), 11);
  EXPECT_FALSE(dir_.Exists("MA/MAREAS.DAT"));
}

TEST_F(ConvertAreasTest, PartialLastRecordEndsTheRunAfterTheWholeOnes) {
  // The 100 extra bytes are not counted as a record, so the total shown stays 3.
  WriteImailAr({kEcho, kLocal, kSkipped}, 100);
  EXPECT_EQ(Convert(), 100);
  EXPECT_TRUE(RunTimeErrorShown(100));
  EXPECT_EQ(Row(10), kStageLine);
  // The skipped third record is shown, before the filters.
  EXPECT_EQ(Row(11), ProgressRow("PASSTHRU", "(3/3)"));
  EXPECT_EQ(dir_.Read("MA/MAREAS.TMP"), Converted({kEcho, kLocal}));
}

TEST_F(ConvertAreasTest, EmptyImailArFailsBeforeAnyAreaIsShown) {
  WriteImailAr({});
  EXPECT_EQ(Convert(), 100);
  EXPECT_TRUE(RunTimeErrorShown(100));
  EXPECT_EQ(Row(10), kStageLine);
  EXPECT_EQ(Row(11), std::string(kProgressLabel.substr(0, 16)));
  EXPECT_EQ(dir_.Read("MA/MAREAS.TMP"), Bytes{});
}

// Whole reads of many records at once must still stop exactly at the end,
// also when the file ends on a read boundary.
TEST_F(ConvertAreasTest, ManyRecordsAllConvertedInOrder) {
  // A batch is 64 records: 64 and 128 end exactly on a boundary, 63 stops one short, and 65 and
  // 129 leave a single record for the last read.
  for (size_t count : {63u, 64u, 65u, 128u, 129u}) {
    SCOPED_TRACE(count);
    std::vector<ImailArea> areas;
    for (size_t i = 0; i < count; ++i) {
      // The group follows the index up to 128, so templates_ must have at least 129 entries.
      areas.push_back({.name = "AREA" + std::to_string(i),
                       .path = "P",
                       .group = static_cast<uint8_t>(i)});
    }
    WriteImailAr(areas);
    EXPECT_EQ(Convert(), std::nullopt);
    EXPECT_EQ(dir_.Read("MA/MAREAS.TMP"), Converted(areas));
    const std::string count_text =
        "(" + std::to_string(count) + "/" + std::to_string(count) + ")";
    EXPECT_EQ(Row(11), ProgressRow(areas.back().name, count_text));
  }
}

TEST_F(ConvertAreasTest, CarriesOverTheFirstKeptRecords) {
  const Bytes old_areas = test::MareasFile(400, AreaLayout::kStandard, 9);
  dir_.Write("MA/MAREAS.DAT", old_areas);
  // 300 does not fit in one byte and is not a multiple of 64.
  settings_.keep_area_count = 300;
  WriteImailAr({kEcho, kLocal});
  EXPECT_EQ(Convert(), std::nullopt);
  const Bytes kept(old_areas.begin(), old_areas.begin() + 300 * 344);
  EXPECT_EQ(dir_.Read("MA/MAREAS.TMP"),
            Concat({kept, Converted({kEcho, kLocal})}));
  EXPECT_EQ(dir_.Read("MA/MAREAS.DAT"), old_areas);
}

TEST_F(ConvertAreasTest, KeepingMoreRecordsThanThereAreEndsTheRun) {
  const Bytes old_areas = test::MareasFile(3, AreaLayout::kStandard, 1);
  dir_.Write("MA/MAREAS.DAT", old_areas);
  settings_.keep_area_count = 5;
  WriteImailAr({kEcho});
  EXPECT_EQ(Convert(), 100);
  EXPECT_TRUE(RunTimeErrorShown(100));
  // The three records that exist are copied before the missing fourth ends the run.
  EXPECT_EQ(dir_.Read("MA/MAREAS.TMP"), old_areas);
  EXPECT_EQ(Row(10), kStageLine);
  EXPECT_EQ(Row(11), "");  // the progress row was not begun
}

TEST_F(ConvertAreasTest, BothLayoutsDifferOnlyInTheRecordTails) {
  const std::vector<ImailArea> areas = {kEcho, kSkipped, kShared};
  Bytes out[2];
  for (AreaLayout layout : {AreaLayout::kStandard, AreaLayout::kGamma2}) {
    const size_t size = LayoutOf(layout).record_size;
    settings_.layout = layout;
    dir_.Write("MA/MAREAS.DAT", test::MareasFile(4, layout, 3));
    settings_.keep_area_count = 3;
    WriteImailAr(areas);
    EXPECT_EQ(Convert(), std::nullopt);
    // Indexing by the enum value relies on kStandard being 0 and kGamma2 being 1, as the
    // comparison below does.
    Bytes& tmp = out[static_cast<int>(layout)];
    tmp = dir_.Read("MA/MAREAS.TMP");
    ASSERT_EQ(tmp.size(), size * (3 + 2));
    // Relies on MareasFile giving the same first three records whether it is asked for 3 or 4.
    const Bytes kept = test::MareasFile(3, layout, 3);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), tmp.begin()));
  }
  // Skips the three kept records: for n = 1 the records start at 4 * 344 = 1376 and 4 * 340 =
  // 1360. The first 338 bytes, up to the end of OpenTo, must match.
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

// Converted records go out in one write per read of IMAIL.AR: a failed
// write leaves the batches before it, and the progress row shows the last
// record whose batch was being written.
TEST_F(ConvertAreasTest, FailedWriteLeavesTheBatchesBeforeIt) {
  std::vector<ImailArea> areas;
  for (int i = 0; i < 130; ++i) {
    areas.push_back({.name = "AREA" + std::to_string(i), .path = "P"});
  }
  WriteImailAr(areas);
  // Operations are numbered from 1, so 0 fails none and this pass just records the log.
  FaultyFileSystem counting(host_, 0, dos::kOk);
  ASSERT_EQ(Convert(&counting), std::nullopt);
  const std::vector<std::string>& log = counting.log();
  std::vector<int> writes;  // operation numbers of the writes, from 1
  for (int i = 0; i < static_cast<int>(log.size()); ++i) {
    if (log[i].starts_with("Write ")) writes.push_back(i + 1);
  }
  ASSERT_EQ(writes.size(), 3u);  // 64, 64 and 2 records
  EXPECT_EQ(log[writes[0] - 1], "Write " + std::to_string(64 * 344));

  // Fails the second write, records 64 to 127. The first pass left all 130 records in MAREAS.TMP,
  // so finding 64 afterwards also shows that the file is started afresh.
  FaultyFileSystem failing(host_, writes[1], dos::kDiskFull);
  EXPECT_EQ(Convert(&failing), dos::kDiskFull.number());
  EXPECT_EQ(Row(11), ProgressRow("AREA127", "(128/130)"));
  EXPECT_EQ(dir_.Read("MA/MAREAS.TMP"),
            Converted({areas.begin(), areas.begin() + 64}));
}

TEST_F(ConvertAreasTest, MareasTmpReachesTheDiskBeforeItIsClosed) {
  WriteImailAr({kEcho});
  FaultyFileSystem logging(host_, 0, dos::kOk);
  ASSERT_EQ(Convert(&logging), std::nullopt);
  const std::vector<std::string>& log = logging.log();
  ASSERT_GE(log.size(), 3u);
  // The log entries name no file, so the order is what is checked: one flush, then both closes.
  EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
            (std::vector<std::string>{"Flush", "Close", "Close"}));
}

TEST_F(ConvertAreasTest, FullNamesAreNeverCut) {
  // 70 characters of path and "MAREAS.TMP" make 80: refused, not cut.
  const std::string path(69, 'D');
  // The directory exists, so the error can't come from a missing one.
  dir_.MakeDirectory(path);
  settings_.marea_path.Assign(path + "\\");
  WriteImailAr({kEcho});
  EXPECT_EQ(Convert(), dos::kPathNotFound.number());
  // An empty listing shows that no file was created under a shortened name such as MAREAS.TM.
  EXPECT_EQ(dir_.List(path), std::vector<std::string>{});
}

}  // namespace
}  // namespace balvore
