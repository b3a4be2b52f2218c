#include "inspect/verify_command.h"

#include <istream>
#include <optional>
#include <vector>

#include <fmt/core.h>

#include "inspect/decode.h"
#include "inspect/input_file.h"
#include "inspect/inspect_error.h"
#include "inspect/json_output.h"
#include "inspect/listing.h"
#include "inspect/plan.h"
#include "inspect/run_output.h"
#include "inspect/sha256.h"
#include "platform/host_file_system.h"

namespace balvore::inspect {
namespace {

using Bytes = std::vector<uint8_t>;

// A plan that cannot be used is no file of the kind given: exit code 3.
[[noreturn]] void NotAPlan(const std::string& file, std::string_view why) {
  throw InspectError(
      kExitBadFile,
      fmt::format("{} is no plan of balvore-inspect preview --json: {}", file,
                  why));
}

Json ReadPlan(const std::string& file) {
  InputFile input(file);
  InputFileBuffer buffer(input);
  std::istream in(&buffer);
  Json document = Json::parse(in, nullptr, false);
  if (document.is_discarded()) NotAPlan(file, "it is not one JSON document");
  // A plan of another shape of document would be misread.
  if (document.is_object() && document.contains("schema") &&
      document["schema"] != kJsonSchema) {
    NotAPlan(file,
             fmt::format("it is of schema {}, and this balvore-inspect reads "
                         "schema {}",
                         document["schema"].dump(), kJsonSchema));
  }
  if (!document.is_object() || !document.contains("plan") ||
      !document["plan"].is_object()) {
    NotAPlan(file, "it has no member \"plan\"");
  }
  return std::move(document["plan"]);
}

// A member the plan must hold, of the JSON type asked for.
const Json& Member(const Json& object, const char* key, Json::value_t type,
                   const std::string& file) {
  const auto found = object.find(key);
  const bool number = type == Json::value_t::number_unsigned;
  if (found == object.end() ||
      (number ? !found->is_number_unsigned() : found->type() != type)) {
    NotAPlan(file, fmt::format("\"{}\" is missing or not of its kind", key));
  }
  return *found;
}

std::string Text(const Json& object, const char* key, const std::string& file) {
  return Member(object, key, Json::value_t::string, file).get<std::string>();
}

// The DOS name the plan gives in UTF-8.
std::string DosName(const Json& object, const std::string& file) {
  const std::optional<std::string> name = Cp437Name(Text(object, "name", file));
  if (!name)
    NotAPlan(file, "a name holds a character that is no code page 437");
  return *name;
}

// The digest the plan gives; nothing for a file that was not there.
std::optional<FileDigest> PlannedDigest(const Json& item,
                                        const std::string& file) {
  if (item.value("sha256", Json()).is_null()) return std::nullopt;
  return FileDigest{Member(item, "size", Json::value_t::number_unsigned, file)
                        .get<uint64_t>(),
                    Text(item, "sha256", file)};
}

std::string DigestText(const std::optional<FileDigest>& digest) {
  if (!digest) return "no file";
  return fmt::format("{} bytes, SHA-256 {}", digest->size, digest->sha256);
}

// What verify found: a line for each thing that agrees, one for each
// difference.
struct Findings {
  std::vector<std::string> agreed;
  std::vector<std::string> differences;
  void Agrees(std::string line) { agreed.push_back(std::move(line)); }
  void Differs(std::string line) { differences.push_back(std::move(line)); }
};

// The whole file `name` as it stands; nothing when it is missing. A file
// that is there but cannot be read is an InspectError (exit code 3).
std::optional<Bytes> ReadNow(FileSystem& fs, const std::string& name) {
  EntryKind kind = EntryKind::kMissing;
  if (fs.Probe(name, kind) || kind == EntryKind::kMissing) return std::nullopt;
  Bytes bytes;
  ReadPieces(fs, name, 64 * 1024, [&bytes](std::span<const uint8_t> piece) {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
  });
  return bytes;
}

FileDigest DigestOfBytes(const Bytes& bytes) {
  return {bytes.size(), Sha256Hex(bytes)};
}

// The inputs the run only reads must stand as the plan found them.
void CheckInputs(const Json& inputs, FileSystem& host, const std::string& file,
                 Findings& findings) {
  for (const Json& input : inputs) {
    const std::string role = Text(input, "role", file);
    if (role == kRoleMareasDat || role == kRoleConfigDat) continue;
    const std::string name = DosName(input, file);
    const std::optional<FileDigest> planned = PlannedDigest(input, file);
    const std::optional<FileDigest> now =
        DigestOf(host, name, role == kRoleSettings);
    if (now == planned) {
      findings.Agrees(fmt::format("{}: as when the plan was made", Utf8(name)));
    } else {
      findings.Differs(fmt::format(
          "{} is not the file the plan was made on (planned {}; now {}): the plan "
          "was made on other input files, or the file changed after the run",
          Utf8(name), DigestText(planned), DigestText(now)));
    }
  }
}

const Json* InputOfRole(const Json& inputs, const std::string& role,
                        const std::string& file) {
  for (const Json& input : inputs) {
    if (Text(input, "role", file) == role) return &input;
  }
  return nullptr;
}

// The .ORG and .BAK the run was to keep the old file as must hold the file
// the plan was made on: else the run started from another one.
void CheckKeptAs(const Json& output, const std::optional<FileDigest>& old,
                 FileSystem& host, const std::string& file,
                 Findings& findings) {
  const Json& kept_as = Member(output, "kept_as", Json::value_t::array, file);
  for (const Json& entry : kept_as) {
    if (!entry.is_string()) NotAPlan(file, "\"kept_as\" holds no name");
    const std::optional<std::string> name = Cp437Name(entry.get<std::string>());
    if (!name)
      NotAPlan(file, "a name holds a character that is no code page 437");
    const std::optional<FileDigest> now = DigestOf(host, *name);
    if (now && now == old) {
      findings.Agrees(fmt::format(
          "{}: the file the plan was made on, kept by the run", Utf8(*name)));
    } else {
      findings.Differs(fmt::format(
          "{} does not hold the file the plan was made on (planned {}; found {}): "
          "the run started from another file than the plan, or a later run "
          "replaced it",
          Utf8(*name), DigestText(old), DigestText(now)));
    }
  }
}

// How a record of the plan is named in a difference.
std::string RecordLabel(const Json& record, const std::string& data) {
  const int number = record.value("record", 0);
  const std::string name = Printable(record.value("name", std::string()));
  const std::string from = record.value("from", std::string());
  if (from == kFromKept) {
    return fmt::format(
        "{} record {} (carried over from record {} of the old file, "
        "\"{}\")",
        Utf8(data), number, record.value("old_record", 0), name);
  }
  if (from == kFromArea) {
    return fmt::format("{} record {} (IMAIL area {}, \"{}\")", Utf8(data),
                       number, record.value("area", 0), name);
  }
  return fmt::format("{} record {}", Utf8(data), number);
}

std::string ValueText(const Field& field) {
  return field.value.is_string() ? "\"" + field.text + "\"" : field.text;
}

// The fields of two records that differ, as "Field planned X, found Y";
// where no field shows it, the first byte that differs.
std::vector<std::string> FieldDifferences(
    const FieldList& planned, const FieldList& found,
    std::span<const uint8_t> planned_bytes,
    std::span<const uint8_t> found_bytes) {
  std::vector<std::string> lines;
  for (const Field& field : planned) {
    const Field* other = FindField(found, field.name);
    if (other == nullptr || other->value == field.value) continue;
    lines.push_back(fmt::format("{} planned {}, found {}", field.name,
                                Printable(ValueText(field)),
                                Printable(ValueText(*other))));
  }
  if (lines.empty()) {
    size_t at = 0;
    while (at < planned_bytes.size() && at < found_bytes.size() &&
           planned_bytes[at] == found_bytes[at]) {
      ++at;
    }
    lines.push_back(
        fmt::format("bytes differ from offset {} (in no field shown)", at));
  }
  return lines;
}

void CompareRecords(const Json& output, const std::string& data,
                    const Bytes& found, const std::string& file,
                    Findings& findings) {
  const size_t size =
      Member(output, "record_size", Json::value_t::number_unsigned, file)
          .get<size_t>();
  if (size == 0) NotAPlan(file, "\"record_size\" is 0");
  const Json& records = Member(output, "records", Json::value_t::array, file);
  const size_t whole = found.size() / size;
  size_t kept = 0, written = 0, differing = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const Json& record = records[i];
    Bytes planned;
    if (!FromHex(Text(record, "bytes", file), planned) ||
        planned.size() != size) {
      NotAPlan(file,
               fmt::format("record {} is no {}-byte record", i + 1, size));
    }
    const std::string label = RecordLabel(record, data);
    if (i >= whole) {
      findings.Differs(label + ": planned, not in the file");
      ++differing;
      continue;
    }
    const std::span<const uint8_t> bytes(found.data() + i * size, size);
    if (!std::equal(bytes.begin(), bytes.end(), planned.begin())) {
      ++differing;
      for (const std::string& line :
           FieldDifferences(MareasRecordFields(planned, i + 1),
                            MareasRecordFields(bytes, i + 1), planned, bytes)) {
        findings.Differs(label + ": " + line);
      }
      continue;
    }
    ++(record.value("from", std::string()) == kFromKept ? kept : written);
  }
  for (size_t i = records.size(); i < whole; ++i) {
    const FieldList fields =
        MareasRecordFields(std::span(found.data() + i * size, size), i + 1);
    const Field* name = FindField(fields, "Name");
    findings.Differs(fmt::format(
        "{} record {} (\"{}\"): in the file, not planned", Utf8(data), i + 1,
        name ? Printable(name->text) : std::string()));
  }
  if (found.size() % size != 0) {
    findings.Differs(
        fmt::format("{} ends with {} bytes that are no whole {}-byte record",
                    Utf8(data), found.size() % size, size));
  }
  if (differing == 0 && whole == records.size() && found.size() % size == 0) {
    findings.Agrees(
        fmt::format("{}: {} records as planned, {} carried over and {} "
                    "written, byte for byte",
                    Utf8(data), records.size(), kept, written));
  }
}

// CONFIG.DAT: its header fields and address records named where they
// differ, else the first byte that does.
void CompareConfig(const Json& output, const std::string& data,
                   const Bytes& found, const std::string& file,
                   Findings& findings) {
  Bytes planned;
  if (!FromHex(Text(output, "bytes", file), planned))
    NotAPlan(file, "\"bytes\" is no hexadecimal");
  if (planned == found) {
    findings.Agrees(fmt::format("{}: as planned, byte for byte", Utf8(data)));
    return;
  }
  std::vector<std::string> lines;
  try {
    const Listing before = DecodeConfig(data, planned);
    const Listing after = DecodeConfig(data, found);
    for (const std::string& line :
         FieldDifferences(before.summary, after.summary, {}, {})) {
      if (!line.starts_with("bytes")) lines.push_back(line);
    }
    for (size_t i = 0;
         i < std::max(before.records.size(), after.records.size()); ++i) {
      if (i >= after.records.size()) {
        lines.push_back(
            fmt::format("address {}: planned, not in the file", i + 1));
      } else if (i >= before.records.size()) {
        lines.push_back(
            fmt::format("address {}: in the file, not planned", i + 1));
      } else {
        for (const std::string& line :
             FieldDifferences(before.records[i], after.records[i], {}, {})) {
          if (!line.starts_with("bytes")) {
            lines.push_back(fmt::format("address {}: {}", i + 1, line));
          }
        }
      }
    }
  } catch (const InspectError&) {
    // A file the decoder refuses is told by its bytes.
  }
  if (lines.empty()) {
    size_t at = 0;
    while (at < planned.size() && at < found.size() && planned[at] == found[at])
      ++at;
    lines.push_back(
        fmt::format("{} bytes planned, {} found; they differ from offset {}",
                    planned.size(), found.size(), at));
  }
  for (const std::string& line : lines)
    findings.Differs(Utf8(data) + ": " + line);
}

// One output of the plan against the file as it stands now.
void CheckOutput(const Json& output, const Json& inputs, FileSystem& host,
                 const std::string& file, Findings& findings) {
  const std::string role = Text(output, "role", file);
  const std::string data = DosName(output, file);
  const std::optional<FileDigest> planned = PlannedDigest(output, file);
  const Json* input = InputOfRole(inputs, role, file);
  const std::optional<FileDigest> old =
      input ? PlannedDigest(*input, file) : std::nullopt;
  const std::optional<Bytes> found = ReadNow(host, data);
  if (!found) {
    findings.Differs(fmt::format("{} is missing", Utf8(data)));
    return;
  }
  const FileDigest now = DigestOfBytes(*found);
  if (old && now == *old && planned != old) {
    findings.Differs(fmt::format(
        "{} is still the file the plan was made on: no run has replaced it since "
        "(run balvore, then verify)",
        Utf8(data)));
    return;
  }
  CheckKeptAs(output, old, host, file, findings);
  if (role == kRoleConfigDat) {
    CompareConfig(output, data, *found, file, findings);
  } else {
    CompareRecords(output, data, *found, file, findings);
  }
}

void Print(const Findings& findings, Output& output) {
  for (const std::string& line : findings.agreed) {
    output.out << "  " << Printable(line) << '\n';
  }
  if (!findings.differences.empty()) {
    output.out << '\n'
               << output.style.Paint(Tone::kHeading, "Differences") << '\n';
    for (const std::string& line : findings.differences) {
      output.out << "  " << Printable(line) << '\n';
    }
  }
  output.out << '\n';
  if (findings.differences.empty()) {
    output.out << output.style.Paint(
                      Tone::kGood, "All agree: the run did what the plan said.")
               << '\n';
  } else {
    output.out << output.style.Paint(
                      Tone::kBad,
                      fmt::format("{} difference{} from the plan.",
                                  findings.differences.size(),
                                  findings.differences.size() == 1 ? "" : "s"))
               << '\n';
  }
}

}  // namespace

int VerifyCommand(const VerifyOptions& options, Output& output) {
  const std::string& file = options.plan;
  const Json plan = ReadPlan(file);
  const Json& inputs = Member(plan, "inputs", Json::value_t::array, file);
  const Json& outputs = Member(plan, "outputs", Json::value_t::array, file);
  const Json& exit_code =
      plan.contains("exit_code") ? plan["exit_code"] : Json();
  if (!exit_code.is_number_integer())
    NotAPlan(file, "\"exit_code\" is missing");
  Findings findings;
  if (exit_code.get<int>() != 0) {
    findings.Differs(fmt::format(
        "the plan is of a run that would end with exit code {}, which leaves "
        "CONFIG.DAT and MAREAS.DAT for CONCORD as they were: there is nothing to "
        "verify (make the plan again once the preview shows exit code 0)",
        exit_code.get<int>()));
    Print(findings, output);
    return kExitFindings;
  }
  HostFileSystem host;
  CheckInputs(inputs, host, file, findings);
  for (const Json& planned : outputs) {
    if (!planned.is_object()) NotAPlan(file, "an output is no object");
    CheckOutput(planned, inputs, host, file, findings);
  }
  Print(findings, output);
  return findings.differences.empty() ? kExitClean : kExitFindings;
}

}  // namespace balvore::inspect
