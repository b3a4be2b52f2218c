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
  return name ? std::string(*name) : std::to_string(value);
}

}  // namespace

std::string StatusName(uint8_t status) { return NameOrNumber(kStatusNames, status); }
std::string ReplyName(uint8_t reply) { return NameOrNumber(kReplyNames, reply); }
std::string UsersName(uint8_t users) { return NameOrNumber(kUsersNames, users); }

std::vector<std::string> AttributeFlagNames(uint32_t flags) {
  std::vector<std::string> names;
  for (const Named<uint32_t>& flag : kAttributeFlagNames) {
    if ((flags & flag.value) != 0) names.emplace_back(flag.name);
    flags &= ~flag.value;
  }
  for (uint32_t bit = 1; flags != 0; bit <<= 1) {
    if ((flags & bit) == 0) continue;
    names.push_back(fmt::format("0x{:08X}", bit));
    flags &= ~bit;
  }
  return names;
}

std::optional<FileKind> FileKindFromName(std::string_view name) {
  return ValueIn(kFileKindNames, name);
}

std::optional<AreaLayout> LayoutFromName(std::string_view name) {
  return ValueIn(kLayoutNames, name);
}

}  // namespace balvore::inspect
