#include "concord/area_record.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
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

// The CONCORD base type of each IMAIL base type: IMAIL 1 gives CONCORD 2,
// IMAIL 4 gives 1; 3 and every other type give 0.
constexpr std::array<uint8_t, 16> kConcordBaseType = {0, 2, 0, 0, 1};

// The IMAIL group in three digits, "000" to "255".
std::array<char, 3> GroupNumberText(uint8_t group) {
  return {static_cast<char>('0' + group / 100),
          static_cast<char>('0' + group / 10 % 10),
          static_cast<char>('0' + group % 10)};
}

// Stores `text` into the CountedText field kField of `record`, whose
// character bytes are zero: the length byte and the characters, cut to the
// field's capacity.
template <const RecordField& kField>
void PutTextIntoZeros(std::span<uint8_t> record, std::string_view text) {
  static_assert(kField.kind == FieldKind::kCountedText);
  const size_t length = std::min(text.size(), kField.size - 1);
  record[kField.offset] = static_cast<uint8_t>(length);
  std::memcpy(record.data() + kField.offset + 1, text.data(), length);
}

// The text of the IMAIL character field kField, of at most `limit`
// characters: what a CountedText of that capacity keeps of it.
template <const RecordField& kField, size_t kLimit = kField.size>
std::string_view CharField(ImailAreaView area) {
  static_assert(kLimit <= kField.size);
  return CharFieldText(FieldBytes<kField>(area.bytes).template first<kLimit>());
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
      flags |= kYesOptions[option].attribute_flag;
    }
  }
  return flags;
}

namespace {

// A hash of a name's bytes, eight at a time, every bit of the result drawn
// from every byte: cheap for names of a few dozen characters, and spread over
// a table of a few hundred slots even when the names differ in one letter.
// Used only within one run, so the host's byte order does not matter.
uint32_t NameHash(std::string_view name) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
  uint64_t hash = name.size();
  size_t at = 0;
  for (; at + 8 <= name.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, name.data() + at, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 32;
  }
  if (at < name.size()) {
    uint64_t word = 0;
    std::memcpy(&word, name.data() + at, name.size() - at);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 32;
  }
  // The last steps of MurmurHash3's 64-bit finaliser.
  hash *= 0xFF51AFD7ED558CCDu;
  hash ^= hash >> 33;
  return static_cast<uint32_t>(hash);
}

}  // namespace

ExcludedNameSet::ExcludedNameSet(const ExcludedAreas& names) : names_(names) {
  assert(names.count <= ExcludedAreas::kMaxEntries);
  if (names.count == 0) return;
  slots_.resize(std::bit_ceil(2 * names.count));
  const size_t mask = slots_.size() - 1;
  for (size_t i = 0; i < names.count; ++i) {
    const std::string_view name = (*names.entries)[i].View();
    if (Contains(name)) continue;  // the same name twice
    const uint32_t hash = NameHash(name);
    size_t at = hash & mask;
    while (slots_[at].entry != 0) at = (at + 1) & mask;
    slots_[at] = {hash, static_cast<uint16_t>(i + 1)};
  }
}

bool ExcludedNameSet::Contains(std::string_view name) const {
  if (slots_.empty()) return false;
  const uint32_t hash = NameHash(name);
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask; slots_[at].entry != 0; at = (at + 1) & mask) {
    if (slots_[at].hash == hash && Entry(slots_[at]).View() == name) {
      return true;
    }
  }
  return false;
}

AreaFilters::AreaFilters(const ConverterSettings& settings)
    : settings_(settings), excluded_names_(settings.excluded_areas) {}

AreaFilter AreaFilters::FirstHolding(ImailAreaView area,
                                     std::string_view name) const {
  if (settings_.excluded_groups[GetField<Area::kAreaGroup>(area.bytes)]) {
    return AreaFilter::kExcludedGroup;
  }
  if (excluded_names_.Contains(name)) {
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

// Every field the template decides; the ones an area fills stay zero.
GroupRecordImage::GroupRecordImage(const GroupTemplate& t)
    : bytes_{},
      group_from_imail_(t.group.View() == kFromImail),
      read_level_from_imail_(t.read_sec_from_imail != 0),
      write_level_from_imail_(t.write_sec_from_imail != 0),
      days_old_from_imail_(t.days_old < 0),
      max_messages_from_imail_(t.max_msgs < 0),
      aka_from_imail_(t.aka < 0),
      origin_from_imail_(t.origin.View() == kFromImail) {
  const std::span<uint8_t> record(bytes_);
  PutField<Record::kRecordMark1>(record, Record::kMark1);
  PutField<Record::kRecordMark2>(record, Record::kMark2);
  PutField<Record::kAttributeFlags>(record, AttributeFlags(t));
  if (!group_from_imail_)
    PutFieldText<Record::kGroupText>(record, t.group.View());
  PutFieldText<Record::kPassword>(record, t.password.View());
  PutField<Record::kStatus>(record, t.status);
  PutField<Record::kReply>(record, t.reply);
  PutField<Record::kUsers>(record, t.users);
  PutFieldBytes<Record::kReadSecurity>(record, t.read_sec.bytes);
  PutFieldBytes<Record::kWriteSecurity>(record, t.write_sec.bytes);
  PutFieldBytes<Record::kSysopSecurity>(record, t.sysop_sec.bytes);
  if (!days_old_from_imail_) {
    PutField<Record::kDaysOld>(record, static_cast<uint16_t>(t.days_old));
  }
  PutField<Record::kDaysReceived>(record, t.days_rcvd);
  if (!max_messages_from_imail_) {
    PutField<Record::kMaxMessages>(record, static_cast<uint16_t>(t.max_msgs));
  }
  if (!aka_from_imail_) {
    PutField<Record::kAkaNumber>(record, static_cast<uint8_t>(t.aka));
  }
  PutField<Record::kCharTable>(record, t.char_table);
  if (!origin_from_imail_)
    PutFieldText<Record::kOrigin>(record, t.origin.View());
  PutField<Record::kOpenFrom>(record, t.open_from);
  PutField<Record::kOpenTo>(record, t.open_to);
}

void GroupRecordImage::BuildFor(ImailAreaView area, std::string_view name,
                                const CountedText<79>& shared_path,
                                bool use_description,
                                std::span<uint8_t> record) const {
  // In two copies of fixed sizes, which the compiler makes without a call:
  // the Gamma 2 record, then the rest of a standard one.
  constexpr size_t kShorter = kGamma2AreaLayout.record_size;
  constexpr size_t kLonger = kStandardAreaLayout.record_size;
  assert(record.size() == kShorter || record.size() == kLonger);
  std::memcpy(record.data(), bytes_.data(), kShorter);
  if (record.size() == kLonger) {
    std::memcpy(record.data() + kShorter, bytes_.data() + kShorter,
                kLonger - kShorter);
  }

  const uint8_t base_type = area.ImailBaseType();
  PutField<Record::kBaseType>(record, kConcordBaseType[base_type]);
  if (base_type == kImailSharedBase) {
    shared_path.StoreAt(record, Record::kPath.offset);
    PutField<Record::kBoardNumber>(record,
                                   GetField<Area::kAreaBoard>(area.bytes));
  } else {
    PutTextIntoZeros<Record::kPath>(record,
                                    CharField<Area::kAreaPath, 79>(area));
  }
  PutTextIntoZeros<Record::kName>(
      record,
      use_description ? CharField<Area::kAreaDescription, 60>(area) : name);
  PutTextIntoZeros<Record::kShortName>(record, name);
  PutField<Record::kAreaKind>(record, AreaKind(area));

  if (group_from_imail_) {
    const std::array<char, 3> number =
        GroupNumberText(GetField<Area::kAreaGroup>(area.bytes));
    PutTextIntoZeros<Record::kGroupText>(
        record, std::string_view(number.data(), number.size()));
  }
  if (read_level_from_imail_) {
    Put16(record, Record::kReadSecurity.offset + SecuritySpec::kLevel,
          GetField<Area::kAreaReadLevel>(area.bytes));
  }
  if (write_level_from_imail_) {
    Put16(record, Record::kWriteSecurity.offset + SecuritySpec::kLevel,
          GetField<Area::kAreaWriteLevel>(area.bytes));
  }
  if (days_old_from_imail_) {
    PutField<Record::kDaysOld>(record,
                               GetField<Area::kAreaDayLimit>(area.bytes));
  }
  if (max_messages_from_imail_) {
    PutField<Record::kMaxMessages>(
        record, GetField<Area::kAreaMessageLimit>(area.bytes));
  }
  if (aka_from_imail_) {
    PutField<Record::kAkaNumber>(record, GetField<Area::kAreaAka>(area.bytes));
  }
  if (origin_from_imail_) {
    PutTextIntoZeros<Record::kOrigin>(record,
                                      CharField<Area::kAreaOrigin, 60>(area));
  }
}

AreaRecordBuilder::AreaRecordBuilder(
    const GroupTemplateTable& templates,
    std::span<const uint8_t, 80> shared_base_path, bool use_description)
    : templates_(templates),
      shared_path_(CharFieldText(shared_base_path)),
      use_description_(use_description) {}

void AreaRecordBuilder::Build(ImailAreaView area, std::string_view name,
                              std::span<uint8_t> record) {
  const uint8_t group = GetField<Area::kAreaGroup>(area.bytes);
  std::unique_ptr<const GroupRecordImage>& image = images_[group];
  if (!image) image = std::make_unique<GroupRecordImage>(templates_[group]);
  image->BuildFor(area, name, shared_path_, use_description_, record);
}

void BuildAreaRecord(ImailAreaView area, const GroupTemplate& group_template,
                     std::span<const uint8_t, 80> shared_base_path,
                     bool use_description, std::span<uint8_t> record) {
  GroupRecordImage(group_template)
      .BuildFor(area, AreaNameText(area),
                CountedText<79>(CharFieldText(shared_base_path)),
                use_description, record);
}

}  // namespace balvore
