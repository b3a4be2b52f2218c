// GroupTemplate: the per-IMAIL-group defaults of a BALVORE.CFG group block,
// for the CONCORD area settings that IMAIL does not hold. Entry 0 of the
// table is the default template and the template of group 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/counted_text.h"
#include "settings/security_spec.h"

namespace balvore {

// STATUS values.
inline constexpr uint8_t kStatusBoth = 0, kStatusPrivate = 1, kStatusPublic = 2,
                         kStatusReadOnly = 3;
// USERS values.
inline constexpr uint8_t kUsersBoth = 0, kUsersAlias = 1, kUsersRealName = 2,
                         kUsersAsk = 3;
// REPLY values.
inline constexpr uint8_t kReplyBoth = 0, kReplyNet = 1, kReplyNormal = 2,
                         kReplyNone = 3;

// The value words of STATUS, USERS and REPLY and the values they stand for,
// in the order a line is tested for them: the last one found decides. The
// same words name the values wherever a template is shown.
struct ValueWord {
  std::string_view word;
  uint8_t value;
};
using ValueWords = std::array<ValueWord, 4>;

inline constexpr ValueWords kStatusWords{{{"BOTH", kStatusBoth},
                                          {"PRIVATE", kStatusPrivate},
                                          {"PUBLIC", kStatusPublic},
                                          {"RONLY", kStatusReadOnly}}};
inline constexpr ValueWords kUsersWords{{{"BOTH", kUsersBoth},
                                         {"ALIAS", kUsersAlias},
                                         {"REALNAME", kUsersRealName},
                                         {"ASK", kUsersAsk}}};
inline constexpr ValueWords kReplyWords{{{"BOTH", kReplyBoth},
                                         {"NET", kReplyNet},
                                         {"NORMAL", kReplyNormal},
                                         {"NONE", kReplyNone}}};

// The word of `value`; empty for a value no word stands for.
constexpr std::string_view ValueWordOf(const ValueWords& words, uint8_t value) {
  for (const ValueWord& word : words) {
    if (word.value == value) return word.word;
  }
  return {};
}

// The YES/NO options of a group block: the keyword that sets one and the
// bit it sets in the AttributeFlags of a MAREAS.DAT record. A template keeps
// one flag per row, in this order, which is also the order in which a block
// line is tested for the keywords. A new option is one more row.
struct YesOption {
  std::string_view keyword;
  uint32_t attribute_flag;
};
inline constexpr std::array kYesOptions = std::to_array<YesOption>({
    {"ACTIVE", 0x0001},
    {"DELETE", 0x0002},
    {"TAGLINE", 0x0004},
    {"ATTACHES", 0x0008},
    {"SELECT", 0x0010},
    {"CTRLCHAR", 0x0020},
    {"DEFAULT", 0x0040},
    {"FORCE", 0x0080},
    {"FOLLOW", 0x0800},
    {"RECEIPT", 0x1000},
});
inline constexpr size_t kOptionCount = kYesOptions.size();

// Every row has a keyword of its own and a single bit of its own.
constexpr bool OptionsDistinct() {
  uint32_t bits = 0;
  for (size_t i = 0; i < kOptionCount; ++i) {
    const uint32_t bit = kYesOptions[i].attribute_flag;
    if (bit == 0 || (bit & (bit - 1)) != 0 || (bits & bit) != 0) return false;
    bits |= bit;
    for (size_t j = 0; j < i; ++j) {
      if (kYesOptions[j].keyword == kYesOptions[i].keyword) return false;
    }
  }
  return true;
}
static_assert(OptionsDistinct());

// The row of the option that `keyword` sets; a keyword without a row does
// not compile.
consteval size_t OptionIndex(std::string_view keyword) {
  for (size_t i = 0; i < kOptionCount; ++i) {
    if (kYesOptions[i].keyword == keyword) return i;
  }
  throw "no option has this keyword";
}

struct GroupTemplate {
  SecuritySpec read_sec;
  SecuritySpec write_sec;
  SecuritySpec sysop_sec;
  uint8_t read_sec_from_imail = 0;   // READSEC level was negative
  uint8_t write_sec_from_imail = 0;  // WRITESEC level was negative
  CountedText<15> password;
  uint8_t status = kStatusBoth;
  uint8_t users = kUsersBoth;
  uint8_t reply = kReplyBoth;
  int16_t days_old = 0;
  uint8_t days_rcvd = 0;
  int32_t max_msgs = 0;
  uint8_t char_table = 0;
  uint16_t open_from = 0;
  uint16_t open_to = 0;
  std::array<uint8_t, kOptionCount> options{};  // by kYesOptions row, 0 or 1
  int16_t aka = 0;
  CountedText<3> group;
  CountedText<60> origin;

  friend bool operator==(const GroupTemplate&, const GroupTemplate&) = default;
};

// Indexed by IMAIL group number 0..255.
using GroupTemplateTable = std::array<GroupTemplate, 256>;

// The groups one :BEGINGROUP line names, indexed 0..255.
using SelectedGroups = std::array<bool, 256>;

}  // namespace balvore
