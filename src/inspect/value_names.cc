#include "inspect/value_names.h"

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

std::optional<FileKind> FileKindFromName(std::string_view name) {
  return ValueIn(kFileKindNames, name);
}

std::optional<AreaLayout> LayoutFromName(std::string_view name) {
  return ValueIn(kLayoutNames, name);
}

}  // namespace balvore::inspect
