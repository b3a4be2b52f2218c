// ConcordAreaRecord: one record of MAREAS.DAT, CONCORD's message areas, and
// the two layouts of that file.
//
// MAREAS.DAT is a plain sequence of records of one layout's size, no header
// or count. Both layouts hold every written field at the same offset; they
// differ only in the zero tail behind byte 337 (6 bytes in the standard
// layout, 2 in Gamma 2, which CREATEGAMMA2 selects).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/record_field.h"
#include "settings/converter_settings.h"

namespace balvore {

// One MAREAS.DAT layout: the record size, the fields every new record
// holds, and the zero tail behind them up to the record size.
struct AreaRecordLayout {
  size_t record_size;
  std::span<const RecordField> fields;
  RecordField tail;
};

struct ConcordAreaRecord {
  using K = FieldKind;
  static constexpr RecordField kRecordMark1{"RecordMark1", 0, 2, K::kNumber};
  static constexpr RecordField kRecordMark2{"RecordMark2", 2, 2, K::kNumber};
  static constexpr RecordField kAttributeFlags{"AttributeFlags", 4, 4,
                                               K::kNumber};
  static constexpr RecordField kBaseType{"BaseType", 8, 1, K::kNumber};
  static constexpr RecordField kPath{"Path", 9, 80, K::kCountedText};
  static constexpr RecordField kName{"Name", 89, 61, K::kCountedText};
  static constexpr RecordField kShortName{"ShortName", 150, 13,
                                          K::kCountedText};
  static constexpr RecordField kGroupText{"GroupText", 163, 4, K::kCountedText};
  static constexpr RecordField kPassword{"Password", 167, 16, K::kCountedText};
  static constexpr RecordField kBoardNumber{"BoardNumber", 183, 1, K::kNumber};
  static constexpr RecordField kAreaKind{"AreaKind", 184, 1, K::kNumber};
  static constexpr RecordField kStatus{"Status", 185, 1, K::kNumber};
  static constexpr RecordField kReply{"Reply", 186, 1, K::kNumber};
  static constexpr RecordField kUsers{"Users", 187, 1, K::kNumber};
  static constexpr RecordField kReadSecurity{"ReadSecurity", 188, 25,
                                             K::kSecuritySpec};
  static constexpr RecordField kWriteSecurity{"WriteSecurity", 213, 25,
                                              K::kSecuritySpec};
  static constexpr RecordField kSysopSecurity{"SysopSecurity", 238, 25,
                                              K::kSecuritySpec};
  static constexpr RecordField kDaysOld{"DaysOld", 263, 2, K::kNumber};
  static constexpr RecordField kDaysReceived{"DaysReceived", 265, 2,
                                             K::kNumber};
  static constexpr RecordField kMaxMessages{"MaxMessages", 267, 2, K::kNumber};
  static constexpr RecordField kUnused{"Unused", 269, 2, K::kZero};
  static constexpr RecordField kAkaNumber{"AkaNumber", 271, 1, K::kNumber};
  static constexpr RecordField kCharTable{"CharTable", 272, 1, K::kNumber};
  static constexpr RecordField kOrigin{"Origin", 273, 61, K::kCountedText};
  static constexpr RecordField kOpenFrom{"OpenFrom", 334, 2, K::kNumber};
  static constexpr RecordField kOpenTo{"OpenTo", 336, 2, K::kNumber};

  // Every field of a new record, in file order, up to the tail.
  static constexpr std::array kFields{
      kRecordMark1,   kRecordMark2, kAttributeFlags, kBaseType,
      kPath,          kName,        kShortName,      kGroupText,
      kPassword,      kBoardNumber, kAreaKind,       kStatus,
      kReply,         kUsers,       kReadSecurity,   kWriteSecurity,
      kSysopSecurity, kDaysOld,     kDaysReceived,   kMaxMessages,
      kUnused,        kAkaNumber,   kCharTable,      kOrigin,
      kOpenFrom,      kOpenTo};
  static constexpr size_t kTail = kOpenTo.End();

  static constexpr uint16_t kMark1 = 6814;
  static constexpr uint16_t kMark2 = 1283;

  static constexpr uint8_t kKindLocal = 0;
  static constexpr uint8_t kKindEcho = 1;
  static constexpr uint8_t kKindNet = 2;

  // A record of the layout's size, all zero.
  explicit ConcordAreaRecord(const AreaRecordLayout& layout)
      : bytes(layout.record_size) {}

  std::vector<uint8_t> bytes;
};

inline constexpr AreaRecordLayout kStandardAreaLayout{
    344,
    ConcordAreaRecord::kFields,
    {"Tail", ConcordAreaRecord::kTail, 6, FieldKind::kZero}};
inline constexpr AreaRecordLayout kGamma2AreaLayout{
    340,
    ConcordAreaRecord::kFields,
    {"Tail", ConcordAreaRecord::kTail, 2, FieldKind::kZero}};

// The fields name every byte before the tail, and the tail ends the record.
constexpr bool WellFormed(const AreaRecordLayout& layout) {
  return Contiguous(layout.fields, layout.tail.offset) &&
         layout.tail.End() == layout.record_size;
}
static_assert(WellFormed(kStandardAreaLayout));
static_assert(WellFormed(kGamma2AreaLayout));

// The layout that the settings choose.
constexpr const AreaRecordLayout& LayoutOf(AreaLayout layout) {
  return layout == AreaLayout::kGamma2 ? kGamma2AreaLayout
                                       : kStandardAreaLayout;
}

}  // namespace balvore
