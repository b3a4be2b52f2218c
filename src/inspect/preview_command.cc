#include "inspect/preview_command.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <fmt/core.h>

#include "common/char_field.h"
#include "common/record_field.h"
#include "concord/area_record.h"
#include "concord/concord_area.h"
#include "console/console.h"
#include "console/plain_rendering.h"
#include "driver/run.h"
#include "imail/imail_area.h"
#include "inspect/area_fates.h"
#include "inspect/csv_output.h"
#include "inspect/imail_areas.h"
#include "inspect/inspect_error.h"
#include "inspect/inspection_files.h"
#include "inspect/installation_check.h"
#include "inspect/json_output.h"
#include "inspect/plan.h"
#include "inspect/record_fields.h"
#include "inspect/result_warnings.h"
#include "inspect/run_end_check.h"
#include "inspect/run_end_text.h"
#include "inspect/run_output.h"
#include "inspect/settings_check.h"
#include "inspect/stage.h"
#include "inspect/table_output.h"
#include "inspect/value_names.h"
#include "inspect/warnings_output.h"

namespace balvore::inspect {
namespace {

struct KeptRecord {
  int record;
  std::string name;
};

struct Preview {
  int exit_code = 0;
  RunEnd end{0, RunEndKind::kSuccess};
  // Whether the run reached the area stage: it ended there or after it.
  bool reached_areas = false;
  // The directories whose lock another run held, as DOS names.
  std::vector<std::string> busy;
  std::vector<std::string> screen;
  std::vector<KeptRecord> kept;
  AreaFates areas;
  // IMAIL.AR as the settings name it, read again for what the areas show.
  FileSystem* host = nullptr;
  ConverterSettings settings;
  std::vector<OverlayFileSystem::Change> files;
  WarningList warnings;
  // The files a run that ends with 0 leaves for CONCORD.
  std::vector<RunOutput> outputs;
  std::optional<Staged> staged;  // with --write, when the run ends with 0
  // What the fields of the records the run wrote came from.
  std::optional<FieldSources> sources;
  PlanSource plan;  // for JSON's "plan", which verify reads
};

// The IMAIL area each record of the new MAREAS.DAT is written from, asked
// for in record order: its number from the fates, its name read again from
// IMAIL.AR.
class PlannedAreas {
 public:
  PlannedAreas(const Preview& preview)
      : fates_(preview.areas),
        imail_(std::make_shared<RecordWindow>(
            *preview.host, RunFilesOf(preview.settings).imail_ar,
            ImailAreaView::kSize)) {}

  std::optional<PlannedArea> operator()(int record) {
    const int area = fates_.AreaWrittenAs(record, cursor_);
    if (area == 0) return std::nullopt;
    const std::span<const uint8_t> bytes =
        imail_->At(static_cast<size_t>(area) - 1);
    if (bytes.empty()) return PlannedArea{record, area, {}};
    const ImailAreaView view(bytes.first<ImailAreaView::kSize>());
    return PlannedArea{record, area,
                       std::string(CharFieldText(
                           FieldBytes<ImailAreaView::kAreaName>(view.bytes)))};
  }

 private:
  const AreaFates& fates_;
  std::shared_ptr<RecordWindow> imail_;  // a std::function is copied
  size_t cursor_ = 0;
};

// What the plan takes from the preview.
PlanSource PlanOf(const Preview& preview, const std::string& settings_file) {
  const ConverterSettings& settings = preview.settings;
  PlanSource plan{preview.exit_code,
                  settings_file,
                  RunFilesOf(settings),
                  settings.layout,
                  preview.outputs,
                  {},
                  {}};
  for (const KeptRecord& record : preview.kept)
    plan.kept.push_back(record.name);
  return plan;
}

// The first `most` bytes of a file as the base holds it, or all of a
// shorter one; nothing when it cannot be read.
std::vector<uint8_t> ReadHead(FileSystem& fs, const std::string& name,
                              size_t most) {
  std::vector<uint8_t> bytes;
  FileHandle file;
  if (fs.OpenForReading(name, file)) return bytes;
  uint32_t size = 0;
  if (!fs.Size(file, size)) {
    bytes.resize(std::min<size_t>(size, most));
    if (fs.Read(file, bytes)) bytes.clear();
  }
  IgnoreDosError(fs.Close(file));  // only read from: nothing to lose
  return bytes;
}

// The directory part of a DOS name, its last backslash included.
std::string DirectoryOf(const std::string& name) {
  const size_t end = name.find_last_of("\\/");
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

// The screen as balvore prints it to a file or pipe, one row per entry.
std::vector<std::string> ScreenRows(Console& console) {
  const std::string& message = console.run_time_message();
  std::string text =
      PlainRendering::Render(console.screen(), !message.empty(), message);
  if (text.ends_with("\r\n")) text.resize(text.size() - 2);
  std::vector<std::string> rows;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    rows.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return rows;
}

// The records the run carries over: the first KEEPAREA records of the old
// MAREAS.DAT, as far as there are any.
std::vector<KeptRecord> KeptRecords(FileSystem& fs,
                                    const ConverterSettings& settings,
                                    uint16_t keep) {
  std::vector<KeptRecord> kept;
  if (keep == 0) return kept;
  const size_t size = LayoutOf(settings.layout).record_size;
  const std::vector<uint8_t> old = ReadHead(
      fs, std::string(settings.marea_path.View()) + "MAREAS.DAT", keep * size);
  constexpr const RecordField& kName = ConcordAreaRecord::kName;
  for (size_t i = 0; i < keep && (i + 1) * size <= old.size(); ++i) {
    const std::span<const uint8_t> record(old.data() + i * size, size);
    const size_t length =
        std::min<size_t>(record[kName.offset], kName.size - 1);
    const auto characters = record.subspan(kName.offset + 1, length);
    kept.push_back({static_cast<int>(i) + 1,
                    std::string(characters.begin(), characters.end())});
  }
  return kept;
}

// The run itself, on the overlay: everything it writes stays in memory.
Preview RunOnOverlay(const std::string& argument, InspectionFiles& files,
                     AreaObserver& areas) {
  Preview preview;
  Console console;
  const std::vector<std::string> arguments = {argument};
  preview.exit_code =
      Run(arguments, console, files.overlay(), &areas, &preview.end);
  preview.screen = ScreenRows(console);
  preview.files = files.overlay().Changes();
  for (const std::string& name : files.overlay().Busy()) {
    preview.busy.push_back(DirectoryOf(name));
  }
  return preview;
}

Preview MakePreview(const PreviewOptions& options, InspectionFiles& files) {
  SettingsCheck check = CheckSettings(files.overlay(), options.config);
  const Installation installation =
      LookAtInstallation(check.settings, files.overlay(), files.host());
  AreaFates fates;
  ResultRecords results(check, SharedBasePath(files.host(), check.settings),
                        &fates);
  results.CarriedOver(CarriedOverRecords(files.host(), check, installation));
  Preview preview = RunOnOverlay(options.argument, files, results);
  preview.sources.emplace(check);
  // The ends a run would meet first, in the run's order; then the others,
  // after the run, which knows whether it replaced a backup.
  preview.warnings.Add(
      ForecastRunEnd(check, installation, options.config, options.argument)
          .warnings);
  preview.warnings.Add(
      AllWarnings(check, installation, files.overlay(), &files.overlay()));
  // A run that ends before its area import reaches an area carries
  // nothing over: no MAREAS.DAT is replaced.
  preview.reached_areas =
      preview.end.kind == RunEndKind::kSuccess || !fates.empty();
  // The driver carries nothing over when MAREAS.DAT is not there.
  ConverterSettings& settings = check.settings;
  if (!installation.mareas_dat.usable) settings.keep_area_count = 0;
  if (preview.reached_areas) {
    preview.kept =
        KeptRecords(files.host(), settings, settings.keep_area_count);
    results.MoveWarnings(preview.warnings);
  }
  fates.AddNotReached(files.host(), settings);
  preview.areas = std::move(fates);
  preview.host = &files.host();
  preview.outputs = RunOutputs(settings);
  preview.settings = std::move(settings);
  preview.plan = PlanOf(preview, options.config);
  return preview;
}

// Calls `each` with the areas of that name (UTF-8), or all.
void ForEachNamed(const Preview& preview,
                  const std::optional<std::string>& name,
                  const std::function<void(const AreaFate&)>& each) {
  preview.areas.ForEach(*preview.host, preview.settings,
                        [&](const AreaFate& area) {
                          if (!name || Utf8(area.name) == *name) each(area);
                        });
}

// The same with the areas the preview shows: all, or those --area names.
void ForEachShown(const Preview& preview, const PreviewOptions& options,
                  const std::function<void(const AreaFate&)>& each) {
  ForEachNamed(preview, options.area, each);
}

bool NoneShown(const Preview& preview, const PreviewOptions& options) {
  bool none = true;
  ForEachShown(preview, options, [&none](const AreaFate&) { none = false; });
  return none;
}

// Whether any area the preview shows was written.
bool AnyWrittenShown(const Preview& preview, const PreviewOptions& options) {
  bool any = false;
  if (!options.area) {
    preview.areas.ForEachBare(
        [&any](const AreaFate& area) { any |= area.record.has_value(); });
    return any;
  }
  ForEachShown(preview, options, [&any](const AreaFate& area) {
    any |= area.record.has_value();
  });
  return any;
}

struct Totals {
  size_t read = 0, kept = 0, written = 0, left_out = 0, not_reached = 0;
};

Totals Count(const Preview& preview) {
  Totals totals;
  totals.read = preview.areas.size();
  totals.kept = preview.kept.size();
  preview.areas.ForEachBare([&totals](const AreaFate& area) {
    ++(!area.reached ? totals.not_reached
       : area.record ? totals.written
                     : totals.left_out);
  });
  return totals;
}

// The Fate cell of the table.
std::string FateText(const AreaFate& area) {
  if (area.record) return fmt::format("written as record {}", *area.record);
  if (area.reached) return fmt::format("left out: {}", FilterName(area.filter));
  if (area.filter == AreaFilter::kNone) return "not reached";
  return fmt::format("not reached; {} would hold", FilterName(area.filter));
}

// The keys of an area, escaped once.
const JsonKeyText kBaseTypeKey("base_type"), kFateKey("fate"),
    kFieldsKey("fields"), kFilterKey("filter"), kGroupKey("group"),
    kKindKey("kind"), kKindValueKey("kind_value"), kNameKey("name"),
    kNumberKey("number"), kReasonKey("reason"), kRecordKey("record");

void WriteArea(JsonWriter& json, const AreaFate& area, WrittenRecords& written,
               WrittenFieldsWriter& fields) {
  json.BeginObject();
  json.Key(kNumberKey);
  json.Number(area.number);
  json.Key(kNameKey);
  json.String(Utf8(area.name));
  json.Key(kGroupKey);
  json.Number(area.group);
  json.Key(kKindKey);
  json.String(AreaKindName(area.kind));
  json.Key(kKindValueKey);
  json.Number(area.kind);
  json.Key(kBaseTypeKey);
  json.Number(area.base_type);
  json.Key(kFateKey);
  json.String(FateName(area.fate()));
  if (area.record) {
    json.Key(kRecordKey);
    json.Number(*area.record);
    json.Key(kFieldsKey);
    fields.Write(json, area, written.Record(*area.record));
  } else if (area.reached) {
    json.Key(kReasonKey);
    json.String(FilterName(area.filter));
  } else if (area.filter != AreaFilter::kNone) {
    json.Key(kFilterKey);
    json.String(FilterName(area.filter));  // the one that would hold
  }
  json.End();
}

Json TotalsJson(const Totals& totals) {
  return {{"read", totals.read},
          {"kept", totals.kept},
          {"written", totals.written},
          {"left_out", totals.left_out},
          {"not_reached", totals.not_reached}};
}

Json KeptJson(const std::vector<KeptRecord>& kept) {
  Json list = Json::array();
  for (const KeptRecord& record : kept) {
    list.push_back({{"record", record.record}, {"name", Utf8(record.name)}});
  }
  return list;
}

Json FilesJson(const std::vector<OverlayFileSystem::Change>& changes) {
  Json list = Json::array();
  for (const auto& change : changes) {
    list.push_back(
        {{"name", Utf8(change.name)}, {"action", ChangeName(change.action)}});
  }
  return list;
}

Json Utf8Json(const std::vector<std::string>& texts) {
  Json list = Json::array();
  for (const std::string& text : texts) list.push_back(Utf8(text));
  return list;
}

// What --write wrote: the directory as given, and each file in it.
Json StagedJson(const Staged& staged) {
  Json files = Json::array();
  for (const StagedFile& file : staged.files) {
    files.push_back({{"name", file.name}, {"size", file.size}});
  }
  return {
      {"directory", staged.directory}, {"made", staged.made}, {"files", files}};
}

// One JSON document, the areas written one by one; last the plan, the run's
// files read from `files` as the run found and left them.
void PrintPreviewJson(const Preview& preview, const PreviewOptions& options,
                      InspectionFiles& files, std::ostream& out) {
  JsonWriter json(out);
  json.BeginObject();
  json.Member("schema", kJsonSchema);
  if (options.area) json.Member("area", *options.area);
  json.Member("exit_code", preview.exit_code);
  json.Member("end", RunEndJson(preview.end));
  json.Member("reached_areas", preview.reached_areas);
  json.Member("busy", Utf8Json(preview.busy));
  json.Member("screen", preview.screen);
  json.Member("kept", KeptJson(preview.kept));
  json.Key("areas");
  json.BeginArray();
  {
    WrittenRecords written(files.overlay(), preview.settings);
    WrittenFieldsWriter fields(*preview.sources, options.show_secrets);
    ForEachShown(preview, options, [&](const AreaFate& area) {
      WriteArea(json, area, written, fields);
    });
  }
  json.End();
  json.Member("totals", TotalsJson(Count(preview)));
  json.Member("files", FilesJson(preview.files));
  json.Key("warnings");
  WriteWarningsJson(json, preview.warnings);
  if (preview.staged) json.Member("staged", StagedJson(*preview.staged));
  PlanSource plan = preview.plan;
  plan.written = PlannedAreas(preview);
  WritePlan(json, plan, files.host(), files.overlay());
  json.End();
}

void PrintHeading(Output& output, std::string_view heading) {
  output.out << '\n' << output.style.PaintLine(Tone::kHeading, heading) << '\n';
}

// How the run ends, and any busy directory.
void PrintEnd(const Preview& preview, Output& output) {
  const Tone tone = preview.exit_code == 0 ? Tone::kGood : Tone::kBad;
  PrintParagraph(
      output.out, output.style, tone,
      fmt::format("balvore would end with {}", RunEndName(preview.end)));
  for (const std::string& directory : preview.busy) {
    PrintParagraph(output.out, output.style, Tone::kPlain,
                   fmt::format("Another run of balvore is busy in {} (it holds "
                               "the lock):",
                               Utf8(directory)),
                   "  ");
    PrintParagraph(output.out, output.style, Tone::kPlain,
                   "a run started before it ends stops with run-time error 32, "
                   "changing nothing.",
                   "  ");
  }
}

void PrintScreen(const Preview& preview, Output& output) {
  PrintHeading(output, "Screen");
  for (const std::string& row : preview.screen) {
    output.out << (row.empty() ? "" : output.style.Fitted("  " + row)) << '\n';
  }
}

void PrintKept(const std::vector<KeptRecord>& kept, Output& output) {
  if (kept.empty()) return;
  PrintHeading(output, "Carried over from MAREAS.DAT");
  std::vector<Row> rows;
  for (const KeptRecord& record : kept) {
    rows.push_back({std::to_string(record.record), Utf8(record.name)});
  }
  PrintTable(output.out, output.style, {"Record", "Name"}, rows);
}

std::string TotalsText(const Totals& totals) {
  std::string text =
      fmt::format("{} read, {} carried over, {} written, {} left out",
                  totals.read, totals.kept, totals.written, totals.left_out);
  if (totals.not_reached != 0) {
    text += fmt::format(", {} not reached", totals.not_reached);
  }
  return text;
}

Row AreaRow(const AreaFate& area) {
  return {std::to_string(area.number),    Utf8(area.name),
          std::to_string(area.group),     std::string(AreaKindName(area.kind)),
          std::to_string(area.base_type), FateText(area)};
}

// The fate of every area of that name, or of all: the rows measured in one
// reading of IMAIL.AR and printed in a second.
void PrintAreaTable(const Preview& preview,
                    const std::optional<std::string>& name, Output& output) {
  TablePrinter table({"No", "Name", "Group", "Kind", "Base", "Fate"});
  ForEachNamed(preview, name, [&table](const AreaFate& area) {
    table.Measure(AreaRow(area));
  });
  table.PrintHeaders(output.out, output.style);
  ForEachNamed(preview, name, [&](const AreaFate& area) {
    table.Print(output.out, output.style, AreaRow(area),
                area.record ? Tone::kPlain : Tone::kDim);
  });
}

// The areas of a run that reaches them, with the totals; of one that ends
// before, what the filters would decide, and no counts.
void PrintAreas(const Preview& preview, Output& output) {
  PrintHeading(output, "IMAIL areas");
  if (!preview.reached_areas) {
    output.out << "  The run would end before it reaches an area of "
                  "IMAIL.AR: it carries no record\n  over and converts none.\n";
    if (preview.areas.empty()) return;
    output.out << "  What the filters would decide:\n";
    PrintAreaTable(preview, std::nullopt, output);
    return;
  }
  if (preview.exit_code != 0 && !preview.areas.empty()) {
    output.out << "  (what the filters decide; the run would end before "
                  "MAREAS.DAT is replaced)\n";
  }
  PrintAreaTable(preview, std::nullopt, output);
  output.out << "\n  " << TotalsText(Count(preview)) << '\n';
}

void PrintFiles(const std::vector<OverlayFileSystem::Change>& changes,
                Output& output) {
  PrintHeading(output, "Files");
  if (changes.empty()) output.out << "  none changed\n";
  for (const auto& change : changes) {
    output.out << output.style.Fitted(fmt::format("  {:<8} {}",
                                                  ChangeName(change.action),
                                                  Utf8(change.name)))
               << '\n';
  }
}

// What --write wrote, or why it wrote nothing.
void PrintStaged(const PreviewOptions& options, const Preview& preview,
                 Output& output) {
  if (options.write.empty()) return;
  const std::string& directory = options.write;  // Paint makes it printable
  if (!preview.staged) {
    PrintHeading(output, "Written to " + directory);
    output.out << "  nothing: the run would not end with 0, so it would write "
                  "neither CONFIG.DAT nor\n  MAREAS.DAT\n";
    return;
  }
  PrintHeading(output, "Written to " + directory +
                           (preview.staged->made ? " (made for them)" : ""));
  for (const StagedFile& file : preview.staged->files) {
    output.out << fmt::format("  {:<10}  {} bytes, as the run would leave it\n",
                              file.name, file.size);
  }
}

// The record written for each area the preview shows, field by field, with
// where each field came from.
void PrintRecords(const Preview& preview, const PreviewOptions& options,
                  FileSystem& overlay, Output& output) {
  WrittenRecords written(overlay, preview.settings);
  WrittenFieldsWriter fields(*preview.sources, options.show_secrets);
  std::vector<Row> rows;
  ForEachShown(preview, options, [&](const AreaFate& area) {
    if (!area.record) return;
    output.out << '\n'
               << output.style.Paint(
                      Tone::kHeading,
                      fmt::format("Record {}: {} (IMAIL area {})", *area.record,
                                  Utf8(area.name), area.number))
               << '\n';
    fields.Rows(area, written.Record(*area.record), rows);
    if (rows.empty()) {
      output.out
          << "  not in the file the run left: it ended before writing it\n";
      return;
    }
    PrintTable(output.out, output.style, {"Field", "Value", "From"}, rows);
  });
}

void PrintWrittenRecords(const Preview& preview, const PreviewOptions& options,
                         FileSystem& overlay, Output& output) {
  if (!AnyWrittenShown(preview, options)) return;
  PrintHeading(output, "Written records");
  PrintRecords(preview, options, overlay, output);
}

void PrintPreview(const PreviewOptions& options, const Preview& preview,
                  FileSystem& overlay, Output& output) {
  PrintEnd(preview, output);
  PrintScreen(preview, output);
  PrintKept(preview.kept, output);
  PrintAreas(preview, output);
  PrintWrittenRecords(preview, options, overlay, output);
  PrintFiles(preview.files, output);
  PrintStaged(options, preview, output);
  output.out << '\n';
  PrintWarnings(preview.warnings, output);
}

std::string NoAreaText(const std::string& name) {
  return fmt::format("No IMAIL area is named \"{}\".", name);
}

// --area: the areas of that name alone, each with its record.
void PrintOneArea(const Preview& preview, const PreviewOptions& options,
                  FileSystem& overlay, Output& output) {
  PrintEnd(preview, output);
  if (NoneShown(preview, options)) {
    output.out << '\n' << NoAreaText(*options.area) << '\n';
  } else {
    PrintHeading(output, "IMAIL areas named " + *options.area);
    PrintAreaTable(preview, options.area, output);
    PrintRecords(preview, options, overlay, output);
  }
  PrintStaged(options, preview, output);
  output.out << '\n';
  PrintWarnings(preview.warnings, output);
}

// One row per area: its fate, then each field of its record and where the
// field came from (empty for an area not written).
void PrintPreviewCsv(const Preview& preview, const PreviewOptions& options,
                     FileSystem& overlay, std::ostream& out) {
  std::vector<std::string> header = {"number", "imail_name",      "group",
                                     "kind",   "imail_base_type", "fate",
                                     "filter", "record"};
  for (const std::string& key : WrittenFieldKeys()) {
    header.push_back(key);
    header.push_back(key + "_from");
  }
  PrintCsvRow(out, header);
  WrittenRecords written(overlay, preview.settings);
  WrittenFieldsWriter fields(*preview.sources, options.show_secrets);
  std::vector<Row> texts;
  ForEachShown(preview, options, [&](const AreaFate& area) {
    std::vector<std::string> row = {
        std::to_string(area.number),
        Utf8(area.name),
        std::to_string(area.group),
        std::string(AreaKindName(area.kind)),
        std::to_string(area.base_type),
        std::string(FateName(area.fate())),
        std::string(FilterName(area.filter)),
        area.record ? std::to_string(*area.record) : ""};
    texts.clear();
    if (area.record) fields.Rows(area, written.Record(*area.record), texts);
    for (const Row& text : texts) {
      row.push_back(text[1]);
      row.push_back(text[2]);
    }
    row.resize(header.size());
    PrintCsvRow(out, row);
  });
}

}  // namespace

int PreviewCommand(const PreviewOptions& options, Output& output) {
  // A directory that cannot take the files is refused before the run.
  if (!options.write.empty()) CheckStagingDirectory(options.write);
  InspectionFiles files(options.config);
  Preview preview = MakePreview(options, files);
  if (!options.write.empty() && preview.exit_code == 0) {
    preview.staged = Stage(files.overlay(), preview.outputs, options.write);
  }
  const bool area_missing = options.area && NoneShown(preview, options);
  if (options.json) {
    PrintPreviewJson(preview, options, files, output.out);
  } else if (options.csv) {
    PrintPreviewCsv(preview, options, files.overlay(), output.out);
  } else if (options.area) {
    PrintOneArea(preview, options, files.overlay(), output);
  } else {
    PrintPreview(options, preview, files.overlay(), output);
  }
  if (area_missing && (options.json || options.csv)) {
    output.err << "balvore-inspect: " << Printable(NoAreaText(*options.area))
               << '\n';
  }
  return preview.exit_code == 0 && preview.warnings.empty() && !area_missing
             ? kExitClean
             : kExitFindings;
}

}  // namespace balvore::inspect
