#include "settings/keyword_table.h"

#include <array>
#include <cstddef>
#include <limits>
#include <utility>

namespace balvore {
namespace {

using enum LineContext;
using enum ValueKind;
using S = ConverterSettings;
using T = GroupTemplate;

constexpr NumberWidth kU8 = kWidthOf<uint8_t>;
constexpr NumberWidth kU16 = kWidthOf<uint16_t>;
constexpr NumberWidth kS16 = kWidthOf<int16_t>;
constexpr NumberWidth kS32 = kWidthOf<int32_t>;
constexpr int64_t kS32Min = std::numeric_limits<int32_t>::min();

void SelectGamma2(const KeywordTarget& target) {
  target.settings->layout = AreaLayout::kGamma2;
}

bool Gamma2In(const KeywordSource& source) {
  return source.settings->layout == AreaLayout::kGamma2;
}

// A number outside 0..255 names no group: the line stores nothing.
std::optional<int64_t> ExcludeGroup(const KeywordTarget& target,
                                    int32_t group) {
  std::array<bool, 256>& groups = target.settings->excluded_groups;
  if (group < 0 || group >= static_cast<int32_t>(groups.size())) {
    return std::nullopt;
  }
  groups[static_cast<size_t>(group)] = true;
  return group;
}

// Names beyond the 255th are ignored.
std::optional<std::string_view> AppendExcludedArea(const KeywordTarget& target,
                                                   std::string_view name) {
  ExcludedAreas& areas = target.settings->excluded_areas;
  if (areas.count >= ExcludedAreas::kMaxEntries) return std::nullopt;
  CountedText<51>& entry = (*areas.entries)[areas.count++];
  entry.Assign(name);
  return entry.View();
}

// The rows before the YES options of a block and after them.
// One row a keyword, laid out by hand.
// clang-format off
constexpr KeywordRow kBeforeOptions[] = {
    {"IMAILPATH", kGlobal, kPath, TextField<&S::imail_path>()},
    {"MAREAPATH", kGlobal, kPath, TextField<&S::marea_path>()},
    {"CONFIGPATH", kGlobal, kPath, TextField<&S::config_path>()},
    {"USEDESCRIPTION", kGlobal, kSwitch, SwitchField<&S::use_description>()},
    {"NOHIDDEN", kGlobal, kSwitch, SwitchField<&S::no_hidden>()},
    {"NONET", kGlobal, kSwitch, SwitchField<&S::no_net>()},
    {"NOLOCAL", kGlobal, kSwitch, SwitchField<&S::no_local>()},
    {"NOECHO", kGlobal, kSwitch, SwitchField<&S::no_echo>()},
    {"IMPORTAKA", kGlobal, kSwitch, SwitchField<&S::import_aka>()},
    {"NOBACKUPS", kGlobal, kSwitch, SwitchField<&S::no_backups>()},
    {"CREATEGAMMA2", kGlobal, kSwitch,
     {.turn_on = &SelectGamma2, .on_in = &Gamma2In}},
    {"KEEPAREA", kGlobal, kNumber, NumberField<&S::keep_area_count>(), kU16,
     {0, 65535}},
    {"EXCLUDEGROUP", kGlobal, kNumber, {.width = kU8, .number = &ExcludeGroup},
     kU8, {0, 255}},
    {"EXCLUDEAREA", kGlobal, kName,
     {.capacity = CountedText<51>::kCapacity, .text = &AppendExcludedArea}},
    // The groups go into the block's selection, by their low 8 bits.
    {":BEGINGROUP", kGlobal, kGroupList, {.width = kU8}, kU8, {0, 255}},
    {"READSEC", kBlock, kSecurity,
     SpecField<&T::read_sec, &T::read_sec_from_imail>(), kU16, {},
     FromImail::kNegative},
    {"WRITESEC", kBlock, kSecurity,
     SpecField<&T::write_sec, &T::write_sec_from_imail>(), kU16, {},
     FromImail::kNegative},
    {"SYSOPSEC", kBlock, kSecurity, SpecFieldAlone<&T::sysop_sec>(), kU16},
    {"PASSWORD", kBlock, kPassword, TextField<&T::password>()},
    {"STATUS", kBlock, kValueWord, NumberField<&T::status>(), kU8, {0, 3},
     FromImail::kNever, &kStatusWords},
    {"USERS", kBlock, kValueWord, NumberField<&T::users>(), kU8, {0, 3},
     FromImail::kNever, &kUsersWords},
    {"REPLY", kBlock, kValueWord, NumberField<&T::reply>(), kU8, {0, 3},
     FromImail::kNever, &kReplyWords},
    {"DAYSOLD", kBlock, kNumber, NumberField<&T::days_old>(), kS16,
     {-32768, 32767}, FromImail::kNegative},
    {"DAYSRCVD", kBlock, kNumber, NumberField<&T::days_rcvd>(), kU8, {0, 255}},
    // MAREAS.DAT keeps the low 16 bits of a limit that is not negative.
    {"MAXMSGS", kBlock, kNumber, NumberField<&T::max_msgs>(), kS32,
     {kS32Min, 65535}, FromImail::kNegative},
    {"CHARTABLE", kBlock, kNumber, NumberField<&T::char_table>(), kU8,
     {0, 255}},
    {"OPENFROM", kBlock, kNumber, NumberField<&T::open_from>(), kU16,
     {0, 65535}},
    {"OPENTO", kBlock, kNumber, NumberField<&T::open_to>(), kU16, {0, 65535}},
};
constexpr KeywordRow kAfterOptions[] = {
    // MAREAS.DAT keeps the low 8 bits of an AKA number that is not negative.
    {"AKA", kBlock, kNumber, NumberField<&T::aka>(), kS16, {-32768, 255},
     FromImail::kNegative},
    {"GROUP", kBlock, kText, TextField<&T::group>(), {}, {},
     FromImail::kMinusOne},
    {"ORIGIN", kBlock, kQuoted, TextField<&T::origin>(), {}, {},
     FromImail::kMinusOne},
};
// clang-format on

// The YES options, one row for each entry of kYesOptions.
template <size_t... kOption>
constexpr auto OptionRows(std::index_sequence<kOption...>) {
  return std::array<KeywordRow, sizeof...(kOption)>{
      {{kYesOptions[kOption].keyword,
        kBlock,
        kYes,
        OptionField<kOption>(),
        kU8,
        {0, 1}}...}};
}

constexpr auto kTable = [] {
  const auto options = OptionRows(std::make_index_sequence<kOptionCount>{});
  std::array<KeywordRow, std::size(kBeforeOptions) + kOptionCount +
                             std::size(kAfterOptions)>
      rows{};
  size_t next = 0;
  for (const KeywordRow& row : kBeforeOptions) rows[next++] = row;
  for (const KeywordRow& row : options) rows[next++] = row;
  for (const KeywordRow& row : kAfterOptions) rows[next++] = row;
  return rows;
}();

constexpr size_t kGlobalRows = [] {
  size_t count = 0;
  while (count < kTable.size() && kTable[count].where == kGlobal) ++count;
  return count;
}();

// The global rows come first, and no keyword has two rows.
constexpr bool TableInOrder() {
  for (size_t i = 0; i < kTable.size(); ++i) {
    if ((kTable[i].where == kGlobal) != (i < kGlobalRows)) return false;
    for (size_t j = 0; j < i; ++j) {
      if (kTable[j].keyword == kTable[i].keyword) return false;
    }
  }
  return true;
}
static_assert(TableInOrder());

// A number row says the width of its field. (That each row's field has the
// operations its kind of value needs is a test's: comparing a function
// pointer with null is no constant expression in every build.)
static_assert([] {
  for (const KeywordRow& row : kTable) {
    if (row.field.width.bits != 0 && row.stored != row.field.width) {
      return false;
    }
  }
  return true;
}());

}  // namespace

std::span<const KeywordRow> KeywordTable() { return kTable; }

std::span<const KeywordRow> KeywordsIn(LineContext context) {
  const std::span<const KeywordRow> all = kTable;
  return context == kGlobal ? all.first(kGlobalRows) : all.subspan(kGlobalRows);
}

const KeywordRow* FindKeywordRow(std::string_view keyword) {
  for (const KeywordRow& row : kTable) {
    if (row.keyword == keyword) return &row;
  }
  return nullptr;
}

}  // namespace balvore
