#include "inspect/record_fields.h"

#include <algorithm>
#include <cassert>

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

void WritePart(JsonWriter& json, const SourcePart& part) {
  json.BeginObject();
  if (!part.part.empty()) {
    json.Key("part");
    json.String(part.part);
  }
  json.Key("from");
  json.String(SourceKindName(part.kind));
  if (!part.field.empty()) {
    json.Key("field");
    json.String(
        JsonKey(part.field));  // by its key in list's document of the file
  }
  if (part.line != 0) {
    json.Key("line");
    json.Number(part.line);
    json.Key("block_line");
    json.Number(part.block);
  }
  json.End();
}

}  // namespace

void WriteWrittenFields(JsonWriter& json,
                        const std::vector<WrittenField>& fields) {
  json.BeginObject();
  for (const WrittenField& field : fields) {
    json.Key(field.key);
    json.BeginObject();
    json.Key("value");
    if (field.value.is_number_integer()) {
      json.Number(field.value.get<int64_t>());
    } else if (field.value.is_string()) {
      json.String(field.value.get_ref<const std::string&>());
    } else {
      json.Value(field.value);  // words, a security specification's parts
    }
    if (field.number) {
      json.Key("number");
      json.Number(*field.number);
    }
    json.Key("text");
    json.String(field.text);
    json.Key("from");
    json.BeginArray();
    for (const SourcePart& part : field.sources) WritePart(json, part);
    json.End();
    json.End();
  }
  json.End();
}

}  // namespace balvore::inspect
