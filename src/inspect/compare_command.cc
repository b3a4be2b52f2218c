#include "inspect/compare_command.h"

#include <map>
#include <optional>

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

AreaRef RefOf(const FieldList& record, const Pairing& pairing) {
  return {KeyOf(record, pairing), PositionOf(record, pairing)};
}

// The records of OLD by key, paired one by one: the k-th record of a key
// with the k-th request for it.
class OldRecords {
 public:
  OldRecords(const std::vector<FieldList>& records, const Pairing& pairing)
      : paired_(records.size(), false) {
    for (size_t i = records.size(); i-- > 0;) {
      unpaired_[KeyOf(records[i], pairing)].push_back(i);
    }
  }

  // The first record of `key` not yet paired, paired from now on; none when
  // there is none.
  std::optional<size_t> Pair(const std::string& key) {
    const auto found = unpaired_.find(key);
    if (found == unpaired_.end() || found->second.empty()) return std::nullopt;
    const size_t i = found->second.back();
    found->second.pop_back();
    paired_[i] = true;
    return i;
  }

  // The records never paired, in file order.
  std::vector<size_t> Unpaired() const {
    std::vector<size_t> left;
    for (size_t i = 0; i < paired_.size(); ++i) {
      if (!paired_[i]) left.push_back(i);
    }
    return left;
  }

 private:
  // Key -> positions not yet paired, the first last.
  std::map<std::string, std::vector<size_t>> unpaired_;
  std::vector<bool> paired_;
};

// A record of NEW paired with one of OLD: unchanged, or changed in the
// fields that differ.
void AddPair(const FieldList& old_record, const FieldList& new_record,
             const Pairing& pairing, Comparison& comparison) {
  std::vector<FieldChange> changes = Differences(old_record, new_record, pairing);
  if (changes.empty()) {
    ++comparison.unchanged;
    return;
  }
  comparison.changed.push_back({KeyOf(new_record, pairing),
                                PositionOf(old_record, pairing),
                                PositionOf(new_record, pairing), std::move(changes)});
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

Json RefsJson(const std::vector<AreaRef>& refs, const Pairing& pairing) {
  Json list = Json::array();
  for (const AreaRef& ref : refs) list.push_back(RefJson(ref, pairing));
  return list;
}

Json ChangedJson(const ChangedArea& area, const Pairing& pairing) {
  Json fields = Json::array();
  for (const FieldChange& change : area.changes) {
    fields.push_back({{"field", change.field},
                      {"old", change.old_value->value},
                      {"new", change.new_value->value}});
  }
  const std::string position(pairing.position_json);
  return {{std::string(pairing.key_json), area.name},
          {"old_" + position, area.old_record},
          {"new_" + position, area.new_record},
          {"fields", std::move(fields)}};
}

Json ComparisonJson(const Listing& old_listing, const Listing& new_listing,
                    const Comparison& comparison, const Pairing& pairing) {
  Json changed = Json::array();
  for (const ChangedArea& area : comparison.changed) {
    changed.push_back(ChangedJson(area, pairing));
  }
  return {{"old", SideJson(old_listing, pairing)},
          {"new", SideJson(new_listing, pairing)},
          {"added", RefsJson(comparison.added, pairing)},
          {"removed", RefsJson(comparison.removed, pairing)},
          {"changed", std::move(changed)},
          {"unchanged", comparison.unchanged}};
}

// "OLD  file  (layout, n records)" and the same for NEW.
void PrintSides(const Listing& old_listing, const Listing& new_listing,
                const Pairing& pairing, Output& output) {
  auto side = [&pairing](std::string_view label, const Listing& listing) {
    const Field* layout = FindField(listing.summary, "Layout");
    return Row{std::string(label),
               fmt::format("{}  ({}{} {})", listing.file,
                           layout ? layout->text + ", " : std::string(),
                           listing.records.size(), pairing.records)};
  };
  PrintFields(output.out, {side("OLD", old_listing), side("NEW", new_listing)});
}

void PrintHeading(Output& output, std::string_view title, size_t count) {
  output.out << '\n'
             << output.style.Paint(Tone::kHeading, fmt::format("{} ({})", title, count))
             << '\n';
}

// The records added or removed, each marked and with its place.
void PrintRefs(std::string_view title, const std::vector<AreaRef>& refs,
               std::string_view mark, Tone tone, const Pairing& pairing,
               Output& output) {
  if (refs.empty()) return;
  PrintHeading(output, title, refs.size());
  std::vector<Row> rows;
  for (const AreaRef& ref : refs) {
    rows.push_back({std::string(mark), ref.name,
                    fmt::format("{} {}", pairing.position_json, ref.record)});
  }
  PrintTable(output.out, output.style, {"", std::string(pairing.key_field), "Where"},
             rows, std::vector<Tone>(rows.size(), tone));
}

// One changed record: its line, then a table of its fields, old and new.
void PrintChanged(const ChangedArea& area, const Pairing& pairing, Output& output) {
  output.out << output.style.Paint(
                    Tone::kWarning,
                    fmt::format("~ {}  {} {} -> {}", area.name, pairing.position_json,
                                area.old_record, area.new_record))
             << '\n';
  std::vector<Row> rows;
  for (const FieldChange& change : area.changes) {
    rows.push_back({"  " + change.field, change.old_value->text, "->",
                    change.new_value->text});
  }
  PrintTable(output.out, output.style, {"  Field", "Old", "", "New"}, rows);
}

void PrintComparison(const Listing& old_listing, const Listing& new_listing,
                     const Comparison& comparison, const Pairing& pairing,
                     Output& output) {
  PrintSides(old_listing, new_listing, pairing, output);
  PrintRefs("Added", comparison.added, "+", Tone::kGood, pairing, output);
  PrintRefs("Removed", comparison.removed, "-", Tone::kBad, pairing, output);
  if (!comparison.changed.empty()) {
    PrintHeading(output, "Changed", comparison.changed.size());
    for (const ChangedArea& area : comparison.changed) {
      PrintChanged(area, pairing, output);
    }
  }
  output.out << '\n' << fmt::format("Unchanged: {}", comparison.unchanged) << '\n';
}

}  // namespace

Comparison CompareRecords(const std::vector<FieldList>& old_records,
                          const std::vector<FieldList>& new_records,
                          const Pairing& pairing) {
  OldRecords old(old_records, pairing);
  Comparison comparison;
  for (const FieldList& new_record : new_records) {
    if (const std::optional<size_t> i = old.Pair(KeyOf(new_record, pairing))) {
      AddPair(old_records[*i], new_record, pairing, comparison);
    } else {
      comparison.added.push_back(RefOf(new_record, pairing));
    }
  }
  for (const size_t i : old.Unpaired()) {
    comparison.removed.push_back(RefOf(old_records[i], pairing));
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
