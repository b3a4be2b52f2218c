// ConcordAreaRecord: one record of MAREAS.DAT, CONCORD's message areas, and
// the conversion of one IMAIL.AR record into one.
//
// Both layouts hold every written field at the same offset; they differ only
// in the zero tail behind byte 337 (6 bytes standard, 2 bytes Gamma 2).
//
//   offset width  field
//        0     2  RecordMark1     always 6814 (0x1A9E)
//        2     2  RecordMark2     always 1283 (0x0503)
//        4     4  AttributeFlags  option flags of the group template
//        8     1  BaseType        0, 1 or 2
//        9    80  Path            CountedText<79>
//       89    61  Name            CountedText<60>
//      150    13  ShortName       CountedText<12>
//      163     4  GroupText       CountedText<3>
//      167    16  Password        CountedText<15>
//      183     1  BoardNumber
//      184     1  AreaKind        0 local, 1 echo, 2 net
//      185     1  Status
//      186     1  Reply
//      187     1  Users
//      188    25  ReadSecurity    SecuritySpec
//      213    25  WriteSecurity   SecuritySpec
//      238    25  SysopSecurity   SecuritySpec
//      263     2  DaysOld
//      265     2  DaysReceived
//      267     2  MaxMessages
//      269     2  (zero)
//      271     1  AkaNumber
//      272     1  CharTable
//      273    61  Origin          CountedText<60>
//      334     2  OpenFrom
//      336     2  OpenTo
//      338   6/2  (zero)
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "imail/imail_area.h"
#include "settings/converter_settings.h"
#include "settings/group_template.h"

namespace balvore {

struct ConcordAreaRecord {
  static constexpr size_t kStandardSize = 344;
  static constexpr size_t kGamma2Size = 340;

  static constexpr size_t kRecordMark1 = 0;
  static constexpr size_t kRecordMark2 = 2;
  static constexpr size_t kAttributeFlags = 4;
  static constexpr size_t kBaseType = 8;
  static constexpr size_t kPath = 9;
  static constexpr size_t kName = 89;
  static constexpr size_t kShortName = 150;
  static constexpr size_t kGroupText = 163;
  static constexpr size_t kPassword = 167;
  static constexpr size_t kBoardNumber = 183;
  static constexpr size_t kAreaKind = 184;
  static constexpr size_t kStatus = 185;
  static constexpr size_t kReply = 186;
  static constexpr size_t kUsers = 187;
  static constexpr size_t kReadSecurity = 188;
  static constexpr size_t kWriteSecurity = 213;
  static constexpr size_t kSysopSecurity = 238;
  static constexpr size_t kDaysOld = 263;
  static constexpr size_t kDaysReceived = 265;
  static constexpr size_t kMaxMessages = 267;
  static constexpr size_t kUnused = 269;  // 2 bytes, never written
  static constexpr size_t kAkaNumber = 271;
  static constexpr size_t kCharTable = 272;
  static constexpr size_t kOrigin = 273;
  static constexpr size_t kOpenFrom = 334;
  static constexpr size_t kOpenTo = 336;
  static constexpr size_t kTail = 338;  // zero up to the record size

  static constexpr uint16_t kMark1 = 6814;
  static constexpr uint16_t kMark2 = 1283;

  static constexpr uint8_t kKindLocal = 0;
  static constexpr uint8_t kKindEcho = 1;
  static constexpr uint8_t kKindNet = 2;
};

// The size of every MAREAS.DAT record of a layout.
constexpr size_t RecordSize(AreaLayout layout) {
  return layout == AreaLayout::kGamma2 ? ConcordAreaRecord::kGamma2Size
                                       : ConcordAreaRecord::kStandardSize;
}

// The AreaKind of an IMAIL area: net when its attributes match the net
// pattern, else local for the local pattern, else echo for the echo pattern,
// else local (a net or local area also matches the echo pattern).
uint8_t AreaKind(const ImailAreaRecord& area);

// The AttributeFlags word: one bit for each option of the template that is
// YES (ACTIVE 0x1 ... FORCE 0x80, FOLLOW 0x800, RECEIPT 0x1000).
uint32_t AttributeFlags(const GroupTemplate& group_template);

// The filters of the area import, in their order: excluded group, excluded
// area name (whole text, letter case counts), NOECHO, NOLOCAL, NONET and
// NOHIDDEN against the record's patterns, base types 2 and 15.
enum class AreaFilter : uint8_t {
  kNone,  // no filter holds: the area is converted
  kExcludedGroup,
  kExcludedArea,
  kNoEcho,
  kNoLocal,
  kNoNet,
  kNoHidden,
  kBaseType,
};

// The first filter that holds for `area`, or kNone.
AreaFilter FirstFilterHolding(const ImailAreaRecord& area,
                              const ConverterSettings& settings);

// True when no filter holds and the area is converted.
inline bool AreaAccepted(const ImailAreaRecord& area,
                         const ConverterSettings& settings) {
  return FirstFilterHolding(area, settings) == AreaFilter::kNone;
}

// Builds the MAREAS.DAT record of `area` into `record` (RecordSize bytes of
// either layout, at least kTail): sets every byte to zero first, then writes
// the fields from the area and its group's template. `shared_base_path` is
// the Path of base type 3 areas; `use_description` is USEDESCRIPTION.
void BuildAreaRecord(const ImailAreaRecord& area,
                     const GroupTemplate& group_template,
                     std::span<const uint8_t, 80> shared_base_path,
                     bool use_description, std::span<uint8_t> record);

}  // namespace balvore
