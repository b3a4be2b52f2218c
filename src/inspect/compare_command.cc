#include "inspect/compare_command.h"

#include <algorithm>
#include <new>
#include <span>

#include <fmt/core.h>

#include "concord/concord_area.h"
#include "inspect/inspect_error.h"
#include "inspect/json_output.h"
#include "inspect/secret_output.h"
#include "inspect/table_output.h"
#include "inspect/value_names.h"

namespace balvore::inspect {
namespace {

// One file of the comparison: its summary, and its records, each read and
// decoded when it is asked for (CONFIG's few addresses are decoded whole).
class Side {
 public:
  Side(const std::string& file, FileKind kind, const CompareOptions& options,
       const Pairing& pairing);
  Side(const Side&) = delete;
  Side& operator=(const Side&) = delete;

  const Listing& listing() const { return listing_; }
  size_t size() const { return records_.size(); }
  // What pairs record `index`: a MAREAS record's Name as it stands in the
  // file, a CONFIG address's text.
  std::string_view Key(size_t index) const;
  // The key as shown.
  std::string KeyText(size_t index) const;
  // The record's bytes; nothing for a CONFIG address.
  std::span<const uint8_t> Bytes(size_t index) const {
    return records_.Bytes(index);
  }
  FieldList Fields(size_t index) const { return records_[index]; }

 private:
  RecordSource records_;  // filled in by DecodeFile, so made before listing_
  Listing listing_;
  const Pairing& pairing_;
};

// The address list of a CONFIG file must be of the layout whose addresses
// are known.
void RequireAddresses(const Listing& listing) {
  if (!FindField(listing.summary, "KnownLayout")->value.get<bool>()) {
    throw InspectError(
        kExitBadFile,
        fmt::format("{} is of another layout (FixedBlockLength "
                    "{}): its addresses are not known",
                    listing.file,
                    FindField(listing.summary, "FixedBlockLength")->text));
  }
  if (FindField(listing.summary, "AkaCount") == nullptr) {
    throw InspectError(
        kExitBadFile,
        fmt::format("{} ends before its address list", listing.file));
  }
}

Side::Side(const std::string& file, FileKind kind,
           const CompareOptions& options, const Pairing& pairing)
    : listing_(DecodeFile(kind, file, options.layout, records_)),
      pairing_(pairing) {
  records_.Use(listing_);
  if (kind == FileKind::kConfig) RequireAddresses(listing_);
}

std::string_view Side::Key(size_t index) const {
  const std::span<const uint8_t> record = Bytes(index);
  if (record.empty()) {
    return FindField(listing_.records[index], pairing_.key_field)->text;
  }
  constexpr const RecordField& kName = ConcordAreaRecord::kName;
  const size_t length = std::min<size_t>(record[kName.offset], kName.size - 1);
  return {reinterpret_cast<const char*>(record.data() + kName.offset + 1),
          length};
}

std::string Side::KeyText(size_t index) const {
  return records_.Bytes(index).empty() ? std::string(Key(index))
                                       : Utf8(Key(index));
}

// One field that differs between two paired records.
struct FieldChange {
  std::string_view field;
  const Field* old_value;
  const Field* new_value;
};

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

// What the comparison found: the pairs, and which of NEW's paired records
// changed.
struct Comparison {
  KeyPairs pairs;
  std::vector<bool> changed;  // per NEW record
  size_t added = 0, removed = 0, changed_count = 0, unchanged = 0;

  bool differs() const { return added + removed + changed_count != 0; }
};

// Whether the paired records differ in a field but the position. Records of
// equal bytes are equal in every field.
bool Differs(const Side& old_side, size_t old_index, const Side& new_side,
             size_t new_index, const Pairing& pairing) {
  const std::span<const uint8_t> old_bytes = old_side.Bytes(old_index);
  const std::span<const uint8_t> new_bytes = new_side.Bytes(new_index);
  if (!old_bytes.empty() && std::ranges::equal(old_bytes, new_bytes))
    return false;
  return !Differences(old_side.Fields(old_index), new_side.Fields(new_index),
                      pairing)
              .empty();
}

Comparison Compare(const Side& old_side, const Side& new_side,
                   const Pairing& pairing) {
  Comparison comparison;
  comparison.pairs = PairByKey(
      old_side.size(), [&old_side](size_t i) { return old_side.Key(i); },
      new_side.size(), [&new_side](size_t i) { return new_side.Key(i); });
  comparison.changed.assign(new_side.size(), false);
  for (size_t j = 0; j < new_side.size(); ++j) {
    const uint32_t i = comparison.pairs.old_of_new[j];
    if (i == kUnpaired) {
      ++comparison.added;
    } else if (Differs(old_side, i, new_side, j, pairing)) {
      comparison.changed[j] = true;
      ++comparison.changed_count;
    }
  }
  comparison.removed = old_side.size() - comparison.pairs.pairs;
  comparison.unchanged = comparison.pairs.pairs - comparison.changed_count;
  return comparison;
}

// A record of one side, by its key, and where it is (from 1).
struct Ref {
  std::string key;
  size_t record;
};

// Calls `use` with each record NEW added, in NEW's order, or OLD removed,
// in OLD's.
template <typename Use>
void ForEachAdded(const Side& new_side, const Comparison& comparison, Use use) {
  for (size_t j = 0; j < new_side.size(); ++j) {
    if (comparison.pairs.old_of_new[j] == kUnpaired)
      use(Ref{new_side.KeyText(j), j + 1});
  }
}
template <typename Use>
void ForEachRemoved(const Side& old_side, const Comparison& comparison,
                    Use use) {
  for (size_t i = 0; i < old_side.size(); ++i) {
    if (!comparison.pairs.old_paired[i]) use(Ref{old_side.KeyText(i), i + 1});
  }
}

// One changed record: both records decoded and their differences.
struct ChangedRecord {
  std::string key;
  size_t old_record;
  size_t new_record;
  FieldList old_fields;
  FieldList new_fields;
  std::vector<FieldChange> changes;
};

// Calls `use` with each changed record, in NEW's order; the records are
// compared as they are, and shown with their passwords masked unless
// `show`.
template <typename Use>
void ForEachChanged(const Side& old_side, const Side& new_side,
                    const Comparison& comparison, const Pairing& pairing,
                    bool show, Use use) {
  for (size_t j = 0; j < new_side.size(); ++j) {
    if (!comparison.changed[j]) continue;
    const size_t i = comparison.pairs.old_of_new[j];
    ChangedRecord record{new_side.KeyText(j), i + 1, j + 1, old_side.Fields(i),
                         new_side.Fields(j),  {}};
    record.changes = Differences(record.old_fields, record.new_fields, pairing);
    if (!show) {
      MaskRecordSecrets(record.old_fields);
      MaskRecordSecrets(record.new_fields);
    }
    use(record);
  }
}

Json SideJson(const Side& side, const Pairing& pairing) {
  Json json = {{"file", side.listing().file}};
  if (const Field* layout = FindField(side.listing().summary, "Layout")) {
    json["layout"] = layout->value;
  }
  json[std::string(pairing.records)] = side.size();
  return json;
}

Json RefJson(const Ref& ref, const Pairing& pairing) {
  return {{std::string(pairing.key_json), ref.key},
          {std::string(pairing.position_json), ref.record}};
}

Json ChangedJson(const ChangedRecord& record, const Pairing& pairing) {
  Json fields = Json::array();
  for (const FieldChange& change : record.changes) {
    Json item = {{"field", JsonKey(change.field)},
                 {"old", change.old_value->value},
                 {"new", change.new_value->value}};
    // A field shown by its words keeps its numbers beside them.
    if (change.old_value->number && change.new_value->number) {
      item["old_value"] = *change.old_value->number;
      item["new_value"] = *change.new_value->number;
    }
    fields.push_back(std::move(item));
  }
  const std::string position(pairing.position_json);
  return {{std::string(pairing.key_json), record.key},
          {"old_" + position, record.old_record},
          {"new_" + position, record.new_record},
          {"fields", std::move(fields)}};
}

// One JSON document, its lists written record by record.
void PrintComparisonJson(const Side& old_side, const Side& new_side,
                         const Comparison& comparison, const Pairing& pairing,
                         bool show, std::ostream& out) {
  JsonWriter json(out);
  json.BeginObject();
  json.Member("schema", kJsonSchema);
  json.Member("old", SideJson(old_side, pairing));
  json.Member("new", SideJson(new_side, pairing));
  const auto ref = [&json, &pairing](const Ref& ref) {
    json.Value(RefJson(ref, pairing));
  };
  json.Key("added");
  json.BeginArray();
  ForEachAdded(new_side, comparison, ref);
  json.End();
  json.Key("removed");
  json.BeginArray();
  ForEachRemoved(old_side, comparison, ref);
  json.End();
  json.Key("changed");
  json.BeginArray();
  ForEachChanged(old_side, new_side, comparison, pairing, show,
                 [&json, &pairing](const ChangedRecord& record) {
                   json.Value(ChangedJson(record, pairing));
                 });
  json.End();
  json.Member("unchanged", comparison.unchanged);
  json.End();
}

// "OLD  file  (layout, n records)" and the same for NEW.
void PrintSides(const Side& old_side, const Side& new_side,
                const Pairing& pairing, Output& output) {
  auto side = [&pairing](std::string_view label, const Side& side) {
    const Field* layout = FindField(side.listing().summary, "Layout");
    return Row{std::string(label),
               fmt::format("{}  ({}{} {})", side.listing().file,
                           layout ? layout->text + ", " : std::string(),
                           side.size(), pairing.records)};
  };
  PrintFields(output.out, output.style,
              {side("OLD", old_side), side("NEW", new_side)});
}

void PrintHeading(Output& output, std::string_view title, size_t count) {
  output.out << '\n'
             << output.style.PaintLine(Tone::kHeading,
                                       fmt::format("{} ({})", title, count))
             << '\n';
}

// The records added or removed, each marked and with its place: one table,
// measured over all of them first, then printed row by row. `for_each`
// calls its argument with each record.
template <typename ForEach>
void PrintRefs(std::string_view title, size_t count, std::string_view mark,
               Tone tone, const Pairing& pairing, Output& output,
               ForEach for_each) {
  if (count == 0) return;
  PrintHeading(output, title, count);
  const auto row = [&](const Ref& ref) {
    return Row{std::string(mark), ref.key,
               fmt::format("{} {}", pairing.position_json, ref.record)};
  };
  TablePrinter table({"", std::string(pairing.key_field), "Where"});
  for_each([&](const Ref& ref) { table.Measure(row(ref)); });
  table.PrintHeaders(output.out, output.style);
  for_each([&](const Ref& ref) {
    table.Print(output.out, output.style, row(ref), tone);
  });
}

// One changed record: its line, then a table of its fields, old and new.
void PrintChanged(const ChangedRecord& record, const Pairing& pairing,
                  Output& output) {
  output.out << output.style.PaintLine(
                    Tone::kWarning,
                    fmt::format("~ {}  {} {} -> {}", record.key,
                                pairing.position_json, record.old_record,
                                record.new_record))
             << '\n';
  std::vector<Row> rows;
  for (const FieldChange& change : record.changes) {
    rows.push_back({"  " + std::string(change.field), change.old_value->text,
                    "->", change.new_value->text});
  }
  PrintTable(output.out, output.style, {"  Field", "Old", "", "New"}, rows);
}

void PrintComparison(const Side& old_side, const Side& new_side,
                     const Comparison& comparison, const Pairing& pairing,
                     bool show, Output& output) {
  PrintSides(old_side, new_side, pairing, output);
  PrintRefs("Added", comparison.added, "+", Tone::kGood, pairing, output,
            [&](auto use) { ForEachAdded(new_side, comparison, use); });
  PrintRefs("Removed", comparison.removed, "-", Tone::kBad, pairing, output,
            [&](auto use) { ForEachRemoved(old_side, comparison, use); });
  if (comparison.changed_count != 0) {
    PrintHeading(output, "Changed", comparison.changed_count);
    ForEachChanged(old_side, new_side, comparison, pairing, show,
                   [&](const ChangedRecord& record) {
                     PrintChanged(record, pairing, output);
                   });
  }
  output.out << '\n'
             << fmt::format("Unchanged: {}", comparison.unchanged) << '\n';
}

// The one kind of both files: the one given, else the one their names
// tell, MAREAS when they tell none.
FileKind KindOf(const CompareOptions& options) {
  if (options.kind) return *options.kind;
  const std::optional<FileKind> old_kind = FileKindOfPath(options.old_file);
  const std::optional<FileKind> new_kind = FileKindOfPath(options.new_file);
  for (const auto& [file, kind] : {std::pair{&options.old_file, old_kind},
                                   std::pair{&options.new_file, new_kind}}) {
    if (kind && kind != FileKind::kMareas && kind != FileKind::kConfig) {
      throw InspectError(
          kExitUsage,
          fmt::format("{} is an {} file: compare takes two "
                      "MAREAS files or two CONFIG files",
                      *file,
                      kind == FileKind::kImailCf ? "IMAIL.CF" : "IMAIL.AR"));
    }
  }
  if (old_kind && new_kind && old_kind != new_kind) {
    throw InspectError(
        kExitUsage, fmt::format("{} and {} are not of one kind: compare takes "
                                "two MAREAS files or two CONFIG files",
                                options.old_file, options.new_file));
  }
  return old_kind.value_or(new_kind.value_or(FileKind::kMareas));
}

// OLD's keys by hash, the records of one hash in file order. In the first
// entry of a hash, `paired_ahead` counts the entries at its start that are
// paired already, so the next record of a key is found without walking
// over those again.
struct IndexEntry {
  size_t hash;
  uint32_t record;
  uint32_t paired_ahead;
};

}  // namespace

size_t DefaultKeyHash(std::string_view key) {
  return std::hash<std::string_view>{}(key);
}

KeyPairs PairByKey(size_t old_count, const KeyAt& old_key, size_t new_count,
                   const KeyAt& new_key, KeyHash hash) {
  if (old_count >= kUnpaired || new_count >= kUnpaired) throw std::bad_alloc();
  std::vector<IndexEntry> index;
  index.reserve(old_count);
  KeyPairs pairs;
  pairs.old_of_new.assign(new_count, kUnpaired);
  pairs.old_paired.assign(old_count, false);
  for (size_t i = 0; i < old_count; ++i) {
    index.push_back({hash(old_key(i)), static_cast<uint32_t>(i), 0});
  }
  const auto before = [](const IndexEntry& a, const IndexEntry& b) {
    return a.hash != b.hash ? a.hash < b.hash : a.record < b.record;
  };
  std::sort(index.begin(), index.end(), before);
  for (size_t j = 0; j < new_count; ++j) {
    const std::string_view key = new_key(j);
    const size_t h = hash(key);
    const auto first =
        std::lower_bound(index.begin(), index.end(), h,
                         [](const IndexEntry& entry, size_t value) {
                           return entry.hash < value;
                         });
    const auto of_hash = [&](auto entry) {
      return entry != index.end() && entry->hash == h;
    };
    if (!of_hash(first)) continue;
    // Keys of another hash never match; of the same hash, the bytes decide.
    for (auto entry = first + first->paired_ahead; of_hash(entry); ++entry) {
      if (pairs.old_paired[entry->record] || old_key(entry->record) != key)
        continue;
      pairs.old_of_new[j] = entry->record;
      pairs.old_paired[entry->record] = true;
      ++pairs.pairs;
      break;
    }
    while (of_hash(first + first->paired_ahead) &&
           pairs.old_paired[(first + first->paired_ahead)->record]) {
      ++first->paired_ahead;
    }
  }
  return pairs;
}

int CompareCommand(const CompareOptions& options, Output& output) {
  const FileKind kind = KindOf(options);
  const Pairing& pairing =
      kind == FileKind::kConfig ? kAddressPairing : kAreaPairing;
  const Side old_side(options.old_file, kind, options, pairing);
  const Side new_side(options.new_file, kind, options, pairing);
  const Comparison comparison = Compare(old_side, new_side, pairing);
  if (options.json) {
    PrintComparisonJson(old_side, new_side, comparison, pairing,
                        options.show_secrets, output.out);
  } else {
    PrintComparison(old_side, new_side, comparison, pairing,
                    options.show_secrets, output);
  }
  return comparison.differs() ? kExitFindings : kExitClean;
}

}  // namespace balvore::inspect
