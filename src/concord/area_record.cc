#include "concord/area_record.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/char_field.h"
#include "common/record_field.h"

namespace balvore {
namespace {

using Area = ImailAreaLayout;
using Record = ConcordAreaRecord;

// The template text that asks for IMAIL's value (GROUP, ORIGIN).
constexpr std::string_view kFromImail = "-1";

// IMAIL base type 3 keeps its messages under IMAIL's shared base path,
// told apart by board number.
constexpr uint8_t kImailSharedBase = 3;

template <const RecordField& kField>
std::string_view CharField(ImailAreaView area) {
  return CharFieldText(FieldBytes<kField>(area.bytes));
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

template <const RecordField& kField>
void PutSecurity(std::span<uint8_t> record, SecuritySpec spec,
                 bool level_from_imail, uint16_t imail_level) {
  if (level_from_imail) spec.SetLevel(imail_level);
  PutFieldBytes<kField>(record, spec.bytes);
}

// Path, BoardNumber, BaseType, Name, ShortName, AreaKind: the fields taken
// from the IMAIL record itself.
void PutAreaFields(ImailAreaView area,
                   std::span<const uint8_t, 80> shared_base_path,
                   bool use_description, std::span<uint8_t> record) {
  const uint8_t base_type = area.ImailBaseType();
  const bool shared = base_type == kImailSharedBase;
  PutField<Record::kBaseType>(record, ConcordBaseType(base_type));
  PutFieldText<Record::kPath>(record,
                              shared ? CharFieldText(shared_base_path)
                                     : CharField<Area::kAreaPath>(area));
  PutField<Record::kBoardNumber>(
      record, shared ? GetField<Area::kAreaBoard>(area.bytes) : 0);
  const std::string_view name = CharField<Area::kAreaName>(area);
  PutFieldText<Record::kName>(
      record, use_description ? CharField<Area::kAreaDescription>(area) : name);
  PutFieldText<Record::kShortName>(record, name);
  PutField<Record::kAreaKind>(record, AreaKind(area));
}

// Fields from the template, some of which may defer to IMAIL's value.
void PutTemplateFields(ImailAreaView area, const GroupTemplate& t,
                       std::span<uint8_t> record) {
  PutField<Record::kAttributeFlags>(record, AttributeFlags(t));
  const std::array<char, 3> group_number =
      GroupNumberText(GetField<Area::kAreaGroup>(area.bytes));
  PutFieldText<Record::kGroupText>(
      record, t.group.View() == kFromImail
                  ? std::string_view(group_number.data(), group_number.size())
                  : t.group.View());
  PutFieldText<Record::kPassword>(record, t.password.View());
  PutField<Record::kStatus>(record, t.status);
  PutField<Record::kReply>(record, t.reply);
  PutField<Record::kUsers>(record, t.users);
  PutSecurity<Record::kReadSecurity>(
      record, t.read_sec, t.read_sec_from_imail != 0,
      GetField<Area::kAreaReadLevel>(area.bytes));
  PutSecurity<Record::kWriteSecurity>(
      record, t.write_sec, t.write_sec_from_imail != 0,
      GetField<Area::kAreaWriteLevel>(area.bytes));
  PutSecurity<Record::kSysopSecurity>(record, t.sysop_sec, false, 0);
  PutField<Record::kDaysOld>(record,
                             t.days_old < 0
                                 ? GetField<Area::kAreaDayLimit>(area.bytes)
                                 : static_cast<uint16_t>(t.days_old));
  PutField<Record::kDaysReceived>(record, t.days_rcvd);
  PutField<Record::kMaxMessages>(
      record, t.max_msgs < 0 ? GetField<Area::kAreaMessageLimit>(area.bytes)
                             : static_cast<uint16_t>(t.max_msgs));
  PutField<Record::kAkaNumber>(record,
                               t.aka < 0 ? GetField<Area::kAreaAka>(area.bytes)
                                         : static_cast<uint8_t>(t.aka));
  PutField<Record::kCharTable>(record, t.char_table);
  PutFieldText<Record::kOrigin>(record,
                                t.origin.View() == kFromImail
                                    ? CharField<Area::kAreaOrigin>(area)
                                    : t.origin.View());
  PutField<Record::kOpenFrom>(record, t.open_from);
  PutField<Record::kOpenTo>(record, t.open_to);
}

}  // namespace

// Net before local before echo: a net or local area also has bit 7 set.
uint8_t AreaKind(ImailAreaView area) {
  if (area.NetPattern()) return Record::kKindNet;
  if (area.LocalPattern()) return Record::kKindLocal;
  if (area.EchoPattern()) return Record::kKindEcho;
  return Record::kKindLocal;
}

uint32_t AttributeFlags(const GroupTemplate& group_template) {
  uint32_t flags = 0;
  for (size_t option = 0; option < kOptionCount; ++option) {
    if (group_template.options[option] != 0) {
      flags |= kAreaOptions[option].attribute_flag;
    }
  }
  return flags;
}

AreaFilters::AreaFilters(const ConverterSettings& settings)
    : settings_(settings) {
  const ExcludedAreas& names = settings.excluded_areas;
  excluded_names_.reserve(names.count);
  for (size_t i = 0; i < names.count; ++i) {
    excluded_names_.insert((*names.entries)[i].View());
  }
}

AreaFilter AreaFilters::FirstHolding(ImailAreaView area) const {
  if (settings_.excluded_groups[GetField<Area::kAreaGroup>(area.bytes)]) {
    return AreaFilter::kExcludedGroup;
  }
  if (!excluded_names_.empty() &&
      excluded_names_.contains(CharField<Area::kAreaName>(area))) {
    return AreaFilter::kExcludedArea;
  }
  if (settings_.no_echo && area.EchoPattern()) return AreaFilter::kNoEcho;
  if (settings_.no_local && area.LocalPattern()) return AreaFilter::kNoLocal;
  if (settings_.no_net && area.NetPattern()) return AreaFilter::kNoNet;
  if (settings_.no_hidden && area.Hidden()) return AreaFilter::kNoHidden;
  // Base types 2 and 15 have no CONCORD counterpart.
  const uint8_t base_type = area.ImailBaseType();
  if (base_type == 2 || base_type == 15) return AreaFilter::kBaseType;
  return AreaFilter::kNone;
}

void BuildAreaRecord(ImailAreaView area,
                     const GroupTemplate& group_template,
                     std::span<const uint8_t, 80> shared_base_path,
                     bool use_description, std::span<uint8_t> record) {
  std::fill(record.begin(), record.end(), uint8_t{0});
  PutField<Record::kRecordMark1>(record, Record::kMark1);
  PutField<Record::kRecordMark2>(record, Record::kMark2);
  PutAreaFields(area, shared_base_path, use_description, record);
  PutTemplateFields(area, group_template, record);
}

}  // namespace balvore
