// The decoders of list and compare: IMAIL.CF, IMAIL.AR, MAREAS.* and
// CONFIG.* read through the converter's own record layouts, each field under
// the name the README gives it. A file that is too short for what its kind
// must hold is refused with exit code 3.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "inspect/listing.h"
#include "settings/converter_settings.h"

namespace balvore::inspect {

enum class FileKind { kImailCf, kImailAr, kMareas, kConfig };

// "imail-cf", "imail-ar", "mareas", "config".
std::string_view FileKindName(FileKind kind);
std::optional<FileKind> FileKindFromName(std::string_view name);
// The kind a file's name tells, in any letter case: IMAIL.CF, IMAIL.AR,
// MAREAS.DAT/.BAK/.TMP, CONFIG.DAT/.BAK/.TMP (the directory does not count).
std::optional<FileKind> FileKindOfPath(std::string_view path);

// "standard" or "gamma2".
std::string_view LayoutName(AreaLayout layout);
std::optional<AreaLayout> LayoutFromName(std::string_view name);

// The layout of a MAREAS file of `size` bytes: `given` when there is one,
// else the one layout of which the size is a whole number of records. Sizes
// that fit both (a non-empty multiple of 344 and 340) are refused with exit
// code 2 (give --layout), sizes that fit neither with 3. An empty file is
// read as standard.
AreaLayout ChooseLayout(std::string_view file, size_t size,
                        std::optional<AreaLayout> given);

Listing DecodeImailCf(std::string file, std::span<const uint8_t> bytes);
Listing DecodeImailAr(std::string file, std::span<const uint8_t> bytes);
Listing DecodeMareas(std::string file, std::span<const uint8_t> bytes,
                     AreaLayout layout);
Listing DecodeConfig(std::string file, std::span<const uint8_t> bytes);
Listing Decode(FileKind kind, std::string file, std::span<const uint8_t> bytes,
               std::optional<AreaLayout> layout);

// The records of a listing, each decoded when it is asked for: those of an
// IMAIL.AR or MAREAS file from the file's bytes (which must outlive the
// source), so that 65,535 areas never stand in memory field by field; those
// of the other kinds from the listing itself.
class RecordSource {
 public:
  RecordSource() = default;
  RecordSource(std::span<const uint8_t> bytes, size_t record_size, bool imail_ar)
      : bytes_(bytes), record_size_(record_size), imail_ar_(imail_ar) {}
  // The listing's own records; used when no record size was given.
  void Use(const Listing& listing) { listing_ = &listing; }

  size_t size() const;
  FieldList operator[](size_t index) const;

 private:
  std::span<const uint8_t> bytes_;
  size_t record_size_ = 0;
  bool imail_ar_ = false;
  const Listing* listing_ = nullptr;
};

// Decode, except that the records of an IMAIL.AR or MAREAS file are left
// in `bytes` for `source` to decode one at a time.
Listing DecodeLazily(FileKind kind, std::string file,
                     std::span<const uint8_t> bytes,
                     std::optional<AreaLayout> layout, RecordSource& source);

// Every field of one MAREAS record, "Record" (its position from 1) first.
FieldList MareasRecordFields(std::span<const uint8_t> record, size_t number);

// The fields of one IMAIL.AR record, "Number" (its position from 1) first.
FieldList ImailAreaFields(std::span<const uint8_t> record, size_t number);

// "local", "echo" or "net" for a CONCORD AreaKind value.
std::string AreaKindName(uint8_t kind);

// The file's bytes; exit code 3 when it cannot be read or is no file.
std::vector<uint8_t> ReadWholeFile(const std::string& path);

}  // namespace balvore::inspect
