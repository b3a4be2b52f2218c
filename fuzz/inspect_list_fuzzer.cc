// Arbitrary bytes as a file that `balvore-inspect list` decodes, in each of
// its kinds, layouts and formats. The command either lists the file or
// refuses it for a reason its size gives; a listing from the file equals
// the decoding of the whole bytes in memory (the file is read a window of
// records at a time, or only its head), and every output is fit for a
// terminal or parses as what it claims to be.
//
//   byte 0: bits 0-1 the kind (imail-cf, imail-ar, mareas, config), bits 2-3
//           the format (table, JSON, CSV; 3 is a table), bits 4-5 the layout
//           given (none, standard, gamma2; 3 is none), bit 6 colour, bit 7
//           --show-secrets (else a MAREAS record's Password is masked)
//   the rest: the file
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "concord/aka_records.h"
#include "concord/concord_area.h"
#include "fuzz/inspect_support.h"
#include "imail/imail_area.h"
#include "imail/imail_cf.h"
#include "inspect/decode.h"
#include "inspect/inspect_error.h"
#include "inspect/list_command.h"
#include "inspect/listing.h"
#include "inspect/secret_output.h"

namespace balvore::fuzz {
namespace {

using inspect::FileKind;
using inspect::Json;
using Layout = ConcordConfigLayout;

// The exit code the file's size (and for CONFIG.DAT nothing else) gives.
int ExpectedExitCode(FileKind kind, std::span<const uint8_t> file,
                     std::optional<AreaLayout> layout) {
  const size_t size = file.size();
  switch (kind) {
    case FileKind::kImailCf:
      return size < ImailCfImage::kSize ? inspect::kExitBadFile : 0;
    case FileKind::kConfig:
      return size < Layout::kHeaderSize ? inspect::kExitBadFile : 0;
    case FileKind::kImailAr:
      return 0;
    case FileKind::kMareas:
      break;
  }
  if (layout || size == 0) return 0;
  const bool standard = size % 344 == 0, gamma2 = size % 340 == 0;
  if (standard && gamma2) return inspect::kExitUsage;
  return standard || gamma2 ? 0 : inspect::kExitBadFile;
}

// How many records the listing of a readable file holds.
size_t ExpectedRecords(FileKind kind, std::span<const uint8_t> file,
                       std::optional<AreaLayout> layout) {
  const size_t size = file.size();
  switch (kind) {
    case FileKind::kImailCf: {
      size_t in_use = 0;
      for (int n = 1; n <= ImailCfImage::kAddressCount; ++n) {
        in_use += Get16At(file, ImailCfImage::AddressOffset(n)) != 0;
      }
      return in_use;
    }
    case FileKind::kImailAr:
      return size / ImailAreaRecord::kSize;
    case FileKind::kConfig: {
      if (Get16At(file, Layout::kFixedBlockLength) !=
              Layout::kKnownFixedBlockLength ||
          size < Layout::kBlockOffset + Layout::kBlockSize) {
        return 0;
      }
      const size_t start =
          Layout::AkaArrayStart(file[Layout::kLeadingArrayCount]);
      const size_t whole =
          size > start ? (size - start) / ConcordAkaRecord::kSize : 0;
      return std::min<size_t>(file[Layout::kAkaCount], whole);
    }
    case FileKind::kMareas:
      break;
  }
  const AreaLayout chosen =
      layout ? *layout
             : (size != 0 && size % 344 != 0 ? AreaLayout::kGamma2
                                             : AreaLayout::kStandard);
  return size / LayoutOf(chosen).record_size;
}

// RFC 4180 rows ended by CR LF; false when the text is none.
bool CsvRows(std::string_view text,
             std::vector<std::vector<std::string>>& rows) {
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (quoted) {
      if (ch != '"') {
        cell += ch;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (ch == '"' && cell.empty()) {
      quoted = true;
    } else if (ch == ',') {
      row.push_back(std::move(cell));
      cell.clear();
    } else if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      row.push_back(std::move(cell));
      cell.clear();
      rows.push_back(std::move(row));
      row.clear();
      ++i;
    } else if (ch == '"' || ch == '\r' || ch == '\n') {
      return false;
    } else {
      cell += ch;
    }
  }
  return !quoted && cell.empty() && row.empty();
}

void RequireListing(FileKind kind, const std::string& path,
                    std::span<const uint8_t> file,
                    std::optional<AreaLayout> layout, int format, bool colour,
                    bool show_secrets, const InspectRun& run) {
  const size_t records = ExpectedRecords(kind, file, layout);
  if (format == 1) {
    const Json document = Json::parse(run.out, nullptr, false);
    Require(!document.is_discarded(), "list --json gives JSON");
    const Json& listed = document["files"][0];
    // Read from the file as it is read, or decoded from all its bytes: one
    // listing.
    // (its passwords masked unless they are asked for).
    inspect::Listing listing = inspect::Decode(kind, path, file, layout);
    if (!show_secrets) {
      for (inspect::FieldList& record : listing.records)
        inspect::MaskRecordSecrets(record);
    }
    const Json decoded = inspect::ListingJson(listing);
    Require(listed == decoded, "the file lists as its bytes decode");
    Json whole = Json::object();
    whole["schema"] = inspect::kJsonSchema;
    whole["files"] = Json::array({decoded});
    std::ostringstream printed;
    inspect::PrintJson(printed, whole);
    Require(run.out == printed.str(),
            "the listing is written as the whole document is");
    Require(listed.back().size() == records, "every whole record is listed");
    return;
  }
  if (format == 2) {
    std::vector<std::vector<std::string>> rows;
    Require(CsvRows(run.out, rows), "list --csv gives CSV");
    Require(rows.size() == (records == 0 ? 0 : records + 1),
            "a header and a row per record");
    for (const auto& row : rows) {
      Require(row.size() == rows[0].size(), "every row has every column");
      for (const std::string& cell : row) {
        Require(FitForTerminal(cell, "", false),
                "a CSV cell is fit for a terminal");
        Require(cell.empty() || std::string_view("=+-@\t\r").find(cell[0]) ==
                                    std::string_view::npos,
                "no CSV cell reads as a formula");
      }
    }
    return;
  }
  Require(FitForTerminal(run.out, "\n", colour),
          "the table is fit for a terminal");
}

}  // namespace
}  // namespace balvore::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace balvore;
  using namespace balvore::fuzz;
  if (size == 0) return 0;
  const uint8_t options = data[0];
  const std::span<const uint8_t> file(data + 1, size - 1);
  const auto kind = static_cast<inspect::FileKind>(options & 3);
  const int format = (options >> 2) & 3;
  std::optional<AreaLayout> layout;
  if (((options >> 4) & 3) == 1) layout = AreaLayout::kStandard;
  if (((options >> 4) & 3) == 2) layout = AreaLayout::kGamma2;
  const bool colour = (options & 0x40) != 0;
  const bool show_secrets = (options & 0x80) != 0;

  const std::string path = PutFile("F", file);
  inspect::ListOptions list;
  list.files = {path};
  list.kind = kind;
  list.layout = layout;
  list.show_secrets = show_secrets;
  list.format = format == 1   ? inspect::ListFormat::kJson
                : format == 2 ? inspect::ListFormat::kCsv
                              : inspect::ListFormat::kTable;
  const InspectRun run = RunCommand(
      [&list](inspect::Output& output) {
        return inspect::ListCommand(list, output);
      },
      colour);
  Require(run.exit_code == ExpectedExitCode(kind, file, layout),
          "list ends as the file's size says");
  if (run.exit_code != 0) {
    RequireOneMessage(run);
    return 0;
  }
  Require(run.err.empty(), "a listing says nothing on standard error");
  RequireListing(kind, path, file, layout, format, colour, show_secrets, run);
  return 0;
}
