// The words balvore-inspect shows for the values it reports: one table for
// each kind of value, so that a table, a CSV cell and a JSON document give
// the same word for it, and a word given on the command line is read back
// through the same table. A new kind of value is one table and, where the
// commands want it short, a function that reads it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "concord/area_record.h"
#include "concord/concord_area.h"
#include "imail/imail_area.h"
#include "inspect/area_fates.h"
#include "inspect/record_fields.h"
#include "platform/host_file_system.h"
#include "platform/overlay_file_system.h"
#include "settings/converter_settings.h"
#include "settings/group_template.h"
#include "settings/keyword_table.h"

namespace balvore::inspect {

// One value and its word.
template <typename T>
struct Named {
  T value;
  std::string_view name;
};

// The word of `value` in `table`, or none.
template <typename Table, typename T>
constexpr std::optional<std::string_view> NameIn(const Table& table, T value) {
  for (const auto& entry : table) {
    if (entry.value == value) return entry.name;
  }
  return std::nullopt;
}

// The value of the word `name` in `table`, or none.
template <typename Table>
constexpr auto ValueIn(const Table& table, std::string_view name)
    -> std::optional<decltype(std::begin(table)->value)> {
  for (const auto& entry : table) {
    if (entry.name == name) return entry.value;
  }
  return std::nullopt;
}

// Every word of `table`, in its order.
template <typename Table>
std::vector<std::string> NamesIn(const Table& table) {
  std::vector<std::string> names;
  for (const auto& entry : table) names.emplace_back(entry.name);
  return names;
}

// A table of the value words of a group keyword.
constexpr std::array<Named<uint8_t>, 4> NamedWords(const ValueWords& words) {
  std::array<Named<uint8_t>, 4> names{};
  for (size_t i = 0; i < words.size(); ++i) {
    names[i] = {words[i].value, words[i].word};
  }
  return names;
}

// The kinds of file that list decodes (--type).
enum class FileKind { kImailCf, kImailAr, kMareas, kConfig };

inline constexpr Named<FileKind> kFileKindNames[] = {
    {FileKind::kImailCf, "imail-cf"},
    {FileKind::kImailAr, "imail-ar"},
    {FileKind::kMareas, "mareas"},
    {FileKind::kConfig, "config"},
};

// MAREAS.DAT's record layouts (--layout, LAYOUT).
inline constexpr Named<AreaLayout> kLayoutNames[] = {
    {AreaLayout::kStandard, "standard"},
    {AreaLayout::kGamma2, "gamma2"},
};

// CONCORD's AreaKind values.
inline constexpr Named<uint8_t> kAreaKindNames[] = {
    {ConcordAreaRecord::kKindLocal, "local"},
    {ConcordAreaRecord::kKindEcho, "echo"},
    {ConcordAreaRecord::kKindNet, "net"},
};

// A MAREAS.DAT record's Status, Reply and Users, by the words BALVORE.CFG's
// STATUS, REPLY and USERS lines set them with.
inline constexpr auto kStatusNames = NamedWords(kStatusWords);
inline constexpr auto kReplyNames = NamedWords(kReplyWords);
inline constexpr auto kUsersNames = NamedWords(kUsersWords);

// The bits of a record's AttributeFlags, by the keyword of the YES option
// that sets each.
inline constexpr auto kAttributeFlagNames = [] {
  std::array<Named<uint32_t>, kOptionCount> names{};
  for (size_t i = 0; i < kOptionCount; ++i) {
    names[i] = {kYesOptions[i].attribute_flag, kYesOptions[i].keyword};
  }
  return names;
}();

// The kind patterns of an IMAIL area's AreaAttributes (bits 7, 5 and 4; the
// low four bits are its base type), by the kind each gives. They are mask
// tests: a byte that matches the local or the net pattern also matches the
// echo pattern.
inline constexpr Named<uint8_t> kImailPatternNames[] = {
    {ImailAreaLayout::kEchoMask, "echo"},
    {ImailAreaLayout::kLocalMask, "local"},
    {ImailAreaLayout::kNetMask, "net"},
};

// The bits of an IMAIL area's AreaOptions that the conversion reads.
inline constexpr Named<uint8_t> kImailOptionNames[] = {
    {ImailAreaLayout::kHiddenMask, "hidden"},
};

// The filters of the area import, by the keyword that sets each (base types
// 2 and 15 have none).
inline constexpr Named<AreaFilter> kFilterNames[] = {
    {AreaFilter::kExcludedGroup, "EXCLUDEGROUP"},
    {AreaFilter::kExcludedArea, "EXCLUDEAREA"},
    {AreaFilter::kNoEcho, "NOECHO"},
    {AreaFilter::kNoLocal, "NOLOCAL"},
    {AreaFilter::kNoNet, "NONET"},
    {AreaFilter::kNoHidden, "NOHIDDEN"},
    {AreaFilter::kBaseType, "BASETYPE"},
};

inline constexpr Named<Fate> kFateNames[] = {
    {Fate::kWritten, "written"},
    {Fate::kLeftOut, "left out"},
    {Fate::kNotReached, "not reached"},
};

// Where a field of a written record came from.
inline constexpr Named<SourceKind> kSourceKindNames[] = {
    {SourceKind::kImail, "imail"}, {SourceKind::kImailCf, "imail_cf"},
    {SourceKind::kBlock, "block"}, {SourceKind::kUnset, "unset"},
    {SourceKind::kFixed, "fixed"},
};

// What a previewed run does to a file.
inline constexpr Named<OverlayFileSystem::Action> kChangeNames[] = {
    {OverlayFileSystem::Action::kCreate, "create"},
    {OverlayFileSystem::Action::kReplace, "replace"},
    {OverlayFileSystem::Action::kDelete, "delete"},
};

// What a name of the installation is on the host.
inline constexpr Named<HostEntry::Kind> kEntryKindNames[] = {
    {HostEntry::Kind::kNameTooLong, "name over 79 characters"},
    {HostEntry::Kind::kNoDirectory, "directory missing"},
    {HostEntry::Kind::kAbsent, "absent"},
    {HostEntry::Kind::kCaseAmbiguous, "letter case ambiguous"},
    {HostEntry::Kind::kFile, "file"},
    {HostEntry::Kind::kWriteProtected, "write-protected"},
    {HostEntry::Kind::kDirectory, "directory"},
    {HostEntry::Kind::kLink, "link"},
    {HostEntry::Kind::kOther, "not a regular file"},
};

// Where a line of BALVORE.CFG stands.
inline constexpr Named<LineContext> kContextNames[] = {
    {LineContext::kGlobal, "global"},
    {LineContext::kBlock, "block"},
};

// The words of the tables above, "" for a value a table does not name
// (kNone of AreaFilter).
std::string_view FileKindName(FileKind kind);
std::string_view LayoutName(AreaLayout layout);
std::string_view FilterName(AreaFilter filter);
std::string_view FateName(Fate fate);
std::string_view SourceKindName(SourceKind kind);
std::string_view ChangeName(OverlayFileSystem::Action action);
std::string_view EntryKindName(HostEntry::Kind kind);
std::string_view ContextName(LineContext context);
// The word of an AreaKind value, or its number when it has none.
std::string AreaKindName(uint8_t kind);
// The word of a Status, Reply or Users value, or its number when it has none.
std::string StatusName(uint8_t status);
std::string ReplyName(uint8_t reply);
std::string UsersName(uint8_t users);
// The names of the bits set in an AttributeFlags word, in the options'
// order; a bit no option sets as its hexadecimal value (0x00000100).
std::vector<std::string> AttributeFlagNames(uint32_t flags);
// The patterns an IMAIL AreaAttributes byte matches, then each of its bits
// 4 to 7 that no matching pattern holds as its hexadecimal value (0x40); the
// base type (the low four bits) is not among them.
std::vector<std::string> ImailAttributeNames(uint8_t attributes);
// The names of the bits set in an IMAIL AreaOptions byte; a bit without one
// as its hexadecimal value (0x02).
std::vector<std::string> ImailOptionNames(uint8_t options);
// The same into `names`, which keeps its room from one record to the next.
void AttributeFlagNames(uint32_t flags, std::vector<std::string>& names);
void ImailAttributeNames(uint8_t attributes, std::vector<std::string>& names);
void ImailOptionNames(uint8_t options, std::vector<std::string>& names);
// Words as one text, separated by spaces; "" for none.
std::string JoinedNames(std::span<const std::string> names);

// The key of a JSON member for a field of a record layout: its name in
// snake_case (AreaName gives area_name, RecordMark1 record_mark1, XMarks
// x_marks); a name in snake_case already stays as it is.
std::string JsonKey(std::string_view name);
// The same, written into `key`.
void SetJsonKey(std::string& key, std::string_view name);
// The key of a JSON member for a BALVORE.CFG keyword: the keyword in lower
// case (READSEC gives readsec).
std::string KeywordKey(std::string_view keyword);
// The key of the number behind a member shown by its word or words.
inline std::string ValueKey(std::string_view key) {
  return std::string(key) + "_value";
}

[[nodiscard]] std::optional<FileKind> FileKindFromName(std::string_view name);
[[nodiscard]] std::optional<AreaLayout> LayoutFromName(std::string_view name);

}  // namespace balvore::inspect
