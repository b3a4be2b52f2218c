#include "inspect/list_command.h"

#include <fmt/core.h>

#include "inspect/inspect_error.h"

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

void PrintListing(const Listing& listing, Output& output) {
  std::ostream& out = output.out;
  out << output.style.Paint(Tone::kHeading,
                            fmt::format("{} ({})", listing.file, listing.kind))
      << '\n';
  std::vector<Row> pairs;
  for (const Field& field : listing.summary) pairs.push_back({field.name, field.text});
  PrintFields(out, pairs, "  ");
  if (listing.records.empty()) return;
  out << '\n';
  if (listing.records.front().size() <= kMaxTableFields) {
    std::vector<Row> rows;
    for (const FieldList& record : listing.records) rows.push_back(Texts(record));
    PrintTable(out, output.style, Names(listing.records.front()), rows);
    return;
  }
  for (const FieldList& record : listing.records) {
    out << output.style.Paint(
               Tone::kHeading,
               fmt::format("{} {}", record.front().name, record.front().text))
        << '\n';
    pairs.clear();
    for (size_t i = 1; i < record.size(); ++i) {
      pairs.push_back({record[i].name, record[i].text});
    }
    PrintFields(out, pairs, "  ");
  }
}

void PrintCsv(const std::vector<Listing>& listings, Output& output) {
  bool header_done = false;
  for (const Listing& listing : listings) {
    for (const FieldList& record : listing.records) {
      if (!header_done) {
        Row header = Names(record);
        header.insert(header.begin(), "File");
        PrintCsvRow(output.out, header);
        header_done = true;
      }
      Row row = Texts(record);
      row.insert(row.begin(), listing.file);
      PrintCsvRow(output.out, row);
    }
  }
}

}  // namespace

int ListCommand(const ListOptions& options, Output& output) {
  std::vector<Listing> listings;
  for (const std::string& file : options.files) {
    const FileKind kind = KindOf(file, options);
    if (options.format == ListFormat::kCsv && !listings.empty() &&
        listings.front().kind != FileKindName(kind)) {
      throw InspectError(kExitUsage,
                         "--csv lists files of one kind only: " +
                             options.files.front() + " and " + file + " differ");
    }
    listings.push_back(Decode(kind, file, ReadWholeFile(file), options.layout));
  }
  switch (options.format) {
    case ListFormat::kJson: {
      Json files = Json::array();
      for (const Listing& listing : listings) files.push_back(ListingJson(listing));
      PrintJson(output.out, Json{{"files", std::move(files)}});
      break;
    }
    case ListFormat::kCsv:
      PrintCsv(listings, output);
      break;
    case ListFormat::kTable:
      for (size_t i = 0; i < listings.size(); ++i) {
        if (i != 0) output.out << '\n';
        PrintListing(listings[i], output);
      }
      break;
  }
  return kExitClean;
}

}  // namespace balvore::inspect
