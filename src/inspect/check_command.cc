#include "inspect/check_command.h"

#include <algorithm>
#include <utility>

#include <fmt/core.h>

#include "inspect/inspect_error.h"
#include "inspect/inspection_files.h"
#include "inspect/installation_check.h"
#include "inspect/json_output.h"
#include "inspect/result_warnings.h"
#include "inspect/run_end_check.h"
#include "inspect/run_end_text.h"
#include "inspect/secret_output.h"
#include "inspect/settings_check.h"
#include "inspect/table_output.h"
#include "inspect/template_report.h"
#include "inspect/value_names.h"
#include "inspect/warnings_output.h"

namespace balvore::inspect {
namespace {

// Everything a check shows.
struct CheckReport {
  const CheckOptions& options;
  const SettingsCheck& check;
  const Installation& installation;
  const HostFileSystem& host;
  const WarningList& warnings;
  const RunEnd& end;  // as the forecast foresees it
};

struct PathSetting {
  std::string_view keyword;
  std::string_view value;      // as the run takes it
  const std::string* written;  // as the last line wrote it, if any
};

std::vector<PathSetting> Paths(const SettingsCheck& check) {
  std::vector<PathSetting> paths;
  for (const KeywordRow& row : KeywordsIn(LineContext::kGlobal)) {
    if (row.value != ValueKind::kPath) continue;
    const auto written = check.paths_written.find(row.keyword);
    paths.push_back(
        {row.keyword, row.field.text_in({.settings = &check.settings}),
         written == check.paths_written.end() ? nullptr : &written->second});
  }
  return paths;
}

// The installation's files, in the order check shows them.
std::vector<const InstallationFile*> InstallationFiles(
    const Installation& installation) {
  return {&installation.imail_cf,   &installation.imail_ar,
          &installation.config_dat, &installation.mareas_dat,
          &installation.mareas_bak, &installation.config_bak};
}

// Every switch with whether it is on, in the order of the keyword table.
std::vector<std::pair<std::string_view, bool>> Switches(
    const ConverterSettings& settings) {
  std::vector<std::pair<std::string_view, bool>> switches;
  for (const KeywordRow& row : KeywordsIn(LineContext::kGlobal)) {
    if (row.value != ValueKind::kSwitch) continue;
    switches.emplace_back(row.keyword,
                          row.field.on_in({.settings = &settings}));
  }
  return switches;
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

// The fields as shown: a password masked unless `show`. Templates are told
// apart by their true values first.
TemplateDiff Shown(TemplateDiff diff, bool show) {
  for (auto& [name, value] : diff)
    value = ShownTemplateValue(name, std::move(value), show);
  return diff;
}

// The fields of `group_template` that `diff` names, a password masked
// unless `show`.
Json DiffJson(const GroupTemplate& group_template, const TemplateDiff& diff,
              bool show) {
  std::vector<std::string> keywords;
  for (const auto& [name, value] : diff) keywords.push_back(name);
  return TemplateJson(group_template, show, &keywords);
}

Json LineJson(const SettingsLine& line) {
  Json keywords = Json::array();
  for (const KeywordSeen& found : line.keywords) {
    keywords.push_back(
        {{"keyword", found.row->keyword}, {"position", found.position}});
  }
  Json stored = Json::array();
  for (const StoredValue& value : line.stored) {
    stored.push_back(
        {{"setting", value.setting}, {"value", Utf8(value.value)}});
  }
  return {{"line", line.number},
          {"text", Utf8(line.read)},
          {"context", ContextName(line.context)},
          {"keywords", keywords},
          {"set", stored}};
}

Json PathsJson(const SettingsCheck& check, const HostFileSystem& host) {
  Json paths = Json::array();
  for (const PathSetting& path : Paths(check)) {
    paths.push_back(
        {{"keyword", path.keyword},
         {"written", path.written ? Json(Utf8(*path.written)) : Json(nullptr)},
         {"value", Utf8(path.value)},
         {"host", DirectoryHostPath(host, path.value)}});
  }
  return paths;
}

Json FilesJson(const Installation& installation) {
  Json files = Json::array();
  for (const InstallationFile* file : InstallationFiles(installation)) {
    files.push_back({{"file", file->role},
                     {"name", Utf8(file->dos_name)},
                     {"host", file->host.path},
                     {"state", EntryKindName(file->host.kind)},
                     {"usable", file->usable},
                     {"size", file->size ? Json(*file->size) : Json(nullptr)}});
  }
  return files;
}

// Group 0 whole, then each group that differs from it.
Json GroupsJson(const GroupTemplateTable& templates, bool show) {
  Json groups = Json::array();
  groups.push_back(
      {{"group", 0}, {"template", TemplateJson(templates[0], show)}});
  for (int g = 1; g < 256; ++g) {
    const TemplateDiff diff = Differences(templates[g], templates[0]);
    if (!diff.empty()) {
      groups.push_back(
          {{"group", g}, {"differs", DiffJson(templates[g], diff, show)}});
    }
  }
  return groups;
}

Json SettingsJson(const CheckReport& report) {
  const ConverterSettings& settings = report.check.settings;
  Json switches = Json::object();
  for (const auto& [name, on] : Switches(settings))
    switches[KeywordKey(name)] = on;
  return {{"paths", PathsJson(report.check, report.host)},
          {"files", FilesJson(report.installation)},
          {"originals", report.installation.originals},
          {"switches", switches},
          {"layout", LayoutName(settings.layout)},
          {"keep_area", settings.keep_area_count},
          {"excluded_groups", ExcludedGroups(settings)},
          {"excluded_areas", ExcludedAreas(settings)},
          {"groups",
           GroupsJson(report.check.templates, report.options.show_secrets)}};
}

// The document piece by piece: the warnings may be many.
void PrintCheckJson(const CheckReport& report, std::ostream& out) {
  JsonWriter json(out);
  json.BeginObject();
  json.Member("schema", kJsonSchema);
  json.Member("config", report.options.config);
  json.Member("argument", report.options.argument);
  json.Member("end", RunEndJson(report.end));
  json.Key("lines");
  json.BeginArray();
  for (const SettingsLine& line : report.check.lines)
    json.Value(LineJson(line));
  json.End();
  json.Member("settings", SettingsJson(report));
  json.Key("warnings");
  WriteWarningsJson(json, report.warnings);
  json.End();
}

std::string BlockText(const SettingsCheck& check, int line) {
  for (const GroupBlockSeen& block : check.blocks) {
    if (block.first_line != line) continue;
    std::vector<int> groups;
    for (int g = 0; g < 256; ++g) {
      if (block.selected[g]) groups.push_back(g);
    }
    std::string text =
        groups.size() == 1 ? "block for group" : "block for groups";
    for (size_t i = 0; i < groups.size(); ++i) {
      text += (i == 0 ? " " : ", ") + std::to_string(groups[i]);
    }
    return text + (block.closed
                       ? fmt::format(", through line {}", block.last_line)
                       : std::string(", never closed"));
  }
  return "";
}

// The keywords that acted on a line that stored nothing.
std::string NothingStored(const SettingsLine& line) {
  std::string text;
  for (const KeywordSeen& found : line.keywords) {
    if (!text.empty()) text += ", ";
    text += found.row->keyword;
  }
  return text + " (nothing stored)";
}

std::string Effects(const SettingsCheck& check, const SettingsLine& line) {
  std::string text;
  if (line.context == LineContext::kGlobal)
    text = BlockText(check, line.number);
  for (const StoredValue& value : line.stored) {
    if (!text.empty()) text += "; ";
    text += value.setting + " " +
            (value.value.empty() ? "\"\"" : Utf8(value.value));
  }
  if (text.empty() && !line.keywords.empty()) return NothingStored(line);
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

// A group's template, one setting a line below its name.
void AddTemplate(std::string name, std::string first, const TemplateDiff& diff,
                 std::vector<Row>& pairs) {
  if (!first.empty()) pairs.push_back({std::exchange(name, ""), first});
  for (const auto& [keyword, value] : diff) {
    pairs.push_back({std::exchange(name, ""),
                     keyword + " " + (value.empty() ? "\"\"" : Utf8(value))});
  }
  if (diff.empty() && first.empty()) pairs.push_back({name, "none"});
}

void PrintLines(const CheckReport& report, Output& output) {
  output.out << output.style.PaintLine(Tone::kHeading, report.options.config)
             << '\n';
  std::vector<Row> rows;
  std::vector<Tone> tones;
  for (const SettingsLine& line : report.check.lines) {
    rows.push_back({std::to_string(line.number), Utf8(line.read),
                    Effects(report.check, line)});
    tones.push_back(line.keywords.empty() ? Tone::kDim : Tone::kPlain);
  }
  PrintTable(output.out, output.style, {"Line", "Text", "Sets"}, rows, tones,
             {2});
}

// The paths, and the files they name, with what each is on the host.
void AddInstallation(const CheckReport& report, std::vector<Row>& pairs) {
  for (const PathSetting& path : Paths(report.check)) {
    pairs.push_back({std::string(path.keyword),
                     fmt::format("{}  ->  {}", Utf8(path.value),
                                 DirectoryHostPath(report.host, path.value))});
  }
  for (const InstallationFile* file : InstallationFiles(report.installation)) {
    pairs.push_back({file->role, fmt::format("{}  {}{}", file->host.path,
                                             EntryKindName(file->host.kind),
                                             file->usable ? ", usable" : "")});
  }
  pairs.push_back({".ORG files", report.installation.originals});
}

void AddGlobalSettings(const ConverterSettings& settings,
                       std::vector<Row>& pairs) {
  std::vector<std::string> on;
  for (const auto& [name, value] : Switches(settings)) {
    if (value) on.emplace_back(name);
  }
  pairs.push_back({"switches on", Joined(on)});
  pairs.push_back({"KEEPAREA", std::to_string(settings.keep_area_count)});
  std::vector<std::string> groups;
  for (const int g : ExcludedGroups(settings))
    groups.push_back(std::to_string(g));
  pairs.push_back({"EXCLUDEGROUP", Joined(groups)});
  std::vector<std::string> names;
  for (const std::string& name : ExcludedAreas(settings)) {
    names.push_back("\"" + name + "\"");
  }
  pairs.push_back({"EXCLUDEAREA", Joined(names)});
}

void PrintSettings(const CheckReport& report, Output& output) {
  output.out << '\n' << output.style.Paint(Tone::kHeading, "Settings") << '\n';
  std::vector<Row> pairs;
  AddInstallation(report, pairs);
  AddGlobalSettings(report.check.settings, pairs);
  PrintFields(output.out, output.style, pairs, "  ");
}

void PrintTemplates(const GroupTemplateTable& templates, bool show,
                    Output& output) {
  output.out << '\n'
             << output.style.Paint(Tone::kHeading, "Group templates") << '\n';
  std::vector<Row> pairs;
  AddTemplate("group 0", "",
              Shown(Differences(templates[0], GroupTemplate{}), show), pairs);
  for (int g = 1; g < 256; ++g) {
    const TemplateDiff diff = Differences(templates[g], templates[0]);
    if (!diff.empty()) {
      AddTemplate(fmt::format("group {}", g),
                  "unlike group 0:", Shown(diff, show), pairs);
    }
  }
  PrintFields(output.out, output.style, pairs, "  ");
}

// How a run would end; success only as far as the files tell before a run
// writes.
void PrintEnd(const RunEnd& end, Output& output) {
  if (end.kind == RunEndKind::kSuccess) {
    PrintParagraph(output.out, output.style, Tone::kGood,
                   fmt::format("A run would end with {}, as far as the files "
                               "tell before it writes.",
                               RunEndName(end)));
  } else {
    PrintParagraph(output.out, output.style, Tone::kBad,
                   fmt::format("A run would end with {}.", RunEndName(end)));
  }
}

void PrintCheck(const CheckReport& report, Output& output) {
  PrintLines(report, output);
  PrintSettings(report, output);
  PrintTemplates(report.check.templates, report.options.show_secrets, output);
  output.out << '\n';
  PrintWarnings(report.warnings, output);
  output.out << '\n';
  PrintEnd(report.end, output);
}

}  // namespace

int CheckCommand(const CheckOptions& options, Output& output) {
  InspectionFiles files(options.config);
  SettingsCheck check = CheckSettings(files.overlay(), options.config);
  const Installation installation =
      LookAtInstallation(check.settings, files.overlay(), files.host());
  const RunEndForecast forecast =
      ForecastRunEnd(check, installation, options.config, options.argument);
  // The ends a run would meet first, in the run's order.
  WarningList warnings;
  warnings.Add(forecast.warnings);
  warnings.Add(AllWarnings(check, installation, files.overlay()));
  AddResultWarningsOfARun(check, installation, options.config, options.argument,
                          warnings);
  if (!options.show_secrets) MaskLineSecrets(check);
  const CheckReport report{options,      check,    installation,
                           files.host(), warnings, forecast.end};
  if (options.json) {
    PrintCheckJson(report, output.out);
  } else {
    PrintCheck(report, output);
  }
  return warnings.empty() ? kExitClean : kExitFindings;
}

}  // namespace balvore::inspect
