// The fields of each MAREAS.DAT record a previewed run writes, decoded from
// the bytes the run itself wrote, each with where its value came from: a
// field of the area's IMAIL.AR record (or IMAIL.CF's shared base path), or
// the line of a group block of BALVORE.CFG that set it in the area's group
// template. The fields of one area are made on their own, from the record
// and what the reading of BALVORE.CFG told, so a preview can make them area
// by area as it prints.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/area_fates.h"
#include "inspect/imail_areas.h"
#include "inspect/json_output.h"
#include "inspect/settings_check.h"
#include "inspect/table_output.h"
#include "platform/file_system.h"
#include "settings/converter_settings.h"
#include "settings/group_template.h"
#include "settings/keyword_table.h"

namespace balvore::inspect {

// Where (a part of) a field's value came from.
enum class SourceKind : uint8_t {
  kImail,    // a field of the area's IMAIL.AR record
  kImailCf,  // a field of IMAIL.CF
  kBlock,    // a line of a group block of BALVORE.CFG
  kUnset,    // no line set it: the template's zero
  kFixed,    // the conversion's own: BoardNumber 0 but for base type 3
};

struct SourcePart {
  std::string_view part;  // empty: the whole field; else "level", a flag
  SourceKind kind;
  std::string_view field = {};  // kImail, kImailCf: the field's name
  // kBlock: the line that set the value, and the :BEGINGROUP line of its
  // block; kImail: the line that asked for IMAIL's value, when one did.
  int line = 0;
  int block = 0;
};

// One field of a written record.
struct WrittenField {
  std::string_view name;  // as the record layout names it (ShortName)
  std::string key;        // snake_case (short_name)
  Json value;             // a number, a text, words or a security object
  std::string text;       // UTF-8, as a table shows it
  std::optional<int64_t> number;  // behind a value shown by its words
  std::vector<SourcePart> sources;
};

// Which line of BALVORE.CFG gave each field of each group's template, found
// from what the reader told of its lines and blocks: every block starts from
// group 0's template as it stands then and is stored into the groups its
// :BEGINGROUP line names, and one that names group 0 into every group.
class TemplateLines {
 public:
  struct Origin {
    int line = 0;   // 0: no line set it
    int block = 0;  // the :BEGINGROUP line of the block the line is in
  };

  explicit TemplateLines(const SettingsCheck& check);

  // The origin of the value of block keyword `row` in group `group`.
  Origin Of(int group, const KeywordRow& row) const;

 private:
  size_t rows_;
  std::vector<Origin> origins_;  // group by group, a row of origins each
};

// What the fields' sources are drawn from: the templates, the lines that set
// them, and USEDESCRIPTION.
class FieldSources {
 public:
  explicit FieldSources(const SettingsCheck& check)
      : lines_(check),
        templates_(check.templates),
        use_description_(check.settings.use_description) {}

  const TemplateLines& lines() const { return lines_; }
  const GroupTemplate& Template(int group) const { return templates_[group]; }
  bool use_description() const { return use_description_; }

 private:
  TemplateLines lines_;
  GroupTemplateTable templates_;
  bool use_description_;
};

// The MAREAS records a run wrote, as it left them: MAREAS.TMP while it is
// still there (a run that ended before its replacement stage), else
// MAREAS.DAT.
class WrittenRecords {
 public:
  // Reads the file through `fs`, the file system the run wrote on, a
  // window of records at a time (RecordWindow). Nothing when neither can be
  // read.
  WrittenRecords(FileSystem& fs, const ConverterSettings& settings);

  // Record `record` (from 1), valid until the next call; empty when the
  // file does not hold it whole.
  std::span<const uint8_t> Record(int record);

 private:
  std::unique_ptr<RecordWindow> window_;
};

// The fields of `record`, the bytes the run wrote for `area`: names, path,
// base type, board and kind, group text and origin, the three security
// specifications, password, status, reply and users, flags, limits, AKA
// number, character table and opening hours (the record marks and unused
// bytes, the same in every record, are left out). An empty `record` gives
// none. A password is masked unless `show_secrets`.
std::vector<WrittenField> WrittenFields(const AreaFate& area,
                                        std::span<const uint8_t> record,
                                        const FieldSources& sources,
                                        bool show_secrets);

// The keys of the fields WrittenFields gives, in their order.
std::vector<std::string> WrittenFieldKeys();

// Where a field's value came from, as one line of text ("IMAIL AreaName",
// "line 37 (block at 25)").
std::string SourcesText(const std::vector<SourcePart>& sources);

// Writes the fields of the records a preview shows, record after record,
// as JSON: {key: {"value", "number" (of a value shown by its words), "text",
// "from": [...]}, ...}, the fields WrittenFields gives in their order,
// without making them. What it decodes goes into buffers kept from one
// record to the next, and the sources of the fields are made once for each
// group.
class WrittenFieldsWriter {
 public:
  WrittenFieldsWriter(const FieldSources& sources, bool show_secrets);
  ~WrittenFieldsWriter();
  WrittenFieldsWriter(const WrittenFieldsWriter&) = delete;
  WrittenFieldsWriter& operator=(const WrittenFieldsWriter&) = delete;

  // The fields of `record`, the bytes the run wrote for `area`, as the value
  // `json` stands at; {} for an empty `record`.
  void Write(JsonWriter& json, const AreaFate& area,
             std::span<const uint8_t> record);
  // The same fields as a table shows them, a row each: the name, the text
  // and where it came from (SourcesText); no row for an empty `record`.
  void Rows(const AreaFate& area, std::span<const uint8_t> record,
            std::vector<Row>& rows);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace balvore::inspect
