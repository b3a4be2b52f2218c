// The fields BALVORE.CFG keywords store into, as the keyword table names
// them. Each is made from a pointer to its member, so a row cannot name one
// field and store into another, and a number field's width and sign are
// those of its member.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "settings/converter_settings.h"
#include "settings/group_template.h"
#include "settings/security_spec_parser.h"
#include "settings/settings_line.h"

namespace balvore {

// What a line's keywords store into: the global settings (a global line) or
// the working template of a block (a block line), and the groups that a
// :BEGINGROUP line selects.
struct KeywordTarget {
  ConverterSettings* settings = nullptr;
  GroupTemplate* working = nullptr;
  SelectedGroups* selected = nullptr;
};

// What the reports read fields from: the global settings, or one group
// template.
struct KeywordSource {
  const ConverterSettings* settings = nullptr;
  const GroupTemplate* group_template = nullptr;
};

// The width and sign of a number field.
struct NumberWidth {
  uint8_t bits = 0;
  bool is_signed = false;

  friend constexpr bool operator==(NumberWidth, NumberWidth) = default;
};

template <typename T>
inline constexpr NumberWidth kWidthOf{sizeof(T) * 8, std::is_signed_v<T>};

// A security specification as stored: its level, and whether the IMAIL
// area's level takes its place.
struct SecurityStored {
  uint16_t level = 0;
  bool from_imail = false;
};

// A security specification as a group template holds it.
struct SecurityHeld {
  const SecuritySpec* spec = nullptr;
  bool from_imail = false;
};

// One field, as the operations the readers and the reports need; those that
// fit the row's kind of value are set.
struct KeywordField {
  NumberWidth width{};  // a number field
  size_t capacity = 0;  // a text field: the characters it keeps
  // Each stores what was read and says what the field then holds; none when
  // nothing was stored.
  void (*turn_on)(const KeywordTarget&) = nullptr;
  std::optional<int64_t> (*number)(const KeywordTarget&, int32_t) = nullptr;
  std::optional<std::string_view> (*text)(const KeywordTarget&,
                                          std::string_view) = nullptr;
  SecurityStored (*security)(const KeywordTarget&,
                             const SettingsLine&) = nullptr;
  // What the field holds, read back from the settings or a template.
  bool (*on_in)(const KeywordSource&) = nullptr;
  int64_t (*number_in)(const KeywordSource&) = nullptr;
  std::string_view (*text_in)(const KeywordSource&) = nullptr;
  SecurityHeld (*security_in)(const KeywordSource&) = nullptr;
};

namespace fields {

template <typename>
struct MemberTraits;
template <typename Record, typename Value>
struct MemberTraits<Value Record::*> {
  using RecordType = Record;
  using ValueType = Value;
};
template <auto kMember>
using ValueOf = typename MemberTraits<decltype(kMember)>::ValueType;

inline ConverterSettings& RecordIn(const KeywordTarget& target,
                                   const ConverterSettings*) {
  return *target.settings;
}
inline GroupTemplate& RecordIn(const KeywordTarget& target,
                               const GroupTemplate*) {
  return *target.working;
}

inline const ConverterSettings& RecordIn(const KeywordSource& source,
                                         const ConverterSettings*) {
  return *source.settings;
}
inline const GroupTemplate& RecordIn(const KeywordSource& source,
                                     const GroupTemplate*) {
  return *source.group_template;
}

// The member in the record of its class: a KeywordTarget's to store into, a
// KeywordSource's to read.
template <auto kMember, typename Records>
auto& MemberIn(const Records& records) {
  using Record = typename MemberTraits<decltype(kMember)>::RecordType;
  return RecordIn(records, static_cast<const Record*>(nullptr)).*kMember;
}

template <auto kMember>
void TurnOn(const KeywordTarget& target) {
  MemberIn<kMember>(target) = true;
}

// The low bits of the number that the member holds.
template <auto kMember>
std::optional<int64_t> StoreNumber(const KeywordTarget& target,
                                   int32_t number) {
  ValueOf<kMember>& field = MemberIn<kMember>(target);
  field = static_cast<ValueOf<kMember>>(number);
  return field;
}

// The first characters of the text that the member holds.
template <auto kMember>
std::optional<std::string_view> StoreText(const KeywordTarget& target,
                                          std::string_view text) {
  ValueOf<kMember>& field = MemberIn<kMember>(target);
  field.Assign(text);
  return field.View();
}

template <size_t kOption>
std::optional<int64_t> StoreOption(const KeywordTarget& target, int32_t flag) {
  target.working->options[kOption] = static_cast<uint8_t>(flag);
  return target.working->options[kOption];
}

template <auto kMember>
bool OnIn(const KeywordSource& source) {
  return MemberIn<kMember>(source);
}

template <auto kMember>
int64_t NumberIn(const KeywordSource& source) {
  return MemberIn<kMember>(source);
}

template <auto kMember>
std::string_view TextIn(const KeywordSource& source) {
  return MemberIn<kMember>(source).View();
}

template <size_t kOption>
int64_t OptionIn(const KeywordSource& source) {
  return source.group_template->options[kOption];
}

template <auto kSpec, auto kFromImail>
SecurityHeld SecurityIn(const KeywordSource& source) {
  return {&MemberIn<kSpec>(source), MemberIn<kFromImail>(source) != 0};
}

template <auto kSpec>
SecurityHeld SecurityAloneIn(const KeywordSource& source) {
  return {&MemberIn<kSpec>(source), false};
}

// A specification whose from-IMAIL report is kept in `kFromImail`.
template <auto kSpec, auto kFromImail>
SecurityStored StoreSecurity(const KeywordTarget& target,
                             const SettingsLine& line) {
  SecuritySpec& spec = MemberIn<kSpec>(target);
  uint8_t& from_imail = MemberIn<kFromImail>(target);
  ParseSecuritySpec(line, spec, from_imail);
  return {spec.Level(), from_imail != 0};
}

// A specification whose from-IMAIL report is not kept.
template <auto kSpec>
SecurityStored StoreSecurityAlone(const KeywordTarget& target,
                                  const SettingsLine& line) {
  SecuritySpec& spec = MemberIn<kSpec>(target);
  uint8_t not_kept = 0;
  ParseSecuritySpec(line, spec, not_kept);
  return {spec.Level(), false};
}

}  // namespace fields

template <auto kMember>
constexpr KeywordField SwitchField() {
  return {.turn_on = &fields::TurnOn<kMember>, .on_in = &fields::OnIn<kMember>};
}

template <auto kMember>
constexpr KeywordField NumberField() {
  return {.width = kWidthOf<fields::ValueOf<kMember>>,
          .number = &fields::StoreNumber<kMember>,
          .number_in = &fields::NumberIn<kMember>};
}

template <auto kMember>
constexpr KeywordField TextField() {
  return {.capacity = fields::ValueOf<kMember>::kCapacity,
          .text = &fields::StoreText<kMember>,
          .text_in = &fields::TextIn<kMember>};
}

template <size_t kOption>
constexpr KeywordField OptionField() {
  return {.width = kWidthOf<uint8_t>,
          .number = &fields::StoreOption<kOption>,
          .number_in = &fields::OptionIn<kOption>};
}

template <auto kSpec, auto kFromImail>
constexpr KeywordField SpecField() {
  return {.width = kWidthOf<uint16_t>,
          .security = &fields::StoreSecurity<kSpec, kFromImail>,
          .security_in = &fields::SecurityIn<kSpec, kFromImail>};
}

template <auto kSpec>
constexpr KeywordField SpecFieldAlone() {
  return {.width = kWidthOf<uint16_t>,
          .security = &fields::StoreSecurityAlone<kSpec>,
          .security_in = &fields::SecurityAloneIn<kSpec>};
}

}  // namespace balvore
