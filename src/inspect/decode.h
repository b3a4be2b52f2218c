// The decoders of list and compare: IMAIL.CF, IMAIL.AR, MAREAS.* and
// CONFIG.* read through the converter's own record layouts, each field under
// its layout's name (the one balvore.cfg(5) uses). A file that is too short
// for what its kind must hold is refused with exit code 3.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/record_field.h"
#include "concord/aka_records.h"
#include "imail/imail_area.h"
#include "inspect/listing.h"
#include "inspect/value_names.h"
#include "settings/converter_settings.h"

namespace balvore::inspect {

// The kind a file's name tells, in any letter case: IMAIL.CF, IMAIL.AR,
// MAREAS.DAT/.BAK/.TMP, CONFIG.DAT/.BAK/.TMP (the directory does not count).
[[nodiscard]] std::optional<FileKind> FileKindOfPath(std::string_view path);

// The layout of a MAREAS file of `size` bytes: `given` when there is one,
// else the one layout of which the size is a whole number of records. Sizes
// that fit both (a non-empty multiple of 344 and 340) are refused with exit
// code 2 (give --layout), sizes that fit neither with 3. An empty file is
// read as standard.
AreaLayout ChooseLayout(std::string_view file, uint64_t size,
                        std::optional<AreaLayout> given);

// The decoders of whole files. IMAIL.CF is read as far as balvore reads it
// (its first 12632 bytes); of CONFIG.DAT only the first
// kConfigBytesDecoded bytes count, the rest of a file of `size` bytes is
// its tail, counted in TailLength.
Listing DecodeImailCf(std::string file, std::span<const uint8_t> bytes);
Listing DecodeImailAr(std::string file, std::span<const uint8_t> bytes);
Listing DecodeMareas(std::string file, std::span<const uint8_t> bytes,
                     AreaLayout layout);
Listing DecodeConfig(std::string file, std::span<const uint8_t> bytes);
Listing DecodeConfig(std::string file, std::span<const uint8_t> head,
                     uint64_t size);
Listing Decode(FileKind kind, std::string file, std::span<const uint8_t> bytes,
               std::optional<AreaLayout> layout);

// Sends the fields of records to a FieldSink. Its buffers hold the texts
// of the field being sent, so that once they have grown a record is decoded
// without an allocation.
class RecordDecoder {
 public:
  // The fields of one IMAIL.AR record, "Number" (its position from 1)
  // first.
  void ImailArea(std::span<const uint8_t> record, size_t number,
                 FieldSink& sink);
  // Every field of one MAREAS record, "Record" (its position from 1) first.
  void Mareas(std::span<const uint8_t> record, size_t number, FieldSink& sink);
  // One of them: a field of ConcordAreaRecord::kFields, or the record's
  // tail (the bytes behind them, in hexadecimal).
  void MareasField(std::span<const uint8_t> record, const RecordField& field,
                   FieldSink& sink);
  void MareasTail(std::span<const uint8_t> record, FieldSink& sink);
  // A SecuritySpec at `offset` of `record`: its parts, and as text the words
  // of a BALVORE.CFG line (level, second number, third number / 100, ten
  // groups of eight marks: 'X', 'O', '*' for both, '-' for none).
  void Security(std::string_view name, std::span<const uint8_t> record,
                size_t offset, FieldSink& sink);

 private:
  void Char(std::string_view name, std::span<const uint8_t> field,
            FieldSink& sink);
  void Counted(std::string_view name, std::span<const uint8_t> record,
               size_t offset, size_t capacity, FieldSink& sink);
  template <const RecordField& kField>
  void Char(ImailAreaView area, FieldSink& sink);
  template <const RecordField& kField>
  void Number(ImailAreaView area, FieldSink& sink);

  std::string text_, x_, o_;
  std::vector<std::string> words_;
};

// A file named on the command line, open for reading (inspect/input_file.h).
class InputFile;

// The records of a listing, each decoded when it is asked for: those of an
// IMAIL.AR or MAREAS file read from the file a window of records at a time,
// so that 65,535 areas never stand in memory at once; those of the other
// kinds from the listing itself. A record that cannot be read is refused
// with exit code 3.
class RecordSource {
 public:
  RecordSource() = default;
  RecordSource(std::shared_ptr<InputFile> in, size_t count, size_t record_size,
               bool imail_ar)
      : in_(std::move(in)),
        count_(count),
        record_size_(record_size),
        imail_ar_(imail_ar) {}
  // The listing's own records; used when the file was read whole.
  void Use(const Listing& listing) { listing_ = &listing; }

  size_t size() const;
  FieldList operator[](size_t index) const;
  // The fields of record `index`, sent one by one.
  void Send(size_t index, FieldSink& sink) const;
  // The bytes of record `index` as the file holds them, valid until the next
  // record is asked for; nothing for the listing's own records.
  std::span<const uint8_t> Bytes(size_t index) const;

 private:
  std::shared_ptr<InputFile> in_;
  size_t count_ = 0;
  size_t record_size_ = 0;  // 0: the listing's records
  bool imail_ar_ = false;
  const Listing* listing_ = nullptr;
  // The records read last: `held_` of them from record `first_` on.
  mutable std::vector<uint8_t> window_;
  mutable size_t first_ = 0;
  mutable size_t held_ = 0;
  mutable RecordDecoder decoder_;
};

// Reads and decodes the file at `path`, except that the records of an
// IMAIL.AR or MAREAS file are left in the file for `source` to read. Only
// the bytes a decoder needs are read, so a file of any size is listed in
// little memory. Exit code 3 when the file cannot be read or is no file.
Listing DecodeFile(FileKind kind, const std::string& path,
                   std::optional<AreaLayout> layout, RecordSource& source);

// A SecuritySpec at `offset` of `record` as RecordDecoder::Security sends
// it.
Field SecurityField(std::string name, std::span<const uint8_t> record,
                    size_t offset);

// Every field of one MAREAS record, "Record" (its position from 1) first.
FieldList MareasRecordFields(std::span<const uint8_t> record, size_t number);

// The fields of one IMAIL.AR record, "Number" (its position from 1) first.
FieldList ImailAreaFields(std::span<const uint8_t> record, size_t number);

// The bytes of CONFIG.DAT that its decoder reads at most: the header, the
// fixed block and the largest leading and address arrays its counts allow.
inline constexpr size_t kConfigBytesDecoded =
    ConcordConfigLayout::ConfigTailStart(255, 255);

}  // namespace balvore::inspect
