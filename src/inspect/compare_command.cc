#include "inspect/compare_command.h"

#include <map>

#include <fmt/core.h>

#include "inspect/inspect_error.h"

namespace balvore::inspect {
namespace {

constexpr std::string_view kPositionField = "Record";

const std::string& NameOf(const FieldList& record) {
  return FindField(record, "Name")->text;
}

size_t PositionOf(const FieldList& record) {
  return FindField(record, kPositionField)->value.get<size_t>();
}

std::vector<FieldChange> Differences(const FieldList& old_record,
                                     const FieldList& new_record) {
  std::vector<FieldChange> changes;
  for (const Field& old_field : old_record) {
    if (old_field.name == kPositionField) continue;
    const Field* new_field = FindField(new_record, old_field.name);
    if (new_field->value != old_field.value) {
      changes.push_back({old_field.name, &old_field, new_field});
    }
  }
  return changes;
}

// Every record of a MAREAS file, decoded window by window.
Listing Load(const std::string& file, const CompareOptions& options) {
  RecordSource source;
  Listing listing = DecodeFile(FileKind::kMareas, file, options.layout, source);
  listing.records.reserve(source.size());
  for (size_t i = 0; i < source.size(); ++i) listing.records.push_back(source[i]);
  return listing;
}

Json SideJson(const Listing& listing) {
  return {{"file", listing.file},
          {"layout", FindField(listing.summary, "Layout")->value},
          {"records", listing.records.size()}};
}

Json ComparisonJson(const Listing& old_listing, const Listing& new_listing,
                    const Comparison& comparison) {
  Json added = Json::array(), removed = Json::array(), changed = Json::array();
  for (const AreaRef& area : comparison.added) {
    added.push_back({{"name", area.name}, {"record", area.record}});
  }
  for (const AreaRef& area : comparison.removed) {
    removed.push_back({{"name", area.name}, {"record", area.record}});
  }
  for (const ChangedArea& area : comparison.changed) {
    Json fields = Json::array();
    for (const FieldChange& change : area.changes) {
      fields.push_back({{"field", change.field},
                        {"old", change.old_value->value},
                        {"new", change.new_value->value}});
    }
    changed.push_back({{"name", area.name},
                       {"old_record", area.old_record},
                       {"new_record", area.new_record},
                       {"fields", std::move(fields)}});
  }
  return {{"old", SideJson(old_listing)},
          {"new", SideJson(new_listing)},
          {"added", std::move(added)},
          {"removed", std::move(removed)},
          {"changed", std::move(changed)},
          {"unchanged", comparison.unchanged}};
}

void PrintComparison(const Listing& old_listing, const Listing& new_listing,
                     const Comparison& comparison, Output& output) {
  std::ostream& out = output.out;
  const Style& style = output.style;
  auto side = [](std::string_view label, const Listing& listing) {
    return Row{std::string(label),
               fmt::format("{}  ({}, {} records)", listing.file,
                           FindField(listing.summary, "Layout")->text,
                           listing.records.size())};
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
                      fmt::format("record {}", area.record)});
    }
    PrintTable(out, style, {"", "Name", "Where"}, rows,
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
                         fmt::format("~ {}  record {} -> {}", area.name,
                                     area.old_record, area.new_record))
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
                          const std::vector<FieldList>& new_records) {
  // Name -> positions in OLD not yet paired, first occurrence first.
  std::map<std::string, std::vector<size_t>> unpaired;
  for (size_t i = old_records.size(); i-- > 0;) {
    unpaired[NameOf(old_records[i])].push_back(i);
  }
  std::vector<bool> paired(old_records.size(), false);
  Comparison comparison;
  for (const FieldList& new_record : new_records) {
    auto found = unpaired.find(NameOf(new_record));
    if (found == unpaired.end() || found->second.empty()) {
      comparison.added.push_back({NameOf(new_record), PositionOf(new_record)});
      continue;
    }
    const size_t i = found->second.back();
    found->second.pop_back();
    paired[i] = true;
    std::vector<FieldChange> changes = Differences(old_records[i], new_record);
    if (changes.empty()) {
      ++comparison.unchanged;
    } else {
      comparison.changed.push_back({NameOf(new_record), PositionOf(old_records[i]),
                                    PositionOf(new_record), std::move(changes)});
    }
  }
  for (size_t i = 0; i < old_records.size(); ++i) {
    if (!paired[i]) {
      comparison.removed.push_back({NameOf(old_records[i]), PositionOf(old_records[i])});
    }
  }
  return comparison;
}

int CompareCommand(const CompareOptions& options, Output& output) {
  const Listing old_listing = Load(options.old_file, options);
  const Listing new_listing = Load(options.new_file, options);
  const Comparison comparison =
      CompareRecords(old_listing.records, new_listing.records);
  if (options.json) {
    PrintJson(output.out, ComparisonJson(old_listing, new_listing, comparison));
  } else {
    PrintComparison(old_listing, new_listing, comparison, output);
  }
  const bool differs = !comparison.added.empty() || !comparison.removed.empty() ||
                       !comparison.changed.empty();
  return differs ? kExitFindings : kExitClean;
}

}  // namespace balvore::inspect
