#include "inspect/compare_command.h"

#include <map>

#include <fmt/core.h>

#include "inspect/inspect_error.h"
#include "inspect/json_output.h"
#include "inspect/table_output.h"

namespace balvore::inspect {
namespace {

const std::string& KeyOf(const FieldList& record, const Pairing& pairing) {
  return FindField(record, pairing.key_field)->text;
}

size_t PositionOf(const FieldList& record, const Pairing& pairing) {
  return FindField(record, pairing.position_field)->value.get<size_t>();
}

std::vector<FieldChange> Differences(const FieldList& old_record,
                                     const FieldList& new_record,
                                     const Pairing& pairing) {
  std::vector<FieldChange> changes;
  for (const Field& old_field : old_record) {
    if (old_field.name == pairing.position_field) continue;
    const Field* new_field = FindField(new_record, old_field.name);
    if (new_field->value != old_field.value) {
      changes.push_back({old_field.name, &old_field, new_field});
    }
  }
  return changes;
}

// The one kind of both files: the one given, else the one their names
// tell, MAREAS when they tell none.
FileKind KindOf(const CompareOptions& options) {
  if (options.kind) return *options.kind;
  const std::optional<FileKind> old_kind = FileKindOfPath(options.old_file);
  const std::optional<FileKind> new_kind = FileKindOfPath(options.new_file);
  for (const auto& [file, kind] :
       {std::pair{&options.old_file, old_kind}, std::pair{&options.new_file, new_kind}}) {
    if (kind && kind != FileKind::kMareas && kind != FileKind::kConfig) {
      throw InspectError(kExitUsage,
                         fmt::format("{} is an {} file: compare takes two "
                                     "MAREAS files or two CONFIG files",
                                     *file,
                                     kind == FileKind::kImailCf ? "IMAIL.CF"
                                                                : "IMAIL.AR"));
    }
  }
  if (old_kind && new_kind && old_kind != new_kind) {
    throw InspectError(kExitUsage,
                       fmt::format("{} and {} are not of one kind: compare takes "
                                   "two MAREAS files or two CONFIG files",
                                   options.old_file, options.new_file));
  }
  return old_kind.value_or(new_kind.value_or(FileKind::kMareas));
}

// Every record of a MAREAS file, decoded window by window; the address list
// of a CONFIG file, which must be of the layout whose addresses are known.
Listing Load(const std::string& file, FileKind kind,
             const CompareOptions& options) {
  RecordSource source;
  Listing listing = DecodeFile(kind, file, options.layout, source);
  if (kind == FileKind::kConfig) {
    if (!FindField(listing.summary, "KnownLayout")->value.get<bool>()) {
      throw InspectError(kExitBadFile,
                         fmt::format("{} is of another layout (FixedBlockLength "
                                     "{}): its addresses are not known",
                                     file,
                                     FindField(listing.summary, "FixedBlockLength")->text));
    }
    if (FindField(listing.summary, "AkaCount") == nullptr) {
      throw InspectError(kExitBadFile,
                         fmt::format("{} ends before its address list", file));
    }
    return listing;
  }
  listing.records.reserve(source.size());
  for (size_t i = 0; i < source.size(); ++i) listing.records.push_back(source[i]);
  return listing;
}

Json SideJson(const Listing& listing, const Pairing& pairing) {
  Json side = {{"file", listing.file}};
  if (const Field* layout = FindField(listing.summary, "Layout")) {
    side["layout"] = layout->value;
  }
  side[std::string(pairing.records)] = listing.records.size();
  return side;
}

Json RefJson(const AreaRef& ref, const Pairing& pairing) {
  return {{std::string(pairing.key_json), ref.name},
          {std::string(pairing.position_json), ref.record}};
}

Json ComparisonJson(const Listing& old_listing, const Listing& new_listing,
                    const Comparison& comparison, const Pairing& pairing) {
  Json added = Json::array(), removed = Json::array(), changed = Json::array();
  for (const AreaRef& area : comparison.added) {
    added.push_back(RefJson(area, pairing));
  }
  for (const AreaRef& area : comparison.removed) {
    removed.push_back(RefJson(area, pairing));
  }
  for (const ChangedArea& area : comparison.changed) {
    Json fields = Json::array();
    for (const FieldChange& change : area.changes) {
      fields.push_back({{"field", change.field},
                        {"old", change.old_value->value},
                        {"new", change.new_value->value}});
    }
    const std::string position(pairing.position_json);
    changed.push_back({{std::string(pairing.key_json), area.name},
                       {"old_" + position, area.old_record},
                       {"new_" + position, area.new_record},
                       {"fields", std::move(fields)}});
  }
  return {{"old", SideJson(old_listing, pairing)},
          {"new", SideJson(new_listing, pairing)},
          {"added", std::move(added)},
          {"removed", std::move(removed)},
          {"changed", std::move(changed)},
          {"unchanged", comparison.unchanged}};
}

void PrintComparison(const Listing& old_listing, const Listing& new_listing,
                     const Comparison& comparison, const Pairing& pairing,
                     Output& output) {
  std::ostream& out = output.out;
  const Style& style = output.style;
  auto side = [&pairing](std::string_view label, const Listing& listing) {
    const Field* layout = FindField(listing.summary, "Layout");
    return Row{std::string(label),
               fmt::format("{}  ({}{} {})", listing.file,
                           layout ? layout->text + ", " : std::string(),
                           listing.records.size(), pairing.records)};
  };
  PrintFields(out, {side("OLD", old_listing), side("NEW", new_listing)});

  auto refs = [&](std::string_view title, const std::vector<AreaRef>& areas,
                  std::string_view mark, Tone tone) {
    if (areas.empty()) return;
    out << '\n'
        << style.Paint(Tone::kHeading, fmt::format("{} ({})", title, areas.size()))
        << '\n';
    std::vector<Row> rows;
    for (const AreaRef& area : areas) {
      rows.push_back({std::string(mark), area.name,
                      fmt::format("{} {}", pairing.position_json, area.record)});
    }
    PrintTable(out, style, {"", std::string(pairing.key_field), "Where"}, rows,
               std::vector<Tone>(rows.size(), tone));
  };
  refs("Added", comparison.added, "+", Tone::kGood);
  refs("Removed", comparison.removed, "-", Tone::kBad);

  if (!comparison.changed.empty()) {
    out << '\n'
        << style.Paint(Tone::kHeading,
                       fmt::format("Changed ({})", comparison.changed.size()))
        << '\n';
    for (const ChangedArea& area : comparison.changed) {
      out << style.Paint(Tone::kWarning,
                         fmt::format("~ {}  {} {} -> {}", area.name,
                                     pairing.position_json, area.old_record,
                                     area.new_record))
          << '\n';
      std::vector<Row> rows;
      for (const FieldChange& change : area.changes) {
        rows.push_back({change.field, change.old_value->text, "->",
                        change.new_value->text});
      }
      PrintTable(out, style, {"  Field", "Old", "", "New"},
                 [&rows] {
                   for (Row& row : rows) row[0] = "  " + row[0];
                   return rows;
                 }());
    }
  }
  out << '\n' << fmt::format("Unchanged: {}", comparison.unchanged) << '\n';
}

}  // namespace

Comparison CompareRecords(const std::vector<FieldList>& old_records,
                          const std::vector<FieldList>& new_records,
                          const Pairing& pairing) {
  auto key = [&pairing](const FieldList& record) -> const std::string& {
    return KeyOf(record, pairing);
  };
  auto position = [&pairing](const FieldList& record) {
    return PositionOf(record, pairing);
  };
  // Key -> positions in OLD not yet paired, first occurrence first.
  std::map<std::string, std::vector<size_t>> unpaired;
  for (size_t i = old_records.size(); i-- > 0;) {
    unpaired[key(old_records[i])].push_back(i);
  }
  std::vector<bool> paired(old_records.size(), false);
  Comparison comparison;
  for (const FieldList& new_record : new_records) {
    auto found = unpaired.find(key(new_record));
    if (found == unpaired.end() || found->second.empty()) {
      comparison.added.push_back({key(new_record), position(new_record)});
      continue;
    }
    const size_t i = found->second.back();
    found->second.pop_back();
    paired[i] = true;
    std::vector<FieldChange> changes =
        Differences(old_records[i], new_record, pairing);
    if (changes.empty()) {
      ++comparison.unchanged;
    } else {
      comparison.changed.push_back({key(new_record), position(old_records[i]),
                                    position(new_record), std::move(changes)});
    }
  }
  for (size_t i = 0; i < old_records.size(); ++i) {
    if (!paired[i]) {
      comparison.removed.push_back({key(old_records[i]), position(old_records[i])});
    }
  }
  return comparison;
}

int CompareCommand(const CompareOptions& options, Output& output) {
  const FileKind kind = KindOf(options);
  const Pairing& pairing =
      kind == FileKind::kConfig ? kAddressPairing : kAreaPairing;
  const Listing old_listing = Load(options.old_file, kind, options);
  const Listing new_listing = Load(options.new_file, kind, options);
  const Comparison comparison =
      CompareRecords(old_listing.records, new_listing.records, pairing);
  if (options.json) {
    PrintJson(output.out,
              ComparisonJson(old_listing, new_listing, comparison, pairing));
  } else {
    PrintComparison(old_listing, new_listing, comparison, pairing, output);
  }
  const bool differs = !comparison.added.empty() || !comparison.removed.empty() ||
                       !comparison.changed.empty();
  return differs ? kExitFindings : kExitClean;
}

}  // namespace balvore::inspect
