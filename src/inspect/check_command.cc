#include "inspect/check_command.h"

#include <algorithm>

#include <fmt/core.h>

#include "inspect/inspect_error.h"
#include "inspect/inspection_files.h"
#include "inspect/text_output.h"

namespace balvore::inspect {
namespace {

std::string_view StateName(HostEntry::Kind kind) {
  using Kind = HostEntry::Kind;
  switch (kind) {
    case Kind::kNameTooLong:
      return "name over 79 characters";
    case Kind::kNoDirectory:
      return "directory missing";
    case Kind::kAbsent:
      return "absent";
    case Kind::kCaseAmbiguous:
      return "letter case ambiguous";
    case Kind::kFile:
      return "file";
    case Kind::kWriteProtected:
      return "write-protected";
    case Kind::kDirectory:
      return "directory";
    case Kind::kLink:
      return "link";
    case Kind::kOther:
      return "not a regular file";
  }
  return "";
}

// The host path of a configured directory (its name ends in a backslash).
std::string DirectoryHostPath(const HostFileSystem& host,
                              const CountedText<79>& path) {
  std::string described = host.Describe(path.View()).path;
  if (described.ends_with("/.")) described.resize(described.size() - 2);
  return described;
}

struct PathSetting {
  std::string_view keyword;
  const CountedText<79>* value;
  const std::optional<std::string>* written;
};

std::vector<PathSetting> Paths(const SettingsCheck& check) {
  return {{"IMAILPATH", &check.settings.imail_path, &check.imail_path_written},
          {"MAREAPATH", &check.settings.marea_path, &check.marea_path_written},
          {"CONFIGPATH", &check.settings.config_path, &check.config_path_written}};
}

std::vector<const InstallationFile*> Files(const Installation& installation) {
  return {&installation.imail_cf, &installation.imail_ar,
          &installation.config_dat, &installation.mareas_dat,
          &installation.mareas_bak, &installation.config_bak};
}

std::vector<std::pair<std::string_view, bool>> Switches(
    const ConverterSettings& s) {
  return {{"USEDESCRIPTION", s.use_description}, {"NOHIDDEN", s.no_hidden},
          {"NONET", s.no_net},           {"NOLOCAL", s.no_local},
          {"NOECHO", s.no_echo},         {"IMPORTAKA", s.import_aka},
          {"NOBACKUPS", s.no_backups},
          {"CREATEGAMMA2", s.layout == AreaLayout::kGamma2}};
}

std::vector<int> ExcludedGroups(const ConverterSettings& settings) {
  std::vector<int> groups;
  for (int g = 0; g < 256; ++g) {
    if (settings.excluded_groups[g]) groups.push_back(g);
  }
  return groups;
}

std::vector<std::string> ExcludedAreas(const ConverterSettings& settings) {
  std::vector<std::string> names;
  for (size_t i = 0; i < settings.excluded_areas.count; ++i) {
    names.push_back(Utf8((*settings.excluded_areas.entries)[i].View()));
  }
  return names;
}

using TemplateDiff = std::vector<std::pair<std::string, std::string>>;

// The fields of `group_template` that differ from `base`.
TemplateDiff Differences(const GroupTemplate& group_template,
                         const GroupTemplate& base) {
  const auto fields = TemplateFields(group_template);
  const auto base_fields = TemplateFields(base);
  TemplateDiff diff;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].second != base_fields[i].second) diff.push_back(fields[i]);
  }
  return diff;
}

Json DiffJson(const TemplateDiff& diff) {
  Json object = Json::object();
  for (const auto& [name, value] : diff) object[name] = Utf8(value);
  return object;
}

Json CheckJson(const CheckOptions& options, const SettingsCheck& check,
               const Installation& installation, const HostFileSystem& host,
               const std::vector<Warning>& warnings) {
  Json lines = Json::array();
  for (const SettingsLine& line : check.lines) {
    Json keywords = Json::array();
    for (const KeywordFound& found : line.keywords) {
      keywords.push_back({{"keyword", found.keyword}, {"position", found.position}});
    }
    Json stored = Json::array();
    for (const StoredValue& value : line.stored) {
      stored.push_back({{"setting", value.setting}, {"value", Utf8(value.value)}});
    }
    lines.push_back({{"line", line.number},
                     {"text", Utf8(line.read)},
                     {"context", line.context == LineContext::kBlock ? "block" : "global"},
                     {"keywords", keywords},
                     {"set", stored}});
  }
  Json paths = Json::array();
  for (const PathSetting& path : Paths(check)) {
    paths.push_back({{"keyword", path.keyword},
                     {"written", path.written->has_value()
                                     ? Json(Utf8(**path.written))
                                     : Json(nullptr)},
                     {"value", Utf8(path.value->View())},
                     {"host", DirectoryHostPath(host, *path.value)}});
  }
  Json files = Json::array();
  for (const InstallationFile* file : Files(installation)) {
    files.push_back({{"file", file->role},
                     {"name", Utf8(file->dos_name)},
                     {"host", file->host.path},
                     {"state", StateName(file->host.kind)},
                     {"usable", file->usable},
                     {"size", file->size ? Json(*file->size) : Json(nullptr)}});
  }
  Json switches = Json::object();
  for (const auto& [name, on] : Switches(check.settings)) switches[name] = on;
  Json groups = Json::array();
  groups.push_back({{"group", 0}, {"template", DiffJson(TemplateFields(check.templates[0]))}});
  for (int g = 1; g < 256; ++g) {
    const TemplateDiff diff = Differences(check.templates[g], check.templates[0]);
    if (!diff.empty()) groups.push_back({{"group", g}, {"differs", DiffJson(diff)}});
  }
  return {{"config", options.config},
          {"lines", lines},
          {"settings",
           {{"paths", paths},
            {"files", files},
            {"switches", switches},
            {"layout", check.settings.layout == AreaLayout::kGamma2 ? "gamma2" : "standard"},
            {"keep_area", check.settings.keep_area_count},
            {"excluded_groups", ExcludedGroups(check.settings)},
            {"excluded_areas", ExcludedAreas(check.settings)},
            {"groups", groups}}},
          {"warnings", WarningsJson(warnings)}};
}

std::string BlockText(const SettingsCheck& check, int line) {
  for (const GroupBlockSeen& block : check.blocks) {
    if (block.first_line != line) continue;
    std::vector<int> groups;
    for (int g = 0; g < 256; ++g) {
      if (block.selected[g]) groups.push_back(g);
    }
    std::string text = groups.size() == 1 ? "block for group" : "block for groups";
    for (size_t i = 0; i < groups.size(); ++i) {
      text += (i == 0 ? " " : ", ") + std::to_string(groups[i]);
    }
    return text + (block.closed ? fmt::format(", through line {}", block.last_line)
                                : std::string(", never closed"));
  }
  return "";
}

std::string Effects(const SettingsCheck& check, const SettingsLine& line) {
  std::string text;
  if (line.context == LineContext::kGlobal) text = BlockText(check, line.number);
  for (const StoredValue& value : line.stored) {
    if (!text.empty()) text += "; ";
    text += value.setting + " " + (value.value.empty() ? "\"\"" : Utf8(value.value));
  }
  if (text.empty() && !line.keywords.empty()) {
    text.clear();
    for (const KeywordFound& found : line.keywords) {
      if (!text.empty()) text += ", ";
      text += found.keyword;
    }
    text += " (nothing stored)";
  }
  return text;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += ", ";
    text += item;
  }
  return text.empty() ? "none" : text;
}

std::string DiffText(const TemplateDiff& diff) {
  std::vector<std::string> items;
  for (const auto& [name, value] : diff) {
    items.push_back(name + " " + (value.empty() ? "\"\"" : Utf8(value)));
  }
  return Joined(items);
}

void PrintCheck(const CheckOptions& options, const SettingsCheck& check,
                const Installation& installation, const HostFileSystem& host,
                const std::vector<Warning>& warnings, Output& output) {
  std::ostream& out = output.out;
  const Style& style = output.style;
  out << style.Paint(Tone::kHeading, options.config) << '\n';
  std::vector<Row> rows;
  std::vector<Tone> tones;
  for (const SettingsLine& line : check.lines) {
    rows.push_back({std::to_string(line.number),
                    Utf8(line.read), Effects(check, line)});
    tones.push_back(line.keywords.empty() ? Tone::kDim : Tone::kPlain);
  }
  PrintTable(out, style, {"Line", "Text", "Sets"}, rows, tones);

  out << '\n' << style.Paint(Tone::kHeading, "Settings") << '\n';
  std::vector<Row> pairs;
  for (const PathSetting& path : Paths(check)) {
    pairs.push_back({std::string(path.keyword),
                     fmt::format("{}  ->  {}", Utf8(path.value->View()),
                                 DirectoryHostPath(host, *path.value))});
  }
  for (const InstallationFile* file : Files(installation)) {
    pairs.push_back({file->role,
                     fmt::format("{}  {}{}", file->host.path,
                                 StateName(file->host.kind),
                                 file->usable ? ", usable" : "")});
  }
  std::vector<std::string> on;
  for (const auto& [name, value] : Switches(check.settings)) {
    if (value) on.emplace_back(name);
  }
  pairs.push_back({"switches on", Joined(on)});
  pairs.push_back({"KEEPAREA", std::to_string(check.settings.keep_area_count)});
  std::vector<std::string> groups;
  for (const int g : ExcludedGroups(check.settings)) groups.push_back(std::to_string(g));
  pairs.push_back({"EXCLUDEGROUP", Joined(groups)});
  std::vector<std::string> names;
  for (const std::string& name : ExcludedAreas(check.settings)) {
    names.push_back("\"" + name + "\"");
  }
  pairs.push_back({"EXCLUDEAREA", Joined(names)});
  PrintFields(out, pairs, "  ");

  out << '\n' << style.Paint(Tone::kHeading, "Group templates") << '\n';
  pairs.clear();
  pairs.push_back({"group 0",
                   DiffText(Differences(check.templates[0], GroupTemplate{}))});
  for (int g = 1; g < 256; ++g) {
    const TemplateDiff diff = Differences(check.templates[g], check.templates[0]);
    if (!diff.empty()) {
      pairs.push_back({fmt::format("group {}", g), "unlike group 0: " + DiffText(diff)});
    }
  }
  PrintFields(out, pairs, "  ");
  out << '\n';
  PrintWarnings(warnings, output);
}

}  // namespace

Json WarningsJson(const std::vector<Warning>& warnings) {
  Json list = Json::array();
  for (const Warning& warning : warnings) {
    list.push_back({{"line", warning.line ? Json(*warning.line) : Json(nullptr)},
                    {"code", warning.code},
                    {"message", Utf8(warning.message)}});
  }
  return list;
}

void PrintWarnings(const std::vector<Warning>& warnings, Output& output) {
  std::ostream& out = output.out;
  if (warnings.empty()) {
    out << output.style.Paint(Tone::kGood, "No warnings.") << '\n';
    return;
  }
  out << output.style.Paint(Tone::kHeading, "Warnings") << '\n';
  std::vector<Row> rows;
  std::vector<Tone> tones;
  for (const Warning& warning : warnings) {
    rows.push_back({warning.line ? fmt::format("line {}", *warning.line)
                                 : std::string("installation"),
                    warning.code, Utf8(warning.message)});
    tones.push_back(Tone::kWarning);
  }
  PrintTable(out, output.style, {"Where", "Code", "Warning"}, rows, tones);
}

int CheckCommand(const CheckOptions& options, Output& output) {
  InspectionFiles files(options.config);
  const SettingsCheck check = CheckSettings(files.overlay(), options.config);
  const Installation installation =
      LookAtInstallation(check.settings, files.overlay(), files.host());
  std::vector<Warning> warnings = check.warnings;
  for (Warning& warning : ExcludedAreaWarnings(check, files.overlay())) {
    warnings.push_back(std::move(warning));
  }
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const Warning& a, const Warning& b) { return a.line < b.line; });
  for (Warning& warning : InstallationWarnings(check, installation)) {
    warnings.push_back(std::move(warning));
  }
  if (options.json) {
    PrintJson(output.out,
              CheckJson(options, check, installation, files.host(), warnings));
  } else {
    PrintCheck(options, check, installation, files.host(), warnings, output);
  }
  return warnings.empty() ? kExitClean : kExitFindings;
}

}  // namespace balvore::inspect
