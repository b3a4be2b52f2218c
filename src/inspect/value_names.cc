/*
 * Turns enum values, record bytes and flag words into text by lookup in the header's constant
 * tables, and turns words back into values the same way. Enum lookups fall back to an empty view,
 * byte values to their decimal number, and flag words go through one mask routine that lists
 * matching words before leftover bits. The overloads that return a vector or string wrap the ones
 * that fill a caller's buffer, so both give the same result. Nothing here keeps state between
 * calls.
 */
#include "inspect/value_names.h"

#include <fmt/core.h>

namespace balvore::inspect {

std::string_view FileKindName(FileKind kind) {
  return NameIn(kFileKindNames, kind).value_or("");
}

std::string_view LayoutName(AreaLayout layout) {
  return NameIn(kLayoutNames, layout).value_or("");
}

std::string_view FilterName(AreaFilter filter) {
  return NameIn(kFilterNames, filter).value_or("");
}

std::string_view FateName(Fate fate) {
  return NameIn(kFateNames, fate).value_or("");
}

std::string_view SourceKindName(SourceKind kind) {
  return NameIn(kSourceKindNames, kind).value_or("");
}

std::string_view ChangeName(OverlayFileSystem::Action action) {
  return NameIn(kChangeNames, action).value_or("");
}

std::string_view EntryKindName(HostEntry::Kind kind) {
  return NameIn(kEntryKindNames, kind).value_or("");
}

std::string_view ContextName(LineContext context) {
  return NameIn(kContextNames, context).value_or("");
}

std::string AreaKindName(uint8_t kind) {
  const std::optional<std::string_view> name = NameIn(kAreaKindNames, kind);
  return name ? std::string(*name) : std::to_string(kind);
}

namespace {

template <typename Table>
std::string NameOrNumber(const Table& table, uint8_t value) {
  const std::optional<std::string_view> name = NameIn(table, value);
  // A uint8_t is promoted to int here, so an unnamed 7 becomes the text "7" and not the character
  // with code 7.
  return name ? std::string(*name) : std::to_string(value);
}

}  // namespace

std::string StatusName(uint8_t status) {
  return NameOrNumber(kStatusNames, status);
}
std::string ReplyName(uint8_t reply) {
  return NameOrNumber(kReplyNames, reply);
}
std::string UsersName(uint8_t users) {
  return NameOrNumber(kUsersNames, users);
}

namespace {

// The words of the masks of `table` that `bits` holds whole, then each bit
// of `within` that none of them holds as its hexadecimal value of `digits`
// digits.
template <typename Table, typename T>
void MaskNames(const Table& table, T bits, T within, int digits,
               std::vector<std::string>& names) {
  names.clear();
  T named = 0;
  for (const auto& entry : table) {
    // The whole mask must be present, not just one of its bits. Masks may overlap, so one byte can
    // yield several words; `named` gathers the bits of all that matched.
    if ((bits & entry.value) == entry.value) {
      names.emplace_back(entry.name);
      named |= entry.value;
    }
  }
  const uint32_t rest =
      static_cast<uint32_t>(bits & within & static_cast<T>(~named));
  // When bit 31 of `rest` is set, `bit <= rest` still holds after the last shift has made `bit` 0;
  // the test for 0 is what ends the loop.
  for (uint32_t bit = 1; bit != 0 && bit <= rest; bit <<= 1) {
    if ((rest & bit) != 0)
      names.push_back(fmt::format("0x{:0{}X}", bit, digits));
  }
}

bool Upper(char ch) { return ch >= 'A' && ch <= 'Z'; }
// Digits count as small letters, so a capital after a digit starts a new word in SetJsonKey.
bool Lower(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
}
char ToLower(char ch) {
  return Upper(ch) ? static_cast<char>(ch - 'A' + 'a') : ch;
}

}  // namespace

void AttributeFlagNames(uint32_t flags, std::vector<std::string>& names) {
  MaskNames(kAttributeFlagNames, flags, ~uint32_t{0}, 8, names);
}

void ImailAttributeNames(uint8_t attributes, std::vector<std::string>& names) {
  // Both masks must have the same type for T to be deduced, and ~ yields an int, hence the cast.
  // Leaving out the base type means 0x43 reports 0x40 but nothing for the 3.
  MaskNames(kImailPatternNames, attributes,
            static_cast<uint8_t>(~ImailAreaLayout::kBaseTypeMask), 2, names);
}

void ImailOptionNames(uint8_t options, std::vector<std::string>& names) {
  MaskNames(kImailOptionNames, options, uint8_t{0xFF}, 2, names);
}

std::vector<std::string> AttributeFlagNames(uint32_t flags) {
  std::vector<std::string> names;
  AttributeFlagNames(flags, names);
  return names;
}

std::vector<std::string> ImailAttributeNames(uint8_t attributes) {
  std::vector<std::string> names;
  ImailAttributeNames(attributes, names);
  return names;
}

std::vector<std::string> ImailOptionNames(uint8_t options) {
  std::vector<std::string> names;
  ImailOptionNames(options, names);
  return names;
}

std::string JoinedNames(std::span<const std::string> names) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += ' ';
    text += name;
  }
  return text;
}

void SetJsonKey(std::string& key, std::string_view name) {
  // `key` is emptied before `name` is read, so `name` must not be a view into `key`.
  key.clear();
  for (size_t i = 0; i < name.size(); ++i) {
    const char ch = name[i];
    // A word starts at a capital after a small letter or digit, and at the
    // last capital of a run that a small letter follows (XMarks).
    const bool starts =
        i > 0 && Upper(ch) &&
        (Lower(name[i - 1]) ||
         (Upper(name[i - 1]) && i + 1 < name.size() && Lower(name[i + 1])));
    if (starts) key += '_';
    key += ToLower(ch);
  }
}

std::string JsonKey(std::string_view name) {
  std::string key;
  SetJsonKey(key, name);
  return key;
}

// Adds no underscores, unlike SetJsonKey: only the case of A to Z changes.
std::string KeywordKey(std::string_view keyword) {
  std::string key;
  for (const char ch : keyword) key += ToLower(ch);
  return key;
}

// The match is exact, letter case included: "mareas" is found, "MAREAS" gives no value.
std::optional<FileKind> FileKindFromName(std::string_view name) {
  return ValueIn(kFileKindNames, name);
}

std::optional<AreaLayout> LayoutFromName(std::string_view name) {
  return ValueIn(kLayoutNames, name);
}

}  // namespace balvore::inspect
