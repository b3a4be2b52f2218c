/*
 * Lists the contents of one or more files as tables, CSV or JSON. ListCommand has Decoded settle
 * the kind of each file and decode it before anything is printed, then hands the files to the
 * printer for the chosen format. Tables build a field list for each record, while CSV and JSON
 * have the record source send the fields straight to a sink that writes them. On both ways a
 * record's password is masked unless the options ask for it to be shown.
 */
#include "inspect/list_command.h"

#include <charconv>
#include <memory>

#include <fmt/core.h>

#include "inspect/csv_output.h"
#include "inspect/inspect_error.h"
#include "inspect/json_output.h"
#include "inspect/secret_output.h"
#include "inspect/table_output.h"
#include "inspect/value_names.h"

namespace balvore::inspect {
namespace {

// Records with at most this many fields are shown as one table.
constexpr size_t kMaxTableFields = 8;

// A kind given in the options wins over the file's name, and a name that tells nothing is a usage
// error that lists the kinds to choose from, joined by "|".
FileKind KindOf(const std::string& file, const ListOptions& options) {
  if (options.kind) return *options.kind;
  if (const auto kind = FileKindOfPath(file)) return *kind;
  std::string kinds;
  for (const std::string& name : NamesIn(kFileKindNames)) {
    kinds += (kinds.empty() ? "" : "|") + name;
  }
  throw InspectError(kExitUsage,
                     fmt::format("{}: the name does not tell the kind "
                                 "of file; give --type {}",
                                 file, kinds));
}

// Texts and Names walk the fields in the same order, so a record's cells fall under the right
// headings as long as its fields are those of the first record.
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

// Every field but the first as "name  value" pairs, indented.
void PrintNamedFields(const FieldList& fields, size_t first, Output& output) {
  // `first` is the index to start from: a summary is printed from 0, a record from 1, because its
  // first field already stands in the heading.
  std::vector<Row> pairs;
  for (size_t f = first; f < fields.size(); ++f) {
    pairs.push_back({fields[f].name, fields[f].text});
  }
  PrintFields(output.out, output.style, pairs, "  ");
}

void PrintHeading(Output& output, const std::string& heading) {
  output.out << output.style.PaintLine(Tone::kHeading, heading) << '\n';
}

// Record `index` sent to `sink`, its password masked unless `show`.
void SendShown(const RecordSource& records, size_t index, FieldSink& sink,
               bool show) {
  // The masking sink stands between the records and `sink` for this one record only, so `sink`
  // needs no knowledge of secrets.
  if (show) return records.Send(index, sink);
  SecretMaskingSink masked(sink);
  records.Send(index, masked);
}

// Record `index` decoded, its password masked unless `show`.
FieldList Shown(const RecordSource& records, size_t index, bool show) {
  // The record is a local list, so masking changes only what is about to be printed.
  FieldList record = records[index];
  if (!show) MaskRecordSecrets(record);
  return record;
}

// One file as listed: its summary and its records.
struct Listed {
  Listing listing;
  RecordSource records;
};

// Records of few fields as one table, the others one block of fields each
// under a heading of their first field.
void PrintRecords(const RecordSource& records, bool show, Output& output) {
  // There must be at least one record; PrintListing returns before this call when there is none.
  // This one is read unmasked, but only its field count and names are used.
  const FieldList first = records[0];
  // The first record decides for the whole file: with 8 fields it becomes a table, with 9 blocks
  // of fields.
  if (first.size() <= kMaxTableFields) {
    std::vector<Row> rows;
    for (size_t i = 0; i < records.size(); ++i)
      rows.push_back(Texts(Shown(records, i, show)));
    PrintTable(output.out, output.style, Names(first), rows);
    return;
  }
  for (size_t i = 0; i < records.size(); ++i) {
    const FieldList record = Shown(records, i, show);
    PrintHeading(output, record.front().name + " " + record.front().text);
    PrintNamedFields(record, 1, output);
  }
}

// A file without records ends after its summary, with no blank line and no empty table.
void PrintListing(const Listed& listed, bool show, Output& output) {
  PrintHeading(
      output, fmt::format("{} ({})", listed.listing.file, listed.listing.kind));
  PrintNamedFields(listed.listing.summary, 0, output);
  if (listed.records.size() == 0) return;
  output.out << '\n';
  PrintRecords(listed.records, show, output);
}

using ListedFiles = std::vector<std::unique_ptr<Listed>>;

void PrintTables(const ListedFiles& files, bool show, Output& output) {
  for (size_t i = 0; i < files.size(); ++i) {
    if (i != 0) output.out << '\n';
    PrintListing(*files[i], show, output);
  }
}

// The cells of a record's CSV row: each field's text, a field of parts as
// one cell.
class CsvCells : public FieldSink {
 public:
  explicit CsvCells(CsvWriter& csv) : csv_(csv) {}
  void Number(std::string_view, int64_t value) override {
    // A number inside a field of parts is dropped, since EndParts delivers the text for the whole
    // field.
    if (parts_ != 0) return;
    // The longest int64_t, the lowest negative one, takes 20 characters with its sign, so the
    // conversion always fits. No terminator is written, hence the length from `end`.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    csv_.Cell(std::string_view(digits, static_cast<size_t>(end - digits)));
  }
  void Number(std::string_view, int64_t, std::string_view text) override {
    Cell(text);
  }
  void Text(std::string_view, std::string_view utf8) override { Cell(utf8); }
  void Flag(std::string_view, bool on) override { Cell(on ? "yes" : "no"); }
  void Word(std::string_view, int64_t, std::string_view word) override {
    Cell(word);
  }
  void Words(std::string_view, int64_t,
             std::span<const std::string> words) override {
    // The words go into one cell, separated by a blank. An empty list still writes an empty cell,
    // which keeps the later columns in place.
    joined_.clear();
    for (const std::string& word : words) {
      if (!joined_.empty()) joined_ += ' ';
      joined_ += word;
    }
    Cell(joined_);
  }
  // Counted rather than flagged, so nested parts work too. A field of three parts raises the count
  // to 1, its three parts write nothing, and EndParts lowers it to 0 before it writes the one
  // cell.
  void BeginParts(std::string_view) override { ++parts_; }
  void EndParts(std::string_view text) override {
    --parts_;
    Cell(text);
  }

 private:
  void Cell(std::string_view text) {
    if (parts_ == 0) csv_.Cell(text);
  }
  CsvWriter& csv_;
  int parts_ = 0;
  std::string joined_;
};

// The header cells: each field's name.
class CsvNames : public FieldSink {
 public:
  explicit CsvNames(CsvWriter& csv) : csv_(csv) {}
  void Number(std::string_view name, int64_t) override { Cell(name); }
  void Number(std::string_view name, int64_t, std::string_view) override {
    Cell(name);
  }
  void Text(std::string_view name, std::string_view) override { Cell(name); }
  void Flag(std::string_view name, bool) override { Cell(name); }
  void Word(std::string_view name, int64_t, std::string_view) override {
    Cell(name);
  }
  void Words(std::string_view name, int64_t,
             std::span<const std::string>) override {
    Cell(name);
  }
  // The name must be written before the count goes up, or Cell would drop it. CsvCells writes in
  // EndParts instead, where the text arrives; either way a field of parts takes one column.
  void BeginParts(std::string_view name) override {
    Cell(name);
    ++parts_;
  }
  void EndParts(std::string_view) override { --parts_; }

 private:
  void Cell(std::string_view name) {
    if (parts_ == 0) csv_.Cell(name);
  }
  CsvWriter& csv_;
  int parts_ = 0;
};

// One header row, from the first record's field names, then a row for each
// record, the file's name first, written as the records are read.
void PrintCsv(const ListedFiles& files, bool show, Output& output) {
  CsvWriter csv(output.out);
  // Kept across the files, so the header appears once, at the first record found in any of them.
  // When no file has records, not even the header is written.
  bool header_done = false;
  for (const auto& listed : files) {
    for (size_t i = 0; i < listed->records.size(); ++i) {
      if (!header_done) {
        csv.Cell("File");
        CsvNames names(csv);
        // Sent without masking, because CsvNames uses the names alone and passes no value on.
        listed->records.Send(i, names);
        csv.EndRow();
        header_done = true;
      }
      csv.Cell(listed->listing.file);
      CsvCells cells(csv);
      SendShown(listed->records, i, cells, show);
      csv.EndRow();
    }
  }
}

// One listing as ListingJson gives it, written field by field.
void WriteListingJson(const Listed& listed, bool show, JsonWriter& json) {
  const Listing& listing = listed.listing;
  json.BeginObject();
  json.Member("file", listing.file);
  json.Member("kind", listing.kind);
  for (const Field& field : listing.summary) {
    const std::string key = JsonKey(field.name);
    json.Member(key, field.value);
    // A summary field that also has a number gets a second member right after the first, under the
    // key ValueKey derives from its own.
    if (field.number) json.Member(ValueKey(key), *field.number);
  }
  json.Key(listing.records_name);
  json.BeginArray();
  // One sink serves all records; the braces around each record are written here, not by the sink.
  // Without records the array stays empty but is still present.
  JsonFieldSink fields(json);
  for (size_t i = 0; i < listed.records.size(); ++i) {
    json.BeginObject();
    SendShown(listed.records, i, fields, show);
    json.End();
  }
  json.End();
  json.End();
}

// {"schema": N, "files": [listing...]}.
void PrintListJson(const ListedFiles& files, bool show, Output& output) {
  // The two calls of End at the bottom must match the object and the array opened here; the last
  // one ends the document.
  JsonWriter json(output.out);
  json.BeginObject();
  json.Member("schema", kJsonSchema);
  json.Key("files");
  json.BeginArray();
  for (const auto& listed : files) WriteListingJson(*listed, show, json);
  json.End();
  json.End();
}

// Every file decoded, its records left to be read as they are shown; for
// CSV, all of one kind.
ListedFiles Decoded(const ListOptions& options) {
  ListedFiles files;
  for (const std::string& file : options.files) {
    const FileKind kind = KindOf(file, options);
    // Comparing with the first file is enough, since each earlier one has passed the same test. It
    // comes before decoding, so a file of another kind is refused unread.
    if (options.format == ListFormat::kCsv && !files.empty() &&
        files.front()->listing.kind != FileKindName(kind)) {
      throw InspectError(kExitUsage, "--csv lists files of one kind only: " +
                                         options.files.front() + " and " +
                                         file + " differ");
    }
    // On the heap, the listing keeps its address when the vector grows or is returned, so what Use
    // was given stays where it is.
    auto listed = std::make_unique<Listed>();
    listed->listing = DecodeFile(kind, file, options.layout, listed->records);
    // Use has to follow the assignment above, so that it is given the finished listing.
    listed->records.Use(listed->listing);
    files.push_back(std::move(listed));
  }
  return files;
}

}  // namespace

// The decoded files must live until the printer is done, because their records are read while they
// are printed. An InspectError is not caught here but passes on to the caller.
int ListCommand(const ListOptions& options, Output& output) {
  const ListedFiles files = Decoded(options);
  switch (options.format) {
    case ListFormat::kJson:
      PrintListJson(files, options.show_secrets, output);
      break;
    case ListFormat::kCsv:
      PrintCsv(files, options.show_secrets, output);
      break;
    case ListFormat::kTable:
      PrintTables(files, options.show_secrets, output);
      break;
  }
  return kExitClean;
}

}  // namespace balvore::inspect
