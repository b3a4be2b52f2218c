#include "inspect/verify_command.h"

#include <algorithm>
#include <array>
#include <istream>
#include <map>
#include <optional>
#include <vector>

#include <fmt/core.h>

#include "inspect/decode.h"
#include "inspect/input_file.h"
#include "inspect/inspect_error.h"
#include "inspect/json_output.h"
#include "inspect/listing.h"
#include "inspect/plan.h"
#include "inspect/plan_reader.h"
#include "inspect/run_output.h"
#include "inspect/sha256.h"
#include "platform/host_file_system.h"

namespace balvore::inspect {
namespace {

using Bytes = std::vector<uint8_t>;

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

// The text itself, for one that is only looked at.
const std::string& TextOf(const Json& object, const char* key,
                          const std::string& file) {
  return Member(object, key, Json::value_t::string, file)
      .get_ref<const std::string&>();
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
  const auto sha256 = item.find("sha256");
  if (sha256 == item.end() || sha256->is_null()) return std::nullopt;
  return FileDigest{Member(item, "size", Json::value_t::number_unsigned, file)
                        .get<uint64_t>(),
                    Text(item, "sha256", file)};
}

std::string DigestText(const std::optional<FileDigest>& digest) {
  if (!digest) return "no file";
  return fmt::format("{} bytes, SHA-256 {}", digest->size, digest->sha256);
}

// What verify found: a line for each thing that agrees, then one for each
// difference. The differences are kept until no line that agrees can
// follow; from then on they go out as they are found, so that a file that
// differs in every record is told in little memory.
class Findings {
 public:
  explicit Findings(Output& output) : output_(output) {}

  void Agrees(std::string line) { agreed_.push_back(std::move(line)); }
  void Differs(std::string line) {
    ++differences_;
    if (streaming_) return PrintDifference(line);
    held_.push_back(std::move(line));
  }
  // No line that agrees follows.
  void Stream() {
    if (streaming_) return;
    streaming_ = true;
    PrintAgreed();
    for (const std::string& line : held_) PrintDifference(line);
    held_.clear();
  }
  bool empty() const { return differences_ == 0; }
  size_t differences() const { return differences_; }

  // What is left, and the last line; the exit code.
  int Print() {
    Stream();
    output_.out << '\n';
    if (differences_ == 0) {
      output_.out << output_.style.Paint(
                         Tone::kGood,
                         "All agree: the run did what the plan said.")
                  << '\n';
      return kExitClean;
    }
    output_.out << output_.style.Paint(
                       Tone::kBad,
                       fmt::format("{} difference{} from the plan.",
                                   differences_, differences_ == 1 ? "" : "s"))
                << '\n';
    return kExitFindings;
  }

 private:
  void PrintAgreed() {
    for (const std::string& line : agreed_)
      output_.out << "  " << Printable(line) << '\n';
  }
  void PrintDifference(const std::string& line) {
    if (!heading_) {
      output_.out << '\n'
                  << output_.style.Paint(Tone::kHeading, "Differences") << '\n';
      heading_ = true;
    }
    output_.out << "  " << Printable(line) << '\n';
  }

  Output& output_;
  std::vector<std::string> agreed_, held_;
  size_t differences_ = 0;
  bool streaming_ = false, heading_ = false;
};

[[noreturn]] void CannotRead(const std::string& name, DosError error) {
  throw InspectError(kExitBadFile, fmt::format("cannot read {}: {}", Utf8(name),
                                               DosErrorText(error)));
}

// The whole file `name` as it stands. A file that is there but cannot be
// read is an InspectError (exit code 3).
Bytes ReadWhole(FileSystem& fs, const std::string& name) {
  Bytes bytes;
  ReadPieces(fs, name, 64 * 1024, [&bytes](std::span<const uint8_t> piece) {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
  });
  return bytes;
}

bool Exists(FileSystem& fs, const std::string& name) {
  EntryKind kind = EntryKind::kMissing;
  return !fs.Probe(name, kind) && kind != EntryKind::kMissing;
}

// A file's size; an InspectError when it cannot be opened.
uint64_t SizeOf(FileSystem& fs, const std::string& name) {
  FileHandle file;
  if (const DosError error = fs.OpenForReading(name, file))
    CannotRead(name, error);
  uint32_t size = 0;
  const DosError error = fs.Size(file, size);
  IgnoreDosError(fs.Close(file));  // only read from: nothing to lose
  if (error) CannotRead(name, error);
  return size;
}

// Whether `name` holds the file of `digest`: read only when the sizes
// agree.
bool Holds(FileSystem& fs, const std::string& name, uint64_t size,
           const FileDigest& digest) {
  return size == digest.size && DigestOf(fs, name) == digest;
}

// A MAREAS file read a record at a time.
class RecordFile {
 public:
  RecordFile(FileSystem& fs, std::string name, size_t record_size)
      : fs_(fs),
        name_(std::move(name)),
        record_(record_size),
        buffer_(64 * 1024) {
    if (const DosError error = fs_.OpenForReading(name_, file_))
      CannotRead(name_, error);
  }
  ~RecordFile() { IgnoreDosError(fs_.Close(file_)); }  // only read from
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // The next whole record; nothing at the end of the file, where `left()`
  // bytes remain that make no record.
  std::optional<std::span<const uint8_t>> Next() {
    if (peeked_) {
      peeked_ = false;
      return next_;
    }
    return Read();
  }
  // The record Next returns next, left for it.
  std::optional<std::span<const uint8_t>> Peek() {
    if (!peeked_) next_ = Read(), peeked_ = true;
    return next_;
  }
  size_t left() const { return left_; }

 private:
  std::optional<std::span<const uint8_t>> Read() {
    size_t filled = 0;
    while (filled < record_.size()) {
      if (at_ == end_ && !Refill()) break;
      const size_t take = std::min(record_.size() - filled, end_ - at_);
      std::copy_n(buffer_.begin() + at_, take, record_.begin() + filled);
      at_ += take, filled += take;
    }
    if (filled < record_.size()) {
      left_ = filled;
      return std::nullopt;
    }
    return std::span<const uint8_t>(record_);
  }
  bool Refill() {
    if (ended_) return false;
    size_t moved = 0;
    if (const DosError error = fs_.ReadSome(file_, buffer_, moved))
      CannotRead(name_, error);
    ended_ = moved < buffer_.size();
    at_ = 0, end_ = moved;
    return moved > 0;
  }

  FileSystem& fs_;
  const std::string name_;
  FileHandle file_;
  Bytes record_, buffer_;
  size_t at_ = 0, end_ = 0, left_ = 0;
  bool ended_ = false;
  bool peeked_ = false;
  std::optional<std::span<const uint8_t>> next_;  // when peeked_
};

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

// A record of the plan's MAREAS.DAT: where it comes from, and its bytes.
struct PlannedRecord {
  int64_t record = 0;
  std::string from;
  int64_t old_record = 0;  // from kept
  int64_t area = 0;        // from area
  std::string name;
  std::string_view bytes;  // hexadecimal, in the item read
};

// An item of "records", its members checked for their kind; nothing but
// "bytes" must be there. `place` counts from 0.
PlannedRecord RecordOf(const Json& item, size_t place,
                       const std::string& file) {
  if (!item.is_object())
    NotAPlan(file, fmt::format("record {} is no object", place + 1));
  PlannedRecord record;
  record.bytes = TextOf(item, "bytes", file);
  const auto number = [&](const char* key, int64_t& value) {
    const auto found = item.find(key);
    if (found == item.end()) return;
    if (!found->is_number_integer()) {
      NotAPlan(file, fmt::format("\"{}\" of record {} is no whole number", key,
                                 place + 1));
    }
    value = found->get<int64_t>();
  };
  const auto text = [&](const char* key, std::string& value) {
    const auto found = item.find(key);
    if (found == item.end()) return;
    if (!found->is_string()) {
      NotAPlan(file,
               fmt::format("\"{}\" of record {} is no text", key, place + 1));
    }
    value = found->get<std::string>();
  };
  number("record", record.record);
  number("old_record", record.old_record);
  number("area", record.area);
  text("from", record.from);
  text("name", record.name);
  return record;
}

// What the first reading of the plan found in an output's records, for
// the checks that need the output's "record_size".
struct RecordsSeen {
  size_t count = 0;
  // The first record whose members are not of their kind, and why.
  std::optional<std::pair<size_t, std::string>> problem;
  // The first record of each length of "bytes" (an odd one, or one that
  // holds no hexadecimal digits, as kNoHex).
  std::map<size_t, size_t> first_of_length;
  static constexpr size_t kNoHex = static_cast<size_t>(-1);
};

// Each byte's two digits, as preview writes them.
constexpr std::array<std::array<char, 2>, 256> kHexPairs = [] {
  constexpr char kDigits[] = "0123456789abcdef";
  std::array<std::array<char, 2>, 256> pairs{};
  for (size_t byte = 0; byte < pairs.size(); ++byte)
    pairs[byte] = {kDigits[byte >> 4], kDigits[byte & 0xf]};
  return pairs;
}();

constexpr std::array<bool, 256> kHexDigits = [] {
  std::array<bool, 256> digits{};
  for (const char c : std::string_view("0123456789abcdefABCDEF"))
    digits[static_cast<unsigned char>(c)] = true;
  return digits;
}();

bool IsHex(std::string_view text) {
  return text.size() % 2 == 0 &&
         std::all_of(text.begin(), text.end(), [](char c) {
           return kHexDigits[static_cast<unsigned char>(c)];
         });
}

// Whether `hex` is `bytes` in preview's digits, the usual case of a record
// as planned: no need to decode it.
bool WrittenAs(std::span<const uint8_t> bytes, std::string_view hex) {
  if (hex.size() != 2 * bytes.size()) return false;
  const char* digits = hex.data();
  for (const uint8_t byte : bytes) {
    if (digits[0] != kHexPairs[byte][0] || digits[1] != kHexPairs[byte][1])
      return false;
    digits += 2;
  }
  return true;
}

void See(RecordsSeen& seen, const Json& item, const std::string& file) {
  const size_t place = seen.count++;
  if (seen.problem) return;
  try {
    const PlannedRecord record = RecordOf(item, place, file);
    const size_t length =
        IsHex(record.bytes) ? record.bytes.size() : RecordsSeen::kNoHex;
    seen.first_of_length.try_emplace(length, place);
  } catch (const InspectError& error) {
    seen.problem.emplace(place, error.what());
  }
}

// The first record of the plan that is no record of `size` bytes is
// NotAPlan, as the plan's first reading saw them.
void CheckRecords(const RecordsSeen& seen, size_t size,
                  const std::string& file) {
  std::optional<size_t> first_wrong;
  for (const auto& [length, place] : seen.first_of_length) {
    if (length != 2 * size && (!first_wrong || place < *first_wrong))
      first_wrong = place;
  }
  if (seen.problem && (!first_wrong || seen.problem->first <= *first_wrong)) {
    throw InspectError(kExitBadFile, seen.problem->second);
  }
  if (first_wrong) {
    NotAPlan(file, fmt::format("record {} is no {}-byte record",
                               *first_wrong + 1, size));
  }
}

// How a record of the plan is named in a difference.
std::string RecordLabel(const PlannedRecord& record, const std::string& data) {
  const std::string name = Printable(record.name);
  if (record.from == kFromKept) {
    return fmt::format(
        "{} record {} (carried over from record {} of the old file, "
        "\"{}\")",
        Utf8(data), record.record, record.old_record, name);
  }
  if (record.from == kFromArea) {
    return fmt::format("{} record {} (IMAIL area {}, \"{}\")", Utf8(data),
                       record.record, record.area, name);
  }
  return fmt::format("{} record {}", Utf8(data), record.record);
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

// Where CompareRecords reads: the plan's records of one output, the file
// as it stands.
struct RecordsToCompare {
  PlanReader& reader;
  size_t output;  // its place in "outputs"
  const RecordsSeen& seen;
  bool last;  // the plan's last output: no line that agrees follows its
              // first difference
};

void CompareRecords(const Json& output, const RecordsToCompare& plan,
                    const std::string& data, FileSystem& host,
                    const std::string& file, Findings& findings) {
  const size_t size =
      Member(output, "record_size", Json::value_t::number_unsigned, file)
          .get<uint64_t>();
  if (size != LayoutOf(AreaLayout::kStandard).record_size &&
      size != LayoutOf(AreaLayout::kGamma2).record_size) {
    NotAPlan(file, "\"record_size\" is the size of no MAREAS.DAT record");
  }
  Member(output, "records", Json::value_t::array, file);
  CheckRecords(plan.seen, size, file);
  RecordFile found(host, data, size);
  size_t kept = 0, written = 0, differing = 0;
  const auto differs = [&](std::string line) {
    if (plan.last) findings.Stream();
    findings.Differs(std::move(line));
  };
  Bytes planned;
  const size_t count = plan.reader.ForEachRecord(
      plan.output, [&](size_t, size_t place, const Json& item) {
        const PlannedRecord record = RecordOf(item, place, file);
        // A record as planned is told by its digits, before it is decoded.
        if (const auto bytes = found.Peek();
            bytes && WrittenAs(*bytes, record.bytes)) {
          found.Next();
          ++(record.from == kFromKept ? kept : written);
          return;
        }
        if (!FromHex(record.bytes, planned) || planned.size() != size) {
          throw InspectError(kExitBadFile,
                             file + " changed while verify read it");
        }
        const std::string label = RecordLabel(record, data);
        const std::optional<std::span<const uint8_t>> bytes = found.Next();
        if (!bytes) {
          differs(label + ": planned, not in the file");
          ++differing;
        } else if (!std::equal(bytes->begin(), bytes->end(), planned.begin())) {
          ++differing;
          for (const std::string& line : FieldDifferences(
                   MareasRecordFields(planned, place + 1),
                   MareasRecordFields(*bytes, place + 1), planned, *bytes)) {
            differs(label + ": " + line);
          }
        } else {
          ++(record.from == kFromKept ? kept : written);
        }
      });
  if (count != plan.seen.count) {
    throw InspectError(kExitBadFile, file + " changed while verify read it");
  }
  size_t extra = 0;
  for (size_t place = count; const auto bytes = found.Next();
       ++place, ++extra) {
    const FieldList fields = MareasRecordFields(*bytes, place + 1);
    const Field* name = FindField(fields, "Name");
    differs(fmt::format("{} record {} (\"{}\"): in the file, not planned",
                        Utf8(data), place + 1,
                        name ? Printable(name->text) : std::string()));
  }
  if (found.left() != 0) {
    differs(
        fmt::format("{} ends with {} bytes that are no whole {}-byte record",
                    Utf8(data), found.left(), size));
  }
  if (differing == 0 && extra == 0 && found.left() == 0) {
    findings.Agrees(
        fmt::format("{}: {} records as planned, {} carried over and {} "
                    "written, byte for byte",
                    Utf8(data), count, kept, written));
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
void CheckOutput(const Json& output, const RecordsToCompare& records,
                 const Json& inputs, FileSystem& host, const std::string& file,
                 Findings& findings) {
  const std::string role = Text(output, "role", file);
  const std::string data = DosName(output, file);
  const std::optional<FileDigest> planned = PlannedDigest(output, file);
  const Json* input = InputOfRole(inputs, role, file);
  const std::optional<FileDigest> old =
      input ? PlannedDigest(*input, file) : std::nullopt;
  if (!Exists(host, data)) {
    findings.Differs(fmt::format("{} is missing", Utf8(data)));
    return;
  }
  const bool config = role == kRoleConfigDat;
  // CONFIG.DAT is small, read whole; MAREAS.DAT record by record.
  const std::optional<Bytes> whole =
      config ? std::optional<Bytes>(ReadWhole(host, data)) : std::nullopt;
  const uint64_t size = whole ? whole->size() : SizeOf(host, data);
  const bool still_old =
      old && planned != old &&
      (whole ? FileDigest{whole->size(), Sha256Hex(*whole)} == *old
             : Holds(host, data, size, *old));
  if (still_old) {
    findings.Differs(fmt::format(
        "{} is still the file the plan was made on: no run has replaced it since "
        "(run balvore, then verify)",
        Utf8(data)));
    return;
  }
  CheckKeptAs(output, old, host, file, findings);
  if (config) {
    CompareConfig(output, data, *whole, file, findings);
  } else {
    CompareRecords(output, records, data, host, file, findings);
  }
}

}  // namespace

int Verify(std::istream& plan_text, const std::string& file, FileSystem& host,
           Output& output) {
  PlanReader reader(plan_text, file);
  std::vector<RecordsSeen> seen;
  const Json plan = reader.Read([&](size_t place, size_t, const Json& item) {
    if (seen.size() <= place) seen.resize(place + 1);
    See(seen[place], item, file);
  });
  const Json& inputs = Member(plan, "inputs", Json::value_t::array, file);
  const Json& outputs = Member(plan, "outputs", Json::value_t::array, file);
  const auto exit_code = plan.find("exit_code");
  if (exit_code == plan.end() || !exit_code->is_number_integer()) {
    NotAPlan(file, "\"exit_code\" is missing");
  }
  Findings findings(output);
  if (*exit_code != 0) {
    findings.Differs(fmt::format(
        "the plan is of a run that would end with exit code {}, which leaves "
        "CONFIG.DAT and MAREAS.DAT for CONCORD as they were: there is nothing to "
        "verify (make the plan again once the preview shows exit code 0)",
        exit_code->dump()));
    return findings.Print();
  }
  seen.resize(outputs.size());
  CheckInputs(inputs, host, file, findings);
  for (size_t place = 0; place < outputs.size(); ++place) {
    const Json& planned = outputs[place];
    if (!planned.is_object()) NotAPlan(file, "an output is no object");
    CheckOutput(planned,
                {reader, place, seen[place], place + 1 == outputs.size()},
                inputs, host, file, findings);
  }
  return findings.Print();
}

int VerifyCommand(const VerifyOptions& options, Output& output) {
  const std::string& file = options.plan;
  InputFile input(file);
  // The plan reader takes the file in large pieces of its own.
  InputFileBuffer buffer(input);
  std::istream in(&buffer);
  HostFileSystem host;
  return Verify(in, file, host, output);
}

}  // namespace balvore::inspect
