#include "inspect/record_fields.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>

#include <fmt/core.h>

#include "common/bytes.h"
#include "concord/concord_area.h"
#include "imail/imail_area.h"
#include "inspect/decode.h"
#include "inspect/secret_output.h"
#include "inspect/value_names.h"
#include "settings/run_files.h"
#include "settings/security_spec.h"

namespace balvore::inspect {
namespace {

using Record = ConcordAreaRecord;
using Area = ImailAreaLayout;

// IMAIL base type 3 keeps its messages under IMAIL.CF's shared base path.
constexpr int kImailSharedBase = 3;

// Whether a keyword's line stored anything: a STATUS line without a value
// word, for one, leaves the field as it was.
bool Stored(const KeywordSeen& keyword) {
  return std::any_of(
      keyword.values.begin(), keyword.values.end(),
      [](const ValueSeen& value) { return value.fit != Fit::kNotStored; });
}

size_t BlockRowIndex(const KeywordRow& row) {
  const std::span<const KeywordRow> rows = KeywordsIn(LineContext::kBlock);
  assert(&row >= rows.data() && &row < rows.data() + rows.size());
  return static_cast<size_t>(&row - rows.data());
}

}  // namespace

TemplateLines::TemplateLines(const SettingsCheck& check)
    : rows_(KeywordsIn(LineContext::kBlock).size()), origins_(256 * rows_) {
  using Row = std::vector<Origin>;
  for (const GroupBlockSeen& block : check.blocks) {
    Row working(origins_.begin(),
                origins_.begin() + static_cast<ptrdiff_t>(rows_));
    for (int n = block.first_line + 1; n <= block.last_line; ++n) {
      const SettingsLine& line = check.lines[static_cast<size_t>(n) - 1];
      if (line.context != LineContext::kBlock) continue;
      for (const KeywordSeen& keyword : line.keywords) {
        if (keyword.row->where != LineContext::kBlock || !Stored(keyword))
          continue;
        working[BlockRowIndex(*keyword.row)] = {n, block.first_line};
      }
    }
    for (size_t group = 0; group < 256; ++group) {
      if (block.selected[group] || block.selected[0]) {
        std::copy(working.begin(), working.end(),
                  origins_.begin() + static_cast<ptrdiff_t>(group * rows_));
      }
    }
  }
}

TemplateLines::Origin TemplateLines::Of(int group,
                                        const KeywordRow& row) const {
  return origins_[static_cast<size_t>(group) * rows_ + BlockRowIndex(row)];
}

WrittenRecords::WrittenRecords(FileSystem& fs,
                               const ConverterSettings& settings) {
  const TargetFiles names = RunFilesOf(settings).mareas;
  const size_t size = LayoutOf(settings.layout).record_size;
  window_ = std::make_unique<RecordWindow>(fs, names.temporary, size);
  if (!window_->opened())
    window_ = std::make_unique<RecordWindow>(fs, names.data, size);
}

std::span<const uint8_t> WrittenRecords::Record(int record) {
  if (record < 1) return {};
  return window_->At(static_cast<size_t>(record - 1));
}

namespace {

// The template fields of a record, with the keyword that sets each and the
// IMAIL field that takes its place when the keyword asks for IMAIL's value
// (for READSEC and WRITESEC only the level).
struct TemplateRule {
  size_t offset;
  std::string_view keyword;
  const RecordField* imail = nullptr;
};
constexpr TemplateRule kTemplateRules[] = {
    {Record::kGroupText.offset, "GROUP", &Area::kAreaGroup},
    {Record::kPassword.offset, "PASSWORD"},
    {Record::kStatus.offset, "STATUS"},
    {Record::kReply.offset, "REPLY"},
    {Record::kUsers.offset, "USERS"},
    {Record::kReadSecurity.offset, "READSEC", &Area::kAreaReadLevel},
    {Record::kWriteSecurity.offset, "WRITESEC", &Area::kAreaWriteLevel},
    {Record::kSysopSecurity.offset, "SYSOPSEC"},
    {Record::kDaysOld.offset, "DAYSOLD", &Area::kAreaDayLimit},
    {Record::kDaysReceived.offset, "DAYSRCVD"},
    {Record::kMaxMessages.offset, "MAXMSGS", &Area::kAreaMessageLimit},
    {Record::kAkaNumber.offset, "AKA", &Area::kAreaAka},
    {Record::kCharTable.offset, "CHARTABLE"},
    {Record::kOrigin.offset, "ORIGIN", &Area::kAreaOrigin},
    {Record::kOpenFrom.offset, "OPENFROM"},
    {Record::kOpenTo.offset, "OPENTO"},
};

const TemplateRule* RuleOf(const RecordField& field) {
  for (const TemplateRule& rule : kTemplateRules) {
    if (rule.offset == field.offset) return &rule;
  }
  return nullptr;
}

// Whether the template asks for the IMAIL area's value in place of its own,
// by the row's rule: a negative number or level, or the text "-1".
bool AsksForImail(const KeywordRow& row, const GroupTemplate& group_template) {
  const KeywordSource source{.group_template = &group_template};
  switch (row.from_imail) {
    case FromImail::kNever:
      return false;
    case FromImail::kNegative:
      return row.value == ValueKind::kSecurity
                 ? row.field.security_in(source).from_imail
                 : row.field.number_in(source) < 0;
    case FromImail::kMinusOne:
      return row.field.text_in(source) == "-1";
  }
  return false;
}

SourcePart LinePart(std::string_view part, TemplateLines::Origin origin) {
  if (origin.line == 0) return {part, SourceKind::kUnset};
  return {part, SourceKind::kBlock, {}, origin.line, origin.block};
}

std::vector<SourcePart> TemplateSources(const TemplateRule& rule, int group,
                                        const FieldSources& sources) {
  const KeywordRow& row = *FindKeywordRow(rule.keyword);
  const TemplateLines::Origin origin = sources.lines().Of(group, row);
  if (rule.imail == nullptr || !AsksForImail(row, sources.Template(group))) {
    return {LinePart({}, origin)};
  }
  if (row.value == ValueKind::kSecurity) {
    return {LinePart({}, origin),
            {"level", SourceKind::kImail, rule.imail->name}};
  }
  return {
      {{}, SourceKind::kImail, rule.imail->name, origin.line, origin.block}};
}

std::vector<SourcePart> FlagSources(int group, const FieldSources& sources) {
  std::vector<SourcePart> parts;
  for (const YesOption& option : kYesOptions) {
    const KeywordRow& row = *FindKeywordRow(option.keyword);
    parts.push_back(LinePart(option.keyword, sources.lines().Of(group, row)));
  }
  return parts;
}

SourcePart ImailPart(const RecordField& field) {
  return {{}, SourceKind::kImail, field.name};
}

// The fields an area gives itself: its names, path, base type, kind, board.
std::vector<SourcePart> AreaSources(const RecordField& field,
                                    const AreaFate& area,
                                    const FieldSources& sources) {
  const bool shared_base = area.base_type == kImailSharedBase;
  const size_t at = field.offset;
  if (at == Record::kName.offset) {
    return {ImailPart(sources.use_description() ? Area::kAreaDescription
                                                : Area::kAreaName)};
  }
  if (at == Record::kShortName.offset) return {ImailPart(Area::kAreaName)};
  if (at == Record::kPath.offset) {
    if (!shared_base) return {ImailPart(Area::kAreaPath)};
    return {{{}, SourceKind::kImailCf, "SharedBasePath"}};
  }
  if (at == Record::kBoardNumber.offset) {
    if (!shared_base) return {{{}, SourceKind::kFixed}};
    return {ImailPart(Area::kAreaBoard)};
  }
  return {ImailPart(Area::kAreaAttributes)};  // BaseType, AreaKind
}

std::vector<SourcePart> SourcesOf(const RecordField& field,
                                  const AreaFate& area,
                                  const FieldSources& sources) {
  if (field.offset == Record::kAttributeFlags.offset) {
    return FlagSources(area.group, sources);
  }
  if (const TemplateRule* rule = RuleOf(field)) {
    return TemplateSources(*rule, area.group, sources);
  }
  return AreaSources(field, area, sources);
}

// "1-8, 10" for the mark positions a set holds; "none".
std::string MarkPositions(std::span<const uint8_t> set) {
  std::string text;
  for (int p = 1; p <= 80; ++p) {
    const auto on = [&](int q) {
      return q <= 80 && ((set[(q - 1) / 8] >> ((q - 1) % 8)) & 1);
    };
    if (!on(p)) continue;
    int last = p;
    while (on(last + 1)) ++last;
    if (!text.empty()) text += ", ";
    text += last == p ? std::to_string(p) : fmt::format("{}-{}", p, last);
    p = last;
  }
  return text.empty() ? "none" : text;
}

// "level 10, numbers 5 2, X 1-8, O none": the level, the second number and
// the third number / 100, and the positions of the marks.
std::string SecurityText(std::span<const uint8_t> spec) {
  return fmt::format(
      "level {}, numbers {} {}, X {}, O {}", Get16(spec, SecuritySpec::kLevel),
      Get8(spec, SecuritySpec::kSecondNumber),
      static_cast<int16_t>(Get16(spec, SecuritySpec::kThirdNumberDiv100)),
      MarkPositions(spec.subspan(SecuritySpec::kXMarks, 10)),
      MarkPositions(spec.subspan(SecuritySpec::kOMarks, 10)));
}

std::string FlagsText(uint32_t flags) {
  const std::vector<std::string> names = AttributeFlagNames(flags);
  if (names.empty()) return "none";
  std::string text;
  for (const std::string& name : names)
    text += (text.empty() ? "" : " ") + name;
  return text;
}

// The field as a table shows it, where the decoder's text is not the word.
void Describe(WrittenField& field, const RecordField& layout,
              std::span<const uint8_t> record, bool show_secrets) {
  const size_t at = layout.offset;
  if (layout.kind == FieldKind::kSecuritySpec) {
    field.text = SecurityText(record.subspan(at, SecuritySpec::kSize));
  } else if (at == Record::kPassword.offset) {
    field.text = ShownSecret(field.text, show_secrets);
    field.value = field.text;
  } else if (at == Record::kAttributeFlags.offset) {
    field.text = FlagsText(GetField<Record::kAttributeFlags>(record));
  }
}

// The fields shown, in the order a sysop reads an area by: what it is and
// where, its access, its modes and flags, its limits and address. The record
// marks and the unused bytes, the same in every record, are left out.
constexpr const RecordField* kShownFields[] = {
    &Record::kName,           &Record::kShortName,     &Record::kPath,
    &Record::kBaseType,       &Record::kBoardNumber,   &Record::kAreaKind,
    &Record::kGroupText,      &Record::kOrigin,        &Record::kReadSecurity,
    &Record::kWriteSecurity,  &Record::kSysopSecurity, &Record::kPassword,
    &Record::kStatus,         &Record::kReply,         &Record::kUsers,
    &Record::kAttributeFlags, &Record::kDaysOld,       &Record::kDaysReceived,
    &Record::kMaxMessages,    &Record::kAkaNumber,     &Record::kCharTable,
    &Record::kOpenFrom,       &Record::kOpenTo,
};

// The place of `field` in the layout's table, which is also the place of its
// decoded field behind "Record" in MareasRecordFields.
size_t LayoutIndex(const RecordField& field) {
  for (size_t i = 0; i < Record::kFields.size(); ++i) {
    if (Record::kFields[i].offset == field.offset) return i;
  }
  assert(false);
  return 0;
}

}  // namespace

std::vector<std::string> WrittenFieldKeys() {
  std::vector<std::string> keys;
  for (const RecordField* layout : kShownFields)
    keys.push_back(JsonKey(layout->name));
  return keys;
}

std::vector<WrittenField> WrittenFields(const AreaFate& area,
                                        std::span<const uint8_t> record,
                                        const FieldSources& sources,
                                        bool show_secrets) {
  std::vector<WrittenField> fields;
  if (record.empty()) return fields;
  // The decoder list uses, so that both show a record alike: "Record", then
  // one field for each of the layout's fields.
  FieldList decoded = MareasRecordFields(record, 0);
  for (const RecordField* shown : kShownFields) {
    const RecordField& layout = *shown;
    Field& field = decoded[LayoutIndex(layout) + 1];
    assert(field.name == layout.name);
    WrittenField written{layout.name,
                         JsonKey(layout.name),
                         std::move(field.value),
                         std::move(field.text),
                         field.number,
                         SourcesOf(layout, area, sources)};
    Describe(written, layout, record, show_secrets);
    fields.push_back(std::move(written));
  }
  return fields;
}

namespace {

std::string PartText(const SourcePart& part, bool with_block) {
  const std::string prefix =
      part.part.empty() ? "" : std::string(part.part) + " ";
  switch (part.kind) {
    case SourceKind::kImail:
      if (part.line == 0 || !part.part.empty()) {
        return fmt::format("{}{}IMAIL {}", prefix,
                           part.part.empty() ? "" : "from ", part.field);
      }
      return fmt::format("IMAIL {} (line {}, block at {})", part.field,
                         part.line, part.block);
    case SourceKind::kImailCf:
      return fmt::format("{}IMAIL.CF {}", prefix, part.field);
    case SourceKind::kBlock:
      return fmt::format(
          "{}line {}{}", prefix, part.line,
          with_block ? fmt::format(" (block at {})", part.block) : "");
    case SourceKind::kUnset:
      return prefix + "no line";
    case SourceKind::kFixed:
      return prefix + "0 unless IMAIL base type 3";
  }
  return {};
}

}  // namespace

// The parts that no line set are left out where a field has several (the
// flags); a block is named once after the last line of a run of its lines.
std::string SourcesText(const std::vector<SourcePart>& sources) {
  std::vector<const SourcePart*> shown;
  for (const SourcePart& part : sources) {
    if (sources.size() == 1 || part.kind != SourceKind::kUnset)
      shown.push_back(&part);
  }
  if (shown.empty()) return "no line";
  std::string text;
  for (size_t i = 0; i < shown.size(); ++i) {
    const bool next_in_block = i + 1 < shown.size() &&
                               shown[i + 1]->kind == SourceKind::kBlock &&
                               shown[i + 1]->block == shown[i]->block;
    if (i > 0) text += ", ";
    text += PartText(*shown[i], !next_in_block);
  }
  return text;
}

namespace {

// One value a decoder sent, in buffers that keep their room from one record
// to the next.
struct Sent {
  enum Kind : uint8_t { kNumber, kText, kFlag, kWord, kWords, kParts };
  Kind kind = kNumber;
  int64_t number = 0;
  bool on = false;
  bool own_text = false;  // a number sent with a text of its own
  std::string text;       // a text or word; the text of a number or of parts
  std::vector<std::string> words;
  size_t word_count = 0;
};

// A part of a field of parts (a security specification's level, ...).
struct SentPart {
  std::string name;  // as sent: the key is made again only when it changes
  std::string key;
  Sent value;
};

constexpr size_t kShownCount = std::size(kShownFields);

// Keeps what RecordDecoder::MareasField sends of each field a preview
// shows, the field's value and, for a field of parts, its parts.
class ShownFieldsSink : public FieldSink {
 public:
  // Before the field `shown` is sent.
  void Start(size_t shown) {
    current_ = shown;
    in_parts_ = false;
  }
  const Sent& field(size_t shown) const { return fields_[shown]; }
  std::span<const SentPart> parts(size_t shown) const {
    return std::span(parts_[shown]).first(part_count_[shown]);
  }

  void Number(std::string_view name, int64_t value) override {
    Sent* sent = Take(name);
    sent->kind = Sent::kNumber;
    sent->number = value;
    sent->own_text = false;
  }
  void Number(std::string_view name, int64_t value,
              std::string_view text) override {
    Sent* sent = Take(name);
    sent->kind = Sent::kNumber;
    sent->number = value;
    sent->own_text = true;
    sent->text = text;
  }
  void Text(std::string_view name, std::string_view utf8) override {
    Sent* sent = Take(name);
    sent->kind = Sent::kText;
    sent->text = utf8;
  }
  void Flag(std::string_view name, bool on) override {
    Sent* sent = Take(name);
    sent->kind = Sent::kFlag;
    sent->on = on;
  }
  void Word(std::string_view name, int64_t value,
            std::string_view word) override {
    Sent* sent = Take(name);
    sent->kind = Sent::kWord;
    sent->number = value;
    sent->text = word;
  }
  void Words(std::string_view name, int64_t value,
             std::span<const std::string> words) override {
    Sent* sent = Take(name);
    sent->kind = Sent::kWords;
    sent->number = value;
    if (sent->words.size() < words.size()) sent->words.resize(words.size());
    std::copy(words.begin(), words.end(), sent->words.begin());
    sent->word_count = words.size();
  }
  void BeginParts(std::string_view name) override {
    assert(!in_parts_);  // the decoders send no parts within parts
    Take(name)->kind = Sent::kParts;
    part_count_[current_] = 0;
    in_parts_ = true;
  }
  void EndParts(std::string_view text) override {
    in_parts_ = false;
    fields_[current_].text = text;
  }

 private:
  // Where the value of the field goes, or of its next part.
  Sent* Take(std::string_view name) {
    if (!in_parts_) return &fields_[current_];
    std::vector<SentPart>& parts = parts_[current_];
    if (part_count_[current_] == parts.size()) parts.emplace_back();
    SentPart& part = parts[part_count_[current_]++];
    if (part.name != name) {
      part.name = name;
      SetJsonKey(part.key, name);
    }
    return &part.value;
  }

  size_t current_ = 0;
  bool in_parts_ = false;
  std::array<Sent, kShownCount> fields_;
  std::array<std::vector<SentPart>, kShownCount> parts_;
  std::array<size_t, kShownCount> part_count_{};
};

// A value as the Json FieldCollector makes of it is written.
void WriteSent(JsonWriter& json, const Sent& sent,
               std::span<const SentPart> parts) {
  switch (sent.kind) {
    case Sent::kNumber:
      return json.Number(sent.number);
    case Sent::kText:
    case Sent::kWord:
      return json.String(sent.text);
    case Sent::kFlag:
      return json.Bool(sent.on);
    case Sent::kWords:
      json.BeginArray();
      for (size_t i = 0; i < sent.word_count; ++i) json.String(sent.words[i]);
      return json.End();
    case Sent::kParts:
      json.BeginObject();
      for (const SentPart& part : parts) {
        json.Key(part.key);
        WriteSent(json, part.value, {});
      }
      return json.End();
  }
}

// The text FieldCollector gives a sent value, in `text`.
void SetSentText(std::string& text, const Sent& sent) {
  switch (sent.kind) {
    case Sent::kNumber:
      if (sent.own_text) {
        text = sent.text;
      } else {
        char digits[24];
        const auto end =
            std::to_chars(digits, digits + sizeof digits, sent.number).ptr;
        text.assign(digits, end);
      }
      return;
    case Sent::kFlag:
      text = sent.on ? "yes" : "no";
      return;
    case Sent::kWords:
      text = JoinedNames(std::span(sent.words).first(sent.word_count));
      return;
    case Sent::kText:
    case Sent::kWord:
    case Sent::kParts:
      text = sent.text;
      return;
  }
}

// A source part with the key of its field.
struct KeyedPart {
  SourcePart part;
  std::string field_key;  // by its key in list's document of the file
};

// The keys of a field's object and of its sources, escaped once.
const JsonKeyText kValueKey("value"), kNumberKey("number"), kTextKey("text"),
    kFromKey("from"), kPartKey("part"), kFieldKey("field"), kLineKey("line"),
    kBlockLineKey("block_line");

void WritePart(JsonWriter& json, const KeyedPart& keyed) {
  const SourcePart& part = keyed.part;
  json.BeginObject();
  if (!part.part.empty()) {
    json.Key(kPartKey);
    json.String(part.part);
  }
  json.Key(kFromKey);
  json.String(SourceKindName(part.kind));
  if (!part.field.empty()) {
    json.Key(kFieldKey);
    json.String(keyed.field_key);
  }
  if (part.line != 0) {
    json.Key(kLineKey);
    json.Number(part.line);
    json.Key(kBlockLineKey);
    json.Number(part.block);
  }
  json.End();
}

// The sources of each shown field, for one group and base type, and their
// text.
struct ShownSources {
  std::array<std::vector<KeyedPart>, kShownCount> parts;
  std::array<std::string, kShownCount> texts;
};

// Areas whose fields have the same sources: one group, and a base type that
// is IMAIL's shared one or not.
int OwnerOf(const AreaFate& area) {
  return area.group * 2 + (area.base_type == kImailSharedBase ? 1 : 0);
}

// The value of a field written last for an owner: the field's bytes and
// the value's, at its depth in the document; or its text.
struct TextMemo {
  int owner = -1;  // none
  std::vector<uint8_t> bytes;
  std::string text;
};
struct ValueMemo {
  int owner = -1;  // none
  size_t depth = 0;
  std::vector<uint8_t> bytes;
  std::string value;
};

// The values kept of each field: one for each of this many owners.
constexpr size_t kMemoOwners = 64;

// The last security specification's bytes of a field and its text.
struct SecurityMemo {
  bool made = false;
  std::array<uint8_t, SecuritySpec::kSize> spec{};
  std::string text;
};

}  // namespace

struct WrittenFieldsWriter::State {
  State(const FieldSources& sources, bool show_secrets)
      : sources(sources), show_secrets(show_secrets) {
    for (size_t shown = 0; shown < kShownCount; ++shown)
      keys.emplace_back(JsonKey(kShownFields[shown]->name));
  }

  // The sources of the fields of `area`: they differ by its group and by
  // whether its base type is IMAIL's shared one.
  const ShownSources& SourcesFor(const AreaFate& area) {
    const auto at = static_cast<size_t>(OwnerOf(area));
    if (at >= by_group.size()) by_group.resize(at + 1);
    std::unique_ptr<ShownSources>& made = by_group[at];
    if (!made) {
      made = std::make_unique<ShownSources>();
      for (size_t shown = 0; shown < kShownCount; ++shown) {
        const std::vector<SourcePart> parts =
            SourcesOf(*kShownFields[shown], area, sources);
        for (const SourcePart& part : parts) {
          made->parts[shown].push_back(
              {part, part.field.empty() ? std::string() : JsonKey(part.field)});
        }
        made->texts[shown] = SourcesText(parts);
      }
    }
    return *made;
  }

  // The text of the security specification at `at` of `record`.
  const std::string& SecurityTextOf(size_t shown,
                                    std::span<const uint8_t> record,
                                    size_t at) {
    SecurityMemo& memo = security[shown];
    const auto spec = record.subspan(at, SecuritySpec::kSize);
    if (!memo.made ||
        !std::equal(spec.begin(), spec.end(), memo.spec.begin())) {
      std::copy(spec.begin(), spec.end(), memo.spec.begin());
      memo.text = SecurityText(spec);
      memo.made = true;
    }
    return memo.text;
  }

  static size_t MemoPlace(size_t shown, int owner) {
    return shown * kMemoOwners + static_cast<size_t>(owner) % kMemoOwners;
  }

  // The field `shown` of the record the sink holds, its sources `parts`.
  void WriteField(JsonWriter& json, size_t shown,
                  std::span<const uint8_t> record,
                  const std::vector<KeyedPart>& parts);
  // The text of field `shown` of the record the sink holds, as a table
  // shows it, in `text` (its value too for the password).
  void SetText(size_t shown, std::span<const uint8_t> record);

  const FieldSources& sources;
  const bool show_secrets;
  std::vector<ValueMemo> memos =
      std::vector<ValueMemo>(kShownCount * kMemoOwners);
  std::vector<TextMemo> text_memos;  // made when asked for
  RecordDecoder decoder;
  ShownFieldsSink sink;
  std::vector<JsonKeyText> keys;
  std::vector<std::unique_ptr<ShownSources>> by_group;
  std::array<SecurityMemo, kShownCount> security;
  std::string text;
};

WrittenFieldsWriter::WrittenFieldsWriter(const FieldSources& sources,
                                         bool show_secrets)
    : state_(std::make_unique<State>(sources, show_secrets)) {}

WrittenFieldsWriter::~WrittenFieldsWriter() = default;

// As WrittenFields makes the fields (Describe's texts included), each
// written the way its Json value would be. A field's value is made of its
// bytes, the group's sources and whether the area's base type is the shared
// one alone, so a value written before for the same is written again as it
// stands.
void WrittenFieldsWriter::Write(JsonWriter& json, const AreaFate& area,
                                std::span<const uint8_t> record) {
  State& state = *state_;
  json.BeginObject();
  if (!record.empty()) {
    const ShownSources& sources = state.SourcesFor(area);
    const int owner = OwnerOf(area);
    for (size_t shown = 0; shown < kShownCount; ++shown) {
      const RecordField& layout = *kShownFields[shown];
      json.Key(state.keys[shown]);
      const bool whole = layout.End() <= record.size();
      const auto bytes =
          whole ? record.subspan(layout.offset, layout.size) : record.first(0);
      ValueMemo& memo = state.memos[State::MemoPlace(shown, owner)];
      if (whole && memo.owner == owner && memo.depth == json.depth() &&
          std::equal(bytes.begin(), bytes.end(), memo.bytes.begin(),
                     memo.bytes.end())) {
        json.Raw(memo.value);
        continue;
      }
      state.sink.Start(shown);
      state.decoder.MareasField(record, layout, state.sink);
      const JsonWriter::Mark mark = json.MarkValue();
      state.WriteField(json, shown, record, sources.parts[shown]);
      if (whole && json.ValueSince(mark, memo.value)) {
        memo.owner = owner;
        memo.depth = json.depth();
        memo.bytes.assign(bytes.begin(), bytes.end());
      } else {
        memo.owner = -1;
      }
    }
  }
  json.End();
}

void WrittenFieldsWriter::State::WriteField(
    JsonWriter& json, size_t shown, std::span<const uint8_t> record,
    const std::vector<KeyedPart>& parts) {
  const RecordField& layout = *kShownFields[shown];
  const Sent& sent = sink.field(shown);
  json.BeginObject();
  json.Key(kValueKey);
  SetText(shown, record);
  if (layout.offset == Record::kPassword.offset) {
    json.String(text);
  } else {
    WriteSent(json, sent, sink.parts(shown));
  }
  if (sent.kind == Sent::kWord || sent.kind == Sent::kWords) {
    json.Key(kNumberKey);
    json.Number(sent.number);
  }
  json.Key(kTextKey);
  json.String(text);
  json.Key(kFromKey);
  json.BeginArray();
  for (const KeyedPart& part : parts) WritePart(json, part);
  json.End();
  json.End();
}

void WrittenFieldsWriter::State::SetText(size_t shown,
                                         std::span<const uint8_t> record) {
  const RecordField& layout = *kShownFields[shown];
  const Sent& sent = sink.field(shown);
  if (layout.offset == Record::kPassword.offset) {
    text = ShownSecret(sent.text, show_secrets);
  } else if (layout.kind == FieldKind::kSecuritySpec) {
    text = SecurityTextOf(shown, record, layout.offset);
  } else if (layout.offset == Record::kAttributeFlags.offset) {
    text = sent.word_count == 0
               ? "none"
               : JoinedNames(std::span(sent.words).first(sent.word_count));
  } else {
    SetSentText(text, sent);
  }
}

// The texts of the fields as WrittenFields and SourcesText make them; a
// field's text is kept, as its JSON value is, for the same bytes.
void WrittenFieldsWriter::Rows(const AreaFate& area,
                               std::span<const uint8_t> record,
                               std::vector<Row>& rows) {
  State& state = *state_;
  if (record.empty()) {
    rows.clear();
    return;
  }
  if (state.text_memos.empty()) {
    state.text_memos.resize(kShownCount * kMemoOwners);
  }
  rows.resize(kShownCount);
  const ShownSources& sources = state.SourcesFor(area);
  const int owner = OwnerOf(area);
  for (size_t shown = 0; shown < kShownCount; ++shown) {
    const RecordField& layout = *kShownFields[shown];
    Row& row = rows[shown];
    row.resize(3);
    row[0] = layout.name;
    row[2] = sources.texts[shown];
    const bool whole = layout.End() <= record.size();
    const auto bytes =
        whole ? record.subspan(layout.offset, layout.size) : record.first(0);
    TextMemo& memo = state.text_memos[State::MemoPlace(shown, owner)];
    if (whole && memo.owner == owner &&
        std::equal(bytes.begin(), bytes.end(), memo.bytes.begin(),
                   memo.bytes.end())) {
      row[1] = memo.text;
      continue;
    }
    state.sink.Start(shown);
    state.decoder.MareasField(record, layout, state.sink);
    state.SetText(shown, record);
    row[1] = state.text;
    memo.owner = whole ? owner : -1;
    memo.bytes.assign(bytes.begin(), bytes.end());
    memo.text = state.text;
  }
}

}  // namespace balvore::inspect
