#include "convert/import_addresses.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "common/run_end.h"
#include "concord/aka_records.h"
#include "console/display.h"
#include "console/errors.h"
#include "platform/dos_error.h"

namespace balvore {
namespace {

using Layout = ConcordConfigLayout;
using Header = std::array<uint8_t, Layout::kHeaderSize>;
using Block = std::array<uint8_t, Layout::kBlockSize>;

constexpr int kStageRow = 9;
constexpr int kDoneColumn = 46;
constexpr size_t kChunkSize = 2000;

// Ends the run with fatal error 253 when CONFIG.DAT is of another layout
// (ConcordConfigLayout::OtherLayout).
void RefuseOtherLayout(Console& console, CheckedFiles& files,
                       const std::string& dat_name) {
  std::array<uint8_t, Layout::kLayoutCheckSize> start{};
  File dat = files.Open(dat_name);
  const size_t moved = dat.ReadSome(start);
  dat.Close();
  if (Layout::OtherLayout(std::span<const uint8_t>(start).first(moved))) {
    FatalError(console, exit_codes::kConfigDatLayout, dat_name);
  }
}

// Copies CONFIG.DAT from its start up to `end` (A), in one read and one
// write. The indicator steps as the copy of the stage's units would show it:
// once per whole 2000-byte chunk that fits in the fixed block, then once per
// byte up to A. When CONFIG.DAT ends before A, what a copy unit by unit
// would have copied reaches CONFIG.TMP (the chunks read whole, or the bytes
// up to its end), the indicator takes the step of the unit that is missing,
// and the read fails there.
void CopyHead(Console& console, CheckedFiles& files, File& dat, File& tmp,
              uint16_t fixed_block_length, uint32_t end, uint16_t& steps,
              Where where = Where::current()) {
  const size_t chunks = fixed_block_length / kChunkSize;
  const size_t chunk_bytes = chunks * kChunkSize;
  const size_t wanted = std::max<size_t>(end, chunk_bytes);
  // Not zeroed: only the bytes read are written.
  const auto head = std::make_unique_for_overwrite<uint8_t[]>(wanted);
  const size_t moved = dat.ReadSome(std::span<uint8_t>(head.get(), wanted));
  const size_t copied =
      moved < chunk_bytes ? moved / kChunkSize * kChunkSize : moved;
  if (copied != 0) tmp.Write(std::span<const uint8_t>(head.get(), copied));
  const size_t unit_steps = moved < chunk_bytes
                                ? copied / kChunkSize
                                : chunks + (moved - chunk_bytes);
  for (size_t i = 0; i < unit_steps; ++i) AdvanceSpinner(console, steps);
  if (moved < wanted) {
    // A chunk read that fails shows no step; a byte read shows its own.
    if (moved >= chunk_bytes) AdvanceSpinner(console, steps);
    files.Check(dos::kReadPastEnd, where);
  }
}

// Appends one record per address in use, all in one write; returns the new
// AkaCount.
uint8_t WriteAkaRecords(Console& console, File& tmp, const ImailCfImage& image,
                        uint16_t& steps) {
  const AkaRecordList list = BuildAkaRecords(image);
  std::vector<uint8_t> records;
  records.reserve(list.count * ConcordAkaRecord::kSize);
  for (const ConcordAkaRecord& record : list.View()) {
    AdvanceSpinner(console, steps);
    records.insert(records.end(), record.bytes.begin(), record.bytes.end());
  }
  if (!records.empty()) tmp.Write(records);
  return static_cast<uint8_t>(list.count);
}

// Writes the header copy over the copied header at offset 0 and the block
// copy behind it, at offset 66, where the header ends.
void RewriteHeaderAndBlock(Console& console, File& tmp, const Header& header,
                           const Block& block) {
  ShowSpinnerMark(console, '|');
  tmp.Seek(0);
  tmp.Write(header);
  ShowSpinnerMark(console, '/');
  tmp.Write(block);
}

// Copies what is left of CONFIG.DAT in chunks of up to 2000 bytes; the loop
// runs once even when nothing is left.
void CopyTail(Console& console, File& dat, File& tmp, uint16_t& steps) {
  std::array<uint8_t, kChunkSize> chunk;
  do {
    const size_t moved = dat.ReadSome(chunk);
    tmp.Write(std::span<const uint8_t>(chunk).first(moved));
    AdvanceSpinner(console, steps);
  } while (!dat.AtEnd());
}

}  // namespace

void ImportAddresses(Console& console, CheckedFiles& files,
                     const RunFiles& names, const ImailCfImage& image) {
  console.MoveCursor(1, kStageRow);
  console.WriteText(std::string(" ") + kStageMark +
                    " Importing Akas from IMAIL.CF to CONFIG.DAT ");
  RefuseOtherLayout(console, files, names.config.data);

  File dat = files.Open(names.config.data);
  File tmp = files.CreateInPlaceOf(names.config.temporary, names.config.data);
  Header header;
  Block block;
  ShowSpinnerMark(console, '-');
  dat.Read(header);
  ShowSpinnerMark(console, '\\');
  dat.Read(block);
  dat.Seek(0);
  ShowSpinnerMark(console, '|');

  const uint16_t fixed_block_length = Get16(header, Layout::kFixedBlockLength);
  const uint8_t leading_count = block[Layout::kLeadingArrayCountInBlock];
  const uint8_t old_aka_count = block[Layout::kAkaCountInBlock];
  uint16_t steps = 0;
  CopyHead(console, files, dat, tmp, fixed_block_length,
           Layout::AkaArrayStart(leading_count), steps);
  dat.Seek(Layout::ConfigTailStart(leading_count, old_aka_count));
  for (const char mark : {'|', '/', '-', '\\'}) ShowSpinnerMark(console, mark);

  const uint8_t aka_count = WriteAkaRecords(console, tmp, image, steps);
  const uint16_t arrays_length = Layout::ArraysLength(leading_count, aka_count);
  Put16(header, Layout::kArraysLength, arrays_length);
  block[Layout::kAkaCountInBlock] = aka_count;
  RewriteHeaderAndBlock(console, tmp, header, block);
  ShowSpinnerMark(console, '-');
  tmp.Seek(Layout::NewTailStart(fixed_block_length, arrays_length));
  ShowSpinnerMark(console, '\\');
  CopyTail(console, dat, tmp, steps);

  tmp.Flush();
  dat.Close();
  tmp.Close();
  console.MoveCursor(kDoneColumn, kStageRow);
  console.WriteText(", Done.");
  console.EndLine();
}

}  // namespace balvore
