// TemplateLines: the line that gave each field of each group's template, as
// the reader's blocks combine (a block starts from group 0, a group-0 block
// goes into every group, a later block replaces an earlier one), held
// against the templates the reader made.
#include "inspect/record_fields.h"

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/bytes.h"
#include "concord/concord_area.h"
#include "inspect/settings_check.h"
#include "inspect/value_names.h"
#include "settings/keyword_table.h"
#include "settings/security_spec.h"
#include "support/memory_file_system.h"

namespace balvore::inspect {
namespace {

// Line numbers are those of the lines below, from 1.
constexpr const char* kLines[] = {
    ":BEGINGROUP 0",            // 1
    "PASSWORD \"secret\"",      // 2
    "ACTIVE YES",               // 3
    ":END",                     // 4
    ":BEGINGROUP 3",            // 5
    "DELETE YES",               // 6: undone by the group-0 block at 8
    ":END",                     // 7
    ":BEGINGROUP 0",            // 8
    "AKA 3",                    // 9
    ":END",                     // 10
    ":BEGINGROUP 5 7",          // 11
    "DELETE YES",               // 12
    "status public delete no",  // 13: two fields on one line
    "STATUS bogus",             // 14: no value word: STATUS stays
    ":ENDGROUP",                // 15: sets GROUP
    ":BEGINGROUP 9",            // 16
    "MAXMSGS 10",               // 17: the file ends inside the block
};

SettingsCheck Check(const std::vector<std::string>& lines) {
  test::MemoryFileSystem fs;
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  fs.Write("BALVORE.CFG", text);
  return CheckSettings(fs, "BALVORE.CFG");
}

SettingsCheck CheckOfTheLines() {
  return Check(std::vector<std::string>(std::begin(kLines), std::end(kLines)));
}

TEST(TemplateLinesTest, EachFieldComesFromTheLineItsGroupLastTookItFrom) {
  struct Case {
    int group;
    const char* keyword;
    int line, block;  // 0, 0: no line set it
  };
  const Case cases[] = {
      {0, "PASSWORD", 2, 1}, {0, "AKA", 9, 8},      {0, "DELETE", 0, 0},
      {3, "PASSWORD", 2, 1}, {3, "ACTIVE", 3, 1},   {3, "DELETE", 0, 0},
      {3, "AKA", 9, 8},      {5, "PASSWORD", 2, 1}, {5, "AKA", 9, 8},
      {5, "DELETE", 13, 11}, {5, "STATUS", 13, 11}, {5, "GROUP", 15, 11},
      {5, "MAXMSGS", 0, 0},  {7, "DELETE", 13, 11}, {9, "MAXMSGS", 17, 16},
      {9, "DELETE", 0, 0},   {9, "PASSWORD", 2, 1}, {200, "AKA", 9, 8},
      {200, "STATUS", 0, 0},
  };
  const TemplateLines lines(CheckOfTheLines());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "group " << c.group << " " << c.keyword);
    const TemplateLines::Origin origin =
        lines.Of(c.group, *FindKeywordRow(c.keyword));
    EXPECT_EQ(origin.line, c.line);
    EXPECT_EQ(origin.block, c.block);
  }
}

// What the field of `row` holds in `t`, and what a line's fact says it
// stored, in one form: a number (a level for a specification) or a text.
std::string Held(const KeywordRow& row, const GroupTemplate& t) {
  const KeywordSource source{.group_template = &t};
  switch (row.value) {
    case ValueKind::kSecurity:
      return std::to_string(Get16(row.field.security_in(source).spec->bytes,
                                  SecuritySpec::kLevel));
    case ValueKind::kNumber:
    case ValueKind::kValueWord:
    case ValueKind::kYes:
      return std::to_string(row.field.number_in(source));
    default:
      return std::string(row.field.text_in(source));
  }
}

std::string Stored(const KeywordRow& row, const ValueSeen& value) {
  switch (row.value) {
    case ValueKind::kSecurity:
      return std::to_string(static_cast<uint16_t>(value.value));
    case ValueKind::kNumber:
    case ValueKind::kValueWord:
    case ValueKind::kYes:
      return std::to_string(value.value);
    default:
      return value.text;
  }
}

// For every group and block keyword: the line named stored exactly what the
// group's template holds, and a field no line set holds the template's zero.
void ExpectLinesHoldTheTemplates(const SettingsCheck& check) {
  const TemplateLines lines(check);
  const GroupTemplate zero{};
  for (int group = 0; group < 256; ++group) {
    for (const KeywordRow& row : KeywordsIn(LineContext::kBlock)) {
      SCOPED_TRACE(::testing::Message()
                   << "group " << group << " " << row.keyword);
      const TemplateLines::Origin origin = lines.Of(group, row);
      const std::string held = Held(row, check.templates[group]);
      if (origin.line == 0) {
        EXPECT_EQ(held, Held(row, zero));
        continue;
      }
      const SettingsLine& line = check.lines[origin.line - 1];
      const KeywordSeen* seen = nullptr;
      for (const KeywordSeen& keyword : line.keywords) {
        if (keyword.row == &row) seen = &keyword;
      }
      ASSERT_NE(seen, nullptr) << line.read;
      ASSERT_EQ(seen->values.size(), 1u);
      EXPECT_EQ(Stored(row, seen->values[0]), held) << line.read;
    }
  }
}

TEST(TemplateLinesTest, TheLinesNamedStoredWhatTheTemplatesHold) {
  ExpectLinesHoldTheTemplates(CheckOfTheLines());
  // Keywords inside values, on the opening and the closing line, and a
  // block for group 0 late in the file over blocks of every kind.
  ExpectLinesHoldTheTemplates(Check({
      ":BEGINGROUP 1 2",
      "ORIGIN \"A GROUP OF READSEC FANS\"",
      "READSEC -1 0 0 XXXXXXXX",
      "WRITESEC 10 0 0 :END",
      ":BEGINGROUP 2",
      "STATUS private REPLY net USERS ask TAGLINE YES",
      ":BEGINGROUP 4",  // inside the block: sets GROUP
      "DAYSOLD -1 :END",
      ":BEGINGROUP 0",
      "FORCE YES",
      ":END",
      ":BEGINGROUP 6",
      "MAXMSGS -1",
      ":END",
  }));
}

// The document WrittenFields' fields make as Json values, the way a table
// and a CSV row show them.
Json FieldsDocument(const std::vector<WrittenField>& fields) {
  Json object = Json::object();
  for (const WrittenField& field : fields) {
    Json member = {{"value", field.value}};
    if (field.number) member["number"] = *field.number;
    member["text"] = field.text;
    Json from = Json::array();
    for (const SourcePart& part : field.sources) {
      Json item = Json::object();
      if (!part.part.empty()) item["part"] = part.part;
      item["from"] = SourceKindName(part.kind);
      if (!part.field.empty()) item["field"] = JsonKey(part.field);
      if (part.line != 0) {
        item["line"] = part.line;
        item["block_line"] = part.block;
      }
      from.push_back(item);
    }
    member["from"] = from;
    object[field.key] = member;
  }
  return object;
}

// Record after record through one writer, whose buffers and sources carry
// over: each area's fields as WrittenFields gives them, in JSON and as the
// rows of a table. Records of random
// bytes reach every value of every field (texts of any code page 437 byte,
// marks, flags, words of unknown numbers); an empty one has no fields; a
// record again, in its group or another, is written as it was only where
// its sources are the same.
TEST(WrittenFieldsWriterTest, WritesTheFieldsWrittenFieldsGives) {
  SettingsCheck check = CheckOfTheLines();
  const FieldSources sources(check);
  std::mt19937 random(24);
  const std::vector<uint8_t> zero(kStandardAreaLayout.record_size, 0);
  std::vector<std::vector<uint8_t>> random_records;
  for (int i = 0; i < 6; ++i) {
    std::vector<uint8_t> record(kStandardAreaLayout.record_size);
    for (uint8_t& byte : record) byte = static_cast<uint8_t>(random());
    random_records.push_back(record);
  }
  struct Case {
    std::vector<uint8_t> record;
    int group;
    int base_type;  // 3: IMAIL's shared base
  };
  const Case cases[] = {
      {zero, 0, 1},
      {random_records[0], 3, 3},
      {random_records[1], 5, 1},
      {random_records[2], 9, 1},
      {random_records[3], 5, 3},
      {random_records[4], 200, 1},
      {random_records[5], 0, 1},
      {{}, 3, 1},
      // Bytes seen before: in the same group and base type, in another base
      // type, in other groups (37 and 5 kept in the same place).
      {random_records[1], 5, 1},
      {random_records[1], 5, 3},
      {zero, 5, 1},
      {zero, 37, 1},
      {zero, 5, 1},
      {zero, 9, 3},
  };
  for (const bool show_secrets : {false, true}) {
    SCOPED_TRACE(show_secrets ? "secrets shown" : "secrets masked");
    Json expected = Json::array();
    std::ostringstream written;
    {
      JsonWriter json(written);
      WrittenFieldsWriter writer(sources, show_secrets);
      json.BeginArray();
      int number = 0;
      for (const Case& c : cases) {
        ++number;
        const AreaFate area{number,      "AREA", c.group,           1,
                            c.base_type, true,   AreaFilter::kNone, number};
        const std::vector<WrittenField> fields =
            WrittenFields(area, c.record, sources, show_secrets);
        expected.push_back(FieldsDocument(fields));
        writer.Write(json, area, c.record);
        std::vector<Row> shown_rows, rows = {{"left over"}};
        for (const WrittenField& field : fields) {
          shown_rows.push_back({std::string(field.name), field.text,
                                SourcesText(field.sources)});
        }
        writer.Rows(area, c.record, rows);
        EXPECT_EQ(rows, shown_rows) << "area " << number;
      }
      json.End();
    }
    std::ostringstream whole;
    PrintJson(whole, expected);
    EXPECT_EQ(written.str(), whole.str());
  }
}

}  // namespace
}  // namespace balvore::inspect
