#include "concord/area_record.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "common/bytes.h"
#include "common/char_field.h"
#include "common/counted_text.h"

namespace balvore {
namespace {

using Record = ConcordAreaRecord;

// AttributeFlags bit of each template option, in AreaOption order.
constexpr std::array<uint32_t, kOptionCount> kOptionFlags = {
    0x0001, 0x0002, 0x0004, 0x0008, 0x0010,
    0x0020, 0x0040, 0x0080, 0x0800, 0x1000};

// The template text that asks for IMAIL's value (GROUP, ORIGIN).
constexpr std::string_view kFromImail = "-1";

// IMAIL base type 3 keeps its messages under IMAIL's shared base path,
// told apart by board number.
constexpr uint8_t kImailSharedBase = 3;

template <size_t N>
void PutText(std::span<uint8_t> record, size_t offset, std::string_view text) {
  CountedText<N>(text).StoreAt(record, offset);
}

bool NameExcluded(std::string_view name, const ExcludedAreas& excluded) {
  for (size_t i = 0; i < excluded.count; ++i) {
    if ((*excluded.entries)[i].View() == name) return true;
  }
  return false;
}

// IMAIL 1 gives CONCORD 2, IMAIL 4 gives 1; 3 and every other type give 0.
uint8_t ConcordBaseType(uint8_t imail_base_type) {
  switch (imail_base_type) {
    case 1:
      return 2;
    case 4:
      return 1;
    default:
      return 0;
  }
}

// The IMAIL group in three digits, "000" to "255".
std::array<char, 3> GroupNumberText(uint8_t group) {
  return {static_cast<char>('0' + group / 100),
          static_cast<char>('0' + group / 10 % 10),
          static_cast<char>('0' + group % 10)};
}

void PutSecurity(std::span<uint8_t> record, size_t offset, SecuritySpec spec,
                 bool level_from_imail, uint16_t imail_level) {
  if (level_from_imail) spec.SetLevel(imail_level);
  std::copy(spec.bytes.begin(), spec.bytes.end(), record.begin() + offset);
}

// Path, BoardNumber, BaseType, Name, ShortName, AreaKind: the fields taken
// from the IMAIL record itself.
void PutAreaFields(const ImailAreaRecord& area,
                   std::span<const uint8_t, 80> shared_base_path,
                   bool use_description, std::span<uint8_t> record) {
  const uint8_t base_type = area.ImailBaseType();
  const bool shared = base_type == kImailSharedBase;
  Put8(record, Record::kBaseType, ConcordBaseType(base_type));
  PutText<79>(
      record, Record::kPath,
      CharFieldText(shared ? shared_base_path : area.AreaPath()));
  Put8(record, Record::kBoardNumber, shared ? area.AreaBoard() : 0);
  const std::string_view name = CharFieldText(area.AreaName());
  PutText<60>(record, Record::kName,
              use_description ? CharFieldText(area.AreaDescription()) : name);
  PutText<12>(record, Record::kShortName, name);
  Put8(record, Record::kAreaKind, AreaKind(area));
}

// Fields from the template, some of which may defer to IMAIL's value.
void PutTemplateFields(const ImailAreaRecord& area, const GroupTemplate& t,
                       std::span<uint8_t> record) {
  Put32(record, Record::kAttributeFlags, AttributeFlags(t));
  const std::array<char, 3> group_number = GroupNumberText(area.AreaGroup());
  PutText<3>(record, Record::kGroupText,
             t.group.View() == kFromImail
                 ? std::string_view(group_number.data(), group_number.size())
                 : t.group.View());
  t.password.StoreAt(record, Record::kPassword);
  Put8(record, Record::kStatus, t.status);
  Put8(record, Record::kReply, t.reply);
  Put8(record, Record::kUsers, t.users);
  PutSecurity(record, Record::kReadSecurity, t.read_sec,
              t.read_sec_from_imail != 0, area.AreaReadLevel());
  PutSecurity(record, Record::kWriteSecurity, t.write_sec,
              t.write_sec_from_imail != 0, area.AreaWriteLevel());
  PutSecurity(record, Record::kSysopSecurity, t.sysop_sec, false, 0);
  Put16(
      record, Record::kDaysOld,
      t.days_old < 0 ? area.AreaDayLimit() : static_cast<uint16_t>(t.days_old));
  Put16(record, Record::kDaysReceived, t.days_rcvd);
  Put16(record, Record::kMaxMessages,
        t.max_msgs < 0 ? area.AreaMessageLimit()
                       : static_cast<uint16_t>(t.max_msgs));
  Put8(record, Record::kAkaNumber,
       t.aka < 0 ? area.AreaAka() : static_cast<uint8_t>(t.aka));
  Put8(record, Record::kCharTable, t.char_table);
  PutText<60>(record, Record::kOrigin,
              t.origin.View() == kFromImail
                  ? CharFieldText(area.AreaOrigin())
                  : t.origin.View());
  Put16(record, Record::kOpenFrom, t.open_from);
  Put16(record, Record::kOpenTo, t.open_to);
}

}  // namespace

// Net before local before echo: a net or local area also has bit 7 set.
uint8_t AreaKind(const ImailAreaRecord& area) {
  if (area.NetPattern()) return Record::kKindNet;
  if (area.LocalPattern()) return Record::kKindLocal;
  if (area.EchoPattern()) return Record::kKindEcho;
  return Record::kKindLocal;
}

uint32_t AttributeFlags(const GroupTemplate& group_template) {
  uint32_t flags = 0;
  for (size_t option = 0; option < kOptionCount; ++option) {
    if (group_template.options[option] != 0) flags |= kOptionFlags[option];
  }
  return flags;
}

AreaFilter FirstFilterHolding(const ImailAreaRecord& area,
                              const ConverterSettings& settings) {
  if (settings.excluded_groups[area.AreaGroup()]) {
    return AreaFilter::kExcludedGroup;
  }
  if (NameExcluded(CharFieldText(area.AreaName()), settings.excluded_areas)) {
    return AreaFilter::kExcludedArea;
  }
  if (settings.no_echo && area.EchoPattern()) return AreaFilter::kNoEcho;
  if (settings.no_local && area.LocalPattern()) return AreaFilter::kNoLocal;
  if (settings.no_net && area.NetPattern()) return AreaFilter::kNoNet;
  if (settings.no_hidden && area.Hidden()) return AreaFilter::kNoHidden;
  // Base types 2 and 15 have no CONCORD counterpart.
  const uint8_t base_type = area.ImailBaseType();
  if (base_type == 2 || base_type == 15) return AreaFilter::kBaseType;
  return AreaFilter::kNone;
}

void BuildAreaRecord(const ImailAreaRecord& area,
                     const GroupTemplate& group_template,
                     std::span<const uint8_t, 80> shared_base_path,
                     bool use_description, std::span<uint8_t> record) {
  std::fill(record.begin(), record.end(), uint8_t{0});
  Put16(record, Record::kRecordMark1, Record::kMark1);
  Put16(record, Record::kRecordMark2, Record::kMark2);
  PutAreaFields(area, shared_base_path, use_description, record);
  PutTemplateFields(area, group_template, record);
}

}  // namespace balvore
