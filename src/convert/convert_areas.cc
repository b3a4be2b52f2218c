#include "convert/convert_areas.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/record_field.h"
#include "concord/area_record.h"
#include "concord/concord_area.h"
#include "console/display.h"
#include "imail/imail_area.h"
#include "platform/dos_error.h"

namespace balvore {
namespace {

constexpr std::string_view kStageLine =
    " \xFE Importing Areas from IMAIL.AR to MAREAS.DAT ";
constexpr std::string_view kStageDone = ", Done.     ";
constexpr int kStageRow = 10;
constexpr int kStageDoneColumn = 47;

// The input files are read in blocks of this size, and the records are taken
// where they lie in the block.
constexpr size_t kReadBlock = size_t{1} << 20;
// After every this many bytes written to MAREAS.TMP the host is asked to
// start writing them to disk, so the flush before the rename has little
// left to do.
constexpr size_t kWritebackInterval = size_t{4} << 20;

// Collects the records for MAREAS.TMP and writes them in one write per
// batch. RecordReader writes the batch before each read it makes and before
// it reports a read past the end, so a failed read leaves every record taken
// before it in MAREAS.TMP. The batch holds as many bytes as one read block,
// more than the records taken from one block ever need; were it full, it
// would be written first.
class RecordWriter {
 public:
  RecordWriter(File& file, size_t record_size)
      : file_(file),
        record_size_(record_size),
        capacity_(kReadBlock + record_size),
        batch_(std::make_unique_for_overwrite<uint8_t[]>(capacity_)) {}

  // Room for one more record at the end of the batch, which the caller
  // fills whole.
  std::span<uint8_t> Append() {
    if (used_ + record_size_ > capacity_) WriteBatch();
    const std::span<uint8_t> room(batch_.get() + used_, record_size_);
    used_ += record_size_;
    return room;
  }

  void WriteBatch(Where where = Where::current()) {
    if (used_ == 0) return;
    file_.Write(std::span<const uint8_t>(batch_.get(), used_), where);
    unsynced_ += used_;
    used_ = 0;
    if (unsynced_ >= kWritebackInterval) {
      file_.StartWriteback(where);
      unsynced_ = 0;
    }
  }

 private:
  File& file_;
  const size_t record_size_;
  const size_t capacity_;
  // Not zeroed: every byte is written before it goes out.
  const std::unique_ptr<uint8_t[]> batch_;
  size_t used_ = 0;
  size_t unsynced_ = 0;  // written since writeback was last started
};

// Hands out the whole records of an open file in order, reading a block at
// a time (`block` bytes, at most kReadBlock). Asking for a record when only
// part of one, or nothing, is left is a read past the end of the file,
// checked at the asking call site.
class RecordReader {
 public:
  RecordReader(CheckedFiles& files, File& file, size_t record_size,
               RecordWriter& pending, size_t block = kReadBlock)
      : files_(files),
        file_(file),
        pending_(pending),
        record_size_(record_size),
        block_(block),
        buffer_(
            std::make_unique_for_overwrite<uint8_t[]>(record_size + block)) {}

  // The next record, valid until the next call of Next or AtEnd.
  std::span<const uint8_t> Next(Where where = Where::current()) {
    Fill();
    if (end_ - begin_ < record_size_) {
      pending_.WriteBatch();
      files_.Check(dos::kReadPastEnd, where);
    }

    const std::span<const uint8_t> record(buffer_.get() + begin_, record_size_);
    begin_ += record_size_;
    return record;
  }

  // True when every byte of the file has been handed out.
  bool AtEnd() {
    Fill();
    return begin_ == end_;
  }

 private:
  // When less than one record is left in the buffer, moves that rest to the
  // front and reads the next block behind it, so every read of the file
  // starts at a multiple of the block size.
  void Fill() {
    if (file_ended_ || end_ - begin_ >= record_size_) return;
    pending_.WriteBatch();
    std::copy(buffer_.get() + begin_, buffer_.get() + end_, buffer_.get());
    end_ -= begin_;
    begin_ = 0;
    const std::span<uint8_t> block(buffer_.get() + end_, block_);
    const size_t moved = file_.ReadSome(block);
    end_ += moved;
    file_ended_ = moved < block.size();
  }

  CheckedFiles& files_;
  File& file_;
  RecordWriter& pending_;
  const size_t record_size_;
  const size_t block_;
  // Not zeroed: only the bytes read are handed out.
  const std::unique_ptr<uint8_t[]> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool file_ended_ = false;
};

// Copies MAREAS.DAT's first `count` records of the layout's size, unchanged;
// the reads ask for those records only, not a whole block of a longer file.
void CarryOver(CheckedFiles& files, const std::string& mareas_dat,
               uint16_t count, const AreaRecordLayout& layout,
               RecordWriter& mareas_tmp) {
  File old_areas = files.Open(mareas_dat);
  RecordReader reader(files, old_areas, layout.record_size, mareas_tmp,
                      std::min(kReadBlock, count * layout.record_size));
  for (uint16_t i = 0; i < count; ++i) {
    const std::span<const uint8_t> record = reader.Next();
    std::ranges::copy(record, mareas_tmp.Append().begin());
  }
  mareas_tmp.WriteBatch();
  old_areas.Close();
}

// Tells `observer` the decision for `area`; `written` is the room of its
// record in the batch when it was converted, else empty.
void TellDecision(AreaObserver& observer, int32_t number, ImailAreaView area,
                  AreaFilter filter, int32_t& last_record,
                  std::span<const uint8_t> written) {
  if (!written.empty()) ++last_record;
  observer.Decided(
      {number, area, filter, written.empty() ? 0 : last_record, written});
}

// The record loop: every record read is shown, then filtered and converted.
// With kTell, `observer` is told each decision; the loop of a plain run is
// made without that, so it costs the run nothing.
template <bool kTell>
void ConvertRecords(Console& console, CheckedFiles& files,
                    const ConverterSettings& settings,
                    const GroupTemplateTable& templates,
                    const ImailCfImage& image, File& imail_ar, uint16_t total,
                    RecordWriter& mareas_tmp, AreaObserver* observer) {
  RecordReader reader(files, imail_ar, ImailAreaRecord::kSize, mareas_tmp);
  const AreaFilters filters(settings);
  AreaRecordBuilder records(templates, image.SharedBasePath(),
                            settings.use_description);

  int32_t number = 0;
  int32_t last_record = settings.keep_area_count;
  do {
    ++number;
    const ImailAreaView area(reader.Next().first<ImailAreaRecord::kSize>());
    const std::string_view name = AreaNameText(area);
    ShowAreaProgress(console, name, number, total);
    const AreaFilter filter = filters.FirstHolding(area, name);
    std::span<uint8_t> written;
    if (filter == AreaFilter::kNone) {
      written = mareas_tmp.Append();
      records.Build(area, name, written);
    }
    if constexpr (kTell) {
      TellDecision(*observer, number, area, filter, last_record, written);
    }
  } while (!reader.AtEnd());
  mareas_tmp.WriteBatch();
}

}  // namespace

void ConvertAreas(Console& console, CheckedFiles& files, const RunFiles& names,
                  const ConverterSettings& settings,
                  const GroupTemplateTable& templates,
                  const ImailCfImage& image, AreaObserver* observer) {
  // MAREAS.TMP takes MAREAS.DAT's permission bits, owner and group.
  File mareas_tmp =
      files.CreateInPlaceOf(names.mareas.temporary, names.mareas.data);
  File imail_ar = files.Open(names.imail_ar);
  const auto total =
      static_cast<uint16_t>(imail_ar.Size() / ImailAreaRecord::kSize);
  console.MoveCursor(1, kStageRow);
  console.WriteText(kStageLine);

  const AreaRecordLayout& layout = LayoutOf(settings.layout);
  RecordWriter batches(mareas_tmp, layout.record_size);
  if (settings.keep_area_count != 0) {
    CarryOver(files, names.mareas.data, settings.keep_area_count, layout,
              batches);
  }
  BeginAreaProgress(console);
  if (observer != nullptr) {
    ConvertRecords<true>(console, files, settings, templates, image, imail_ar,
                         total, batches, observer);
  } else {
    ConvertRecords<false>(console, files, settings, templates, image, imail_ar,
                          total, batches, nullptr);
  }

  // MAREAS.TMP is renamed into place next, so it reaches the disk first.
  mareas_tmp.Flush();
  imail_ar.Close();
  mareas_tmp.Close();
  console.MoveCursor(kStageDoneColumn, kStageRow);
  console.WriteText(kStageDone);
  console.EndLine();
}

}  // namespace balvore
