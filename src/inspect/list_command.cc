#include "inspect/list_command.h"

#include <memory>

#include <fmt/core.h>

#include "inspect/csv_output.h"
#include "inspect/inspect_error.h"
#include "inspect/json_output.h"
#include "inspect/table_output.h"

namespace balvore::inspect {
namespace {

// Records with at most this many fields are shown as one table.
constexpr size_t kMaxTableFields = 8;

FileKind KindOf(const std::string& file, const ListOptions& options) {
  if (options.kind) return *options.kind;
  if (const auto kind = FileKindOfPath(file)) return *kind;
  throw InspectError(kExitUsage,
                     fmt::format("{}: the name does not tell the kind of file; "
                                 "give --type imail-cf|imail-ar|mareas|config",
                                 file));
}

Row Texts(const FieldList& fields) {
  Row row;
  for (const Field& field : fields) row.push_back(field.text);
  return row;
}

Row Names(const FieldList& fields) {
  Row row;
  for (const Field& field : fields) row.push_back(field.name);
  return row;
}

// One file as listed: its summary and its records.
struct Listed {
  Listing listing;
  RecordSource records;
};

void PrintListing(const Listed& listed, Output& output) {
  const Listing& listing = listed.listing;
  const RecordSource& records = listed.records;
  std::ostream& out = output.out;
  out << output.style.Paint(Tone::kHeading,
                            fmt::format("{} ({})", listing.file, listing.kind))
      << '\n';
  std::vector<Row> pairs;
  for (const Field& field : listing.summary) pairs.push_back({field.name, field.text});
  PrintFields(out, pairs, "  ");
  if (records.size() == 0) return;
  out << '\n';
  const FieldList first = records[0];
  if (first.size() <= kMaxTableFields) {
    std::vector<Row> rows;
    for (size_t i = 0; i < records.size(); ++i) rows.push_back(Texts(records[i]));
    PrintTable(out, output.style, Names(first), rows);
    return;
  }
  for (size_t i = 0; i < records.size(); ++i) {
    const FieldList record = records[i];
    out << output.style.Paint(
               Tone::kHeading,
               fmt::format("{} {}", record.front().name, record.front().text))
        << '\n';
    pairs.clear();
    for (size_t f = 1; f < record.size(); ++f) {
      pairs.push_back({record[f].name, record[f].text});
    }
    PrintFields(out, pairs, "  ");
  }
}

void PrintCsv(const std::vector<std::unique_ptr<Listed>>& files, Output& output) {
  bool header_done = false;
  for (const auto& listed : files) {
    for (size_t i = 0; i < listed->records.size(); ++i) {
      const FieldList record = listed->records[i];
      if (!header_done) {
        Row header = Names(record);
        header.insert(header.begin(), "File");
        PrintCsvRow(output.out, header);
        header_done = true;
      }
      Row row = Texts(record);
      row.insert(row.begin(), listed->listing.file);
      PrintCsvRow(output.out, row);
    }
  }
}

// {"files": [listing...]}, each listing as ListingJson gives it, written
// record by record.
void PrintListJson(const std::vector<std::unique_ptr<Listed>>& files, Output& output) {
  JsonWriter json(output.out);
  json.BeginObject();
  json.Key("files");
  json.BeginArray();
  for (const auto& listed : files) {
    const Listing& listing = listed->listing;
    json.BeginObject();
    json.Key("file");
    json.Value(listing.file);
    json.Key("kind");
    json.Value(listing.kind);
    for (const Field& field : listing.summary) {
      json.Key(field.name);
      json.Value(field.value);
    }
    json.Key(listing.records_name);
    json.BeginArray();
    for (size_t i = 0; i < listed->records.size(); ++i) {
      json.Value(FieldsJson(listed->records[i]));
    }
    json.End();
    json.End();
  }
  json.End();
  json.End();
}

}  // namespace

int ListCommand(const ListOptions& options, Output& output) {
  std::vector<std::unique_ptr<Listed>> files;
  for (const std::string& file : options.files) {
    const FileKind kind = KindOf(file, options);
    if (options.format == ListFormat::kCsv && !files.empty() &&
        files.front()->listing.kind != FileKindName(kind)) {
      throw InspectError(kExitUsage,
                         "--csv lists files of one kind only: " +
                             options.files.front() + " and " + file + " differ");
    }
    auto listed = std::make_unique<Listed>();
    listed->listing = DecodeFile(kind, file, options.layout, listed->records);
    listed->records.Use(listed->listing);
    files.push_back(std::move(listed));
  }
  switch (options.format) {
    case ListFormat::kJson:
      PrintListJson(files, output);
      break;
    case ListFormat::kCsv:
      PrintCsv(files, output);
      break;
    case ListFormat::kTable:
      for (size_t i = 0; i < files.size(); ++i) {
        if (i != 0) output.out << '\n';
        PrintListing(*files[i], output);
      }
      break;
  }
  return kExitClean;
}

}  // namespace balvore::inspect
