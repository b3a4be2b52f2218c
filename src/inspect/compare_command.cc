#include "inspect/compare_command.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <new>
#include <span>
#include <utility>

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
  // The key as shown, in `out`.
  void SetKeyText(std::string& out, size_t index) const;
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

void Side::SetKeyText(std::string& out, size_t index) const {
  out.clear();
  if (records_.Bytes(index).empty()) {
    out += Key(index);
  } else {
    AppendUtf8(out, Key(index));
  }
}

// `number` in decimal, appended to `out`.
void AppendNumber(std::string& out, int64_t number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

// One field of a record as a decoder sends it, held in buffers that keep
// their room from one field to the next: its value as JSON shows and a
// comparison compares it (what FieldCollector would make its `value`), its
// text as a table shows it, and the number a field shown by its words
// keeps beside them.
class FieldValue final : public FieldSink {
 public:
  void Clear() {
    word_count_ = part_count_ = 0;
    in_parts_ = has_number_ = false;
  }
  std::string_view name() const { return name_; }
  std::string_view text() const { return text_; }
  std::optional<int64_t> number() const {
    return has_number_ ? std::optional<int64_t>(number_) : std::nullopt;
  }
  // Whether the two values are equal as JSON values are.
  bool operator==(const FieldValue& other) const;
  // The value, as FieldCollector's would be written.
  void Write(JsonWriter& json) const;
  // A Password masked, its value as its text.
  void MaskSecret() {
    if (kind_ == Kind::kString && !text_.empty()) text_ = kMaskedSecret;
  }

  void Number(std::string_view name, int64_t value) override;
  void Number(std::string_view name, int64_t value,
              std::string_view text) override;
  void Text(std::string_view name, std::string_view utf8) override;
  void Flag(std::string_view name, bool on) override;
  void Word(std::string_view name, int64_t value,
            std::string_view word) override;
  void Words(std::string_view name, int64_t value,
             std::span<const std::string> words) override;
  void BeginParts(std::string_view name) override;
  void EndParts(std::string_view text) override;

 private:
  // The kinds of JSON value a field has: a string's value is its text.
  enum class Kind : uint8_t { kNumber, kBool, kString, kArray, kObject };
  // One part of a field of parts, under its JSON key.
  struct Part {
    std::string key;
    Kind kind;
    int64_t value;     // kNumber, kBool
    std::string text;  // kString
    bool operator==(const Part&) const = default;
  };
  // The field, or in a field of parts its next part, starts.
  void Start(std::string_view name, Kind kind, int64_t value);
  Part& NextPart();

  std::string name_;
  Kind kind_ = Kind::kNumber;
  int64_t value_ = 0;
  std::string text_;
  bool has_number_ = false;
  int64_t number_ = 0;
  std::vector<std::string> words_;  // kArray: the first word_count_
  size_t word_count_ = 0;
  std::vector<Part> parts_;  // kObject: the first part_count_
  size_t part_count_ = 0;
  bool in_parts_ = false;
};

bool FieldValue::operator==(const FieldValue& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::kNumber:
    case Kind::kBool:
      return value_ == other.value_;
    case Kind::kString:
      return text_ == other.text_;
    case Kind::kArray:
      return std::equal(words_.begin(), words_.begin() + word_count_,
                        other.words_.begin(),
                        other.words_.begin() + other.word_count_);
    case Kind::kObject:
      return std::equal(parts_.begin(), parts_.begin() + part_count_,
                        other.parts_.begin(),
                        other.parts_.begin() + other.part_count_);
  }
  return false;
}

void FieldValue::Write(JsonWriter& json) const {
  switch (kind_) {
    case Kind::kNumber:
      return json.Number(value_);
    case Kind::kBool:
      return json.Bool(value_ != 0);
    case Kind::kString:
      return json.String(text_);
    case Kind::kArray:
      json.BeginArray();
      for (size_t i = 0; i < word_count_; ++i) json.String(words_[i]);
      return json.End();
    case Kind::kObject:
      json.BeginObject();
      for (size_t i = 0; i < part_count_; ++i) {
        const Part& part = parts_[i];
        json.Key(part.key);
        if (part.kind == Kind::kString) {
          json.String(part.text);
        } else if (part.kind == Kind::kBool) {
          json.Bool(part.value != 0);
        } else {
          json.Number(part.value);
        }
      }
      return json.End();
  }
}

FieldValue::Part& FieldValue::NextPart() {
  if (part_count_ == parts_.size()) parts_.emplace_back();
  return parts_[part_count_++];
}

void FieldValue::Start(std::string_view name, Kind kind, int64_t value) {
  if (in_parts_) {
    Part& part = NextPart();
    SetJsonKey(part.key, name);
    part.kind = kind;
    part.value = value;
    part.text.clear();
    return;
  }
  name_ = name;
  kind_ = kind;
  value_ = value;
  text_.clear();
}

void FieldValue::Number(std::string_view name, int64_t value) {
  Start(name, Kind::kNumber, value);
  if (!in_parts_) AppendNumber(text_, value);
}

void FieldValue::Number(std::string_view name, int64_t value,
                        std::string_view text) {
  Start(name, Kind::kNumber, value);
  if (!in_parts_) text_ = text;
}

void FieldValue::Text(std::string_view name, std::string_view utf8) {
  Start(name, Kind::kString, 0);
  (in_parts_ ? parts_[part_count_ - 1].text : text_) = utf8;
}

void FieldValue::Flag(std::string_view name, bool on) {
  Start(name, Kind::kBool, on);
  if (!in_parts_) text_ = on ? "yes" : "no";
}

void FieldValue::Word(std::string_view name, int64_t value,
                      std::string_view word) {
  Text(name, word);
  if (in_parts_) return;
  has_number_ = true;
  number_ = value;
}

void FieldValue::Words(std::string_view name, int64_t value,
                       std::span<const std::string> words) {
  Start(name, Kind::kArray, 0);
  if (in_parts_) return;  // no decoder sends words as a part
  if (words_.size() < words.size()) words_.resize(words.size());
  for (const std::string& word : words) {
    if (!text_.empty()) text_ += ' ';
    text_ += word;
    words_[word_count_++] = word;
  }
  has_number_ = true;
  number_ = value;
}

void FieldValue::BeginParts(std::string_view name) {
  Start(name, Kind::kObject, 0);
  in_parts_ = true;
}

void FieldValue::EndParts(std::string_view text) {
  in_parts_ = false;
  text_ = text;
}

// The place in ConcordAreaRecord::kFields of the field that holds each byte
// before the tail.
constexpr auto kFieldAt = [] {
  constexpr auto& kFields = ConcordAreaRecord::kFields;
  std::array<uint8_t, ConcordAreaRecord::kTail> at{};
  for (size_t i = 0; i < kFields.size(); ++i) {
    for (size_t b = kFields[i].offset; b < kFields[i].End(); ++b) {
      at[b] = static_cast<uint8_t>(i);
    }
  }
  return at;
}();

// Finds the fields in which two paired records differ. A MAREAS record is
// compared field by field on its bytes, and only a field whose bytes differ
// is decoded, on both sides, to tell whether its values differ (a text's
// bytes behind its length do not count); CONFIG's addresses are compared
// on their decoded fields.
class Differ {
 public:
  Differ(const Side& old_side, const Side& new_side, const Pairing& pairing)
      : old_(old_side), new_(new_side), pairing_(pairing) {}

  // Calls `each(old_value, new_value)` with each field in which record
  // `old_index` of OLD and `new_index` of NEW differ, in the order of the
  // fields, as long as it returns true. The values are valid during the
  // call; a Password is masked unless `show`.
  template <typename Each>
  void ForEach(size_t old_index, size_t new_index, bool show, Each each);

  bool Differs(size_t old_index, size_t new_index) {
    bool differs = false;
    ForEach(old_index, new_index, true, [&differs](auto&, auto&) {
      differs = true;
      return false;
    });
    return differs;
  }

 private:
  // Whether the values just decoded differ; if so, what `each` says.
  template <typename Each>
  bool Tell(bool show, Each& each) {
    if (old_value_ == new_value_) return true;
    if (!show && old_value_.name() == ConcordAreaRecord::kPassword.name) {
      old_value_.MaskSecret();
      new_value_.MaskSecret();
    }
    return each(std::as_const(old_value_), std::as_const(new_value_));
  }

  const Side& old_;
  const Side& new_;
  const Pairing& pairing_;
  RecordDecoder decoder_;
  FieldValue old_value_, new_value_;
};

template <typename Each>
void Differ::ForEach(size_t old_index, size_t new_index, bool show, Each each) {
  const std::span<const uint8_t> a = old_.Bytes(old_index);
  const std::span<const uint8_t> b = new_.Bytes(new_index);
  if (a.empty()) {
    const FieldList old_fields = old_.Fields(old_index);
    const FieldList new_fields = new_.Fields(new_index);
    for (const Field& old_field : old_fields) {
      if (old_field.name == pairing_.position_field) continue;
      const Field* new_field = FindField(new_fields, old_field.name);
      if (new_field->value == old_field.value) continue;
      old_value_.Clear();
      new_value_.Clear();
      SendFields({old_field}, old_value_);
      SendFields({*new_field}, new_value_);
      if (!Tell(show, each)) return;
    }
    return;
  }
  if (std::ranges::equal(a, b)) return;
  constexpr size_t kTail = ConcordAreaRecord::kTail;
  // From the first byte that differs to the field that holds it, which is
  // decoded; then on behind that field.
  for (size_t at = 0;;) {
    while (at + 8 <= kTail && std::memcmp(&a[at], &b[at], 8) == 0) at += 8;
    while (at < kTail && a[at] == b[at]) ++at;
    if (at == kTail) break;
    const RecordField& field = ConcordAreaRecord::kFields[kFieldAt[at]];
    old_value_.Clear();
    new_value_.Clear();
    decoder_.MareasField(a, field, old_value_);
    decoder_.MareasField(b, field, new_value_);
    if (!Tell(show, each)) return;
    at = field.End();
  }
  // The tails of two layouts differ in their length.
  if (std::ranges::equal(a.subspan(kTail), b.subspan(kTail))) return;
  old_value_.Clear();
  new_value_.Clear();
  decoder_.MareasTail(a, old_value_);
  decoder_.MareasTail(b, new_value_);
  Tell(show, each);
}

// What the comparison found: the pairs, and which of NEW's paired records
// changed.
struct Comparison {
  KeyPairs pairs;
  std::vector<bool> changed;  // per NEW record
  size_t added = 0, removed = 0, changed_count = 0, unchanged = 0;

  bool differs() const { return added + removed + changed_count != 0; }
};

Comparison Compare(const Side& old_side, const Side& new_side, Differ& differ) {
  Comparison comparison;
  comparison.pairs = PairByKey(
      old_side.size(), [&old_side](size_t i) { return old_side.Key(i); },
      new_side.size(), [&new_side](size_t i) { return new_side.Key(i); });
  comparison.changed.assign(new_side.size(), false);
  for (size_t j = 0; j < new_side.size(); ++j) {
    const uint32_t i = comparison.pairs.old_of_new[j];
    if (i == kUnpaired) {
      ++comparison.added;
    } else if (differ.Differs(i, j)) {
      comparison.changed[j] = true;
      ++comparison.changed_count;
    }
  }
  comparison.removed = old_side.size() - comparison.pairs.pairs;
  comparison.unchanged = comparison.pairs.pairs - comparison.changed_count;
  return comparison;
}

// Calls `use(key, record)` with each record NEW added, in NEW's order, or
// OLD removed, in OLD's: its key as shown (valid during the call) and its
// place from 1.
template <typename Use>
void ForEachAdded(const Side& new_side, const Comparison& comparison,
                  std::string& key, Use use) {
  for (size_t j = 0; j < new_side.size(); ++j) {
    if (comparison.pairs.old_of_new[j] != kUnpaired) continue;
    new_side.SetKeyText(key, j);
    use(std::string_view(key), j + 1);
  }
}
template <typename Use>
void ForEachRemoved(const Side& old_side, const Comparison& comparison,
                    std::string& key, Use use) {
  for (size_t i = 0; i < old_side.size(); ++i) {
    if (comparison.pairs.old_paired[i]) continue;
    old_side.SetKeyText(key, i);
    use(std::string_view(key), i + 1);
  }
}

// Calls `use(key, old_index, new_index)` with each changed record, in NEW's
// order.
template <typename Use>
void ForEachChanged(const Side& new_side, const Comparison& comparison,
                    std::string& key, Use use) {
  for (size_t j = 0; j < new_side.size(); ++j) {
    if (!comparison.changed[j]) continue;
    new_side.SetKeyText(key, j);
    use(std::string_view(key), size_t{comparison.pairs.old_of_new[j]}, j);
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

// {"name": KEY, "record": N}, an added or removed record.
void WriteRef(JsonWriter& json, const Pairing& pairing, std::string_view key,
              size_t record) {
  json.BeginObject();
  json.Key(pairing.key_json);
  json.String(key);
  json.Key(pairing.position_json);
  json.Number(static_cast<int64_t>(record));
  json.End();
}

// One field of a changed record, its value old and new; `key` is room for
// its JSON key.
void WriteChange(JsonWriter& json, const FieldValue& old_value,
                 const FieldValue& new_value, std::string& key) {
  json.BeginObject();
  json.Key("field");
  SetJsonKey(key, old_value.name());
  json.String(key);
  json.Key("old");
  old_value.Write(json);
  json.Key("new");
  new_value.Write(json);
  // A field shown by its words keeps its numbers beside them.
  if (old_value.number() && new_value.number()) {
    json.Key("old_value");
    json.Number(*old_value.number());
    json.Key("new_value");
    json.Number(*new_value.number());
  }
  json.End();
}

// One JSON document, its lists written record by record.
void PrintComparisonJson(const Side& old_side, const Side& new_side,
                         const Comparison& comparison, const Pairing& pairing,
                         Differ& differ, bool show, std::ostream& out) {
  JsonWriter json(out);
  json.BeginObject();
  json.Member("schema", kJsonSchema);
  json.Member("old", SideJson(old_side, pairing));
  json.Member("new", SideJson(new_side, pairing));
  std::string key_text, field_key;
  const auto ref = [&json, &pairing](std::string_view key, size_t record) {
    WriteRef(json, pairing, key, record);
  };
  json.Key("added");
  json.BeginArray();
  ForEachAdded(new_side, comparison, key_text, ref);
  json.End();
  json.Key("removed");
  json.BeginArray();
  ForEachRemoved(old_side, comparison, key_text, ref);
  json.End();
  const std::string old_position = fmt::format("old_{}", pairing.position_json);
  const std::string new_position = fmt::format("new_{}", pairing.position_json);
  const auto change = [&json, &field_key](const FieldValue& old_value,
                                          const FieldValue& new_value) {
    WriteChange(json, old_value, new_value, field_key);
    return true;
  };
  const auto changed = [&](std::string_view key, size_t i, size_t j) {
    json.BeginObject();
    json.Key(pairing.key_json);
    json.String(key);
    json.Key(old_position);
    json.Number(static_cast<int64_t>(i + 1));
    json.Key(new_position);
    json.Number(static_cast<int64_t>(j + 1));
    json.Key("fields");
    json.BeginArray();
    differ.ForEach(i, j, show, change);
    json.End();
    json.End();
  };
  json.Key("changed");
  json.BeginArray();
  ForEachChanged(new_side, comparison, key_text, changed);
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
// calls its argument with each record's key and place.
template <typename ForEach>
void PrintRefs(std::string_view title, size_t count, std::string_view mark,
               Tone tone, const Pairing& pairing, Output& output,
               ForEach for_each) {
  if (count == 0) return;
  PrintHeading(output, title, count);
  std::string where;
  const auto row = [&](std::string_view key, size_t record) {
    where.assign(pairing.position_json) += ' ';
    AppendNumber(where, static_cast<int64_t>(record));
    return std::array<std::string_view, 3>{mark, key, where};
  };
  TablePrinter table({"", std::string(pairing.key_field), "Where"});
  for_each([&](std::string_view key, size_t record) {
    table.Measure(row(key, record));
  });
  table.PrintHeaders(output.out, output.style);
  for_each([&](std::string_view key, size_t record) {
    table.Print(output.out, output.style, row(key, record), tone);
  });
}

// "~ KEY  record I -> J" as PaintLine paints it; `line` and `shown` are
// room for it.
void PrintChangedLine(std::string_view key, size_t old_record,
                      size_t new_record, const Pairing& pairing,
                      std::string& line, std::string& shown, Output& output) {
  // "~ KEY  record I -> J"
  line.assign("~ ").append(key).append("  ").append(pairing.position_json);
  line += ' ';
  AppendNumber(line, static_cast<int64_t>(old_record));
  line += " -> ";
  AppendNumber(line, static_cast<int64_t>(new_record));
  shown.clear();
  AppendPrintable(shown, line);
  const Style& style = output.style;
  if (style.width() && DisplayWidth(shown) > *style.width()) {
    shown = CutToWidth(shown, *style.width());
  }
  style.Write(output.out, Tone::kWarning, shown);
  output.out << '\n';
}

// Each changed record: its line, then a table of its fields, old and new.
void PrintChanged(const Side& new_side, const Comparison& comparison,
                  const Pairing& pairing, Differ& differ, bool show,
                  Output& output) {
  std::string key_text, line, shown, field;
  TablePrinter table({"  Field", "Old", "", "New"});
  const auto row = [&field](const FieldValue& old_value,
                            const FieldValue& new_value) {
    field.assign("  ").append(old_value.name());
    return std::array<std::string_view, 4>{field, old_value.text(), "->",
                                           new_value.text()};
  };
  const auto measure = [&](const FieldValue& old_value,
                           const FieldValue& new_value) {
    table.Measure(row(old_value, new_value));
    return true;
  };
  const auto print = [&](const FieldValue& old_value,
                         const FieldValue& new_value) {
    table.Print(output.out, output.style, row(old_value, new_value));
    return true;
  };
  const auto changed = [&](std::string_view key, size_t i, size_t j) {
    PrintChangedLine(key, i + 1, j + 1, pairing, line, shown, output);
    table.Restart();
    differ.ForEach(i, j, show, measure);
    table.PrintHeaders(output.out, output.style);
    differ.ForEach(i, j, show, print);
  };
  ForEachChanged(new_side, comparison, key_text, changed);
}

void PrintComparison(const Side& old_side, const Side& new_side,
                     const Comparison& comparison, const Pairing& pairing,
                     Differ& differ, bool show, Output& output) {
  PrintSides(old_side, new_side, pairing, output);
  std::string key;
  PrintRefs("Added", comparison.added, "+", Tone::kGood, pairing, output,
            [&](auto use) { ForEachAdded(new_side, comparison, key, use); });
  PrintRefs("Removed", comparison.removed, "-", Tone::kBad, pairing, output,
            [&](auto use) { ForEachRemoved(old_side, comparison, key, use); });
  if (comparison.changed_count != 0) {
    PrintHeading(output, "Changed", comparison.changed_count);
    PrintChanged(new_side, comparison, pairing, differ, show, output);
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
  Differ differ(old_side, new_side, pairing);
  const Comparison comparison = Compare(old_side, new_side, differ);
  if (options.json) {
    PrintComparisonJson(old_side, new_side, comparison, pairing, differ,
                        options.show_secrets, output.out);
  } else {
    PrintComparison(old_side, new_side, comparison, pairing, differ,
                    options.show_secrets, output);
  }
  return comparison.differs() ? kExitFindings : kExitClean;
}

}  // namespace balvore::inspect
