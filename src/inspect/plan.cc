/*
 * Writes the "plan" member of a JSON document: what a previewed run read and what it would leave
 * behind. Inputs are digested through the host file system, outputs through the overlay that holds
 * the run's changes, so the run must be over before WritePlan is called. Each output begins with
 * its size and digest, followed by its bytes: a config file as one hex string, a MAREAS.DAT record
 * by record with the origin of each. Cp437Name stands apart and turns UTF-8 text into CP437 bytes.
 */
#include "inspect/plan.h"

#include <algorithm>
#include <map>

#include "concord/concord_area.h"
#include "console/cp437.h"
#include "inspect/inspect_error.h"
#include "inspect/sha256.h"
#include "inspect/text_output.h"
#include "inspect/value_names.h"

namespace balvore::inspect {
namespace {

// A file that could not be read keeps both keys, with null as their value, so each item has the
// same shape.
Json DigestJson(Json item, const std::optional<FileDigest>& digest) {
  item["size"] = digest ? Json(digest->size) : Json(nullptr);
  item["sha256"] = digest ? Json(digest->sha256) : Json(nullptr);
  return item;
}

Json InputJson(FileSystem& host, const char* role, const std::string& name,
               bool follow_link = false) {
  return DigestJson({{"role", role}, {"name", Utf8(name)}},
                    DigestOf(host, name, follow_link));
}

Json InputsJson(const PlanSource& source, FileSystem& host) {
  const RunFiles& names = source.names;
  Json inputs = Json::array();
  // Only the settings file is opened through a link; the others use the plain open.
  inputs.push_back(InputJson(host, kRoleSettings, source.settings_file, true));
  inputs.push_back(InputJson(host, kRoleImailCf, names.imail_cf));
  inputs.push_back(InputJson(host, kRoleImailAr, names.imail_ar));
  inputs.push_back(InputJson(host, kRoleMareasDat, names.mareas.data));
  inputs.push_back(InputJson(host, kRoleConfigDat, names.config.data));
  return inputs;
}

// The .ORG and .BAK the run leaves holding the file it replaces: those it
// makes or replaces.
Json KeptAsJson(const OverlayFileSystem& overlay, const RunOutput& output) {
  Json names = Json::array();
  for (const std::string& name : {output.names.original, output.names.backup}) {
    if (overlay.ChangeOf(name)) names.push_back(Utf8(name));
  }
  return names;
}

Json OutputHead(const RunOutput& output, OverlayFileSystem& overlay) {
  const std::optional<FileDigest> digest = DigestOf(overlay, output.names.data);
  // An output that cannot be read ends the plan with an error, unlike an input, which is listed
  // with nulls.
  if (!digest) {
    throw InspectError(kExitBadFile,
                       "the previewed run left no " + output.file_name);
  }
  Json item =
      DigestJson({{"role", output.config ? kRoleConfigDat : kRoleMareasDat},
                  {"name", Utf8(output.names.data)}},
                 digest);
  item["kept_as"] = KeptAsJson(overlay, output);
  return item;
}

// The keys of a record, escaped once.
const JsonKeyText kAreaKey("area"), kBytesKey("bytes"), kFromKey("from"),
    kNameKey("name"), kOldRecordKey("old_record"), kRecordKey("record");

// Where each record of the new MAREAS.DAT comes from, by its place, written
// through the writer's own calls: there is one for each record.
void WriteRecord(JsonWriter& json, const PlanSource& source, size_t index,
                 std::span<const uint8_t> bytes) {
  // Records are counted from 1, so index 0 is record 1.
  const int record = static_cast<int>(index) + 1;
  json.BeginObject();
  json.Key(kRecordKey);
  json.Number(record);
  // Kept records come first and stay in place, so the old number equals the new one. With 3 kept,
  // index 2 is record 3 and kept, while index 3 is record 4 and is looked up through
  // source.written.
  if (index < source.kept.size()) {
    json.Key(kFromKey);
    json.String(kFromKept);
    json.Key(kOldRecordKey);
    json.Number(record);
    json.Key(kNameKey);
    json.String(Utf8(source.kept[index]));
  } else if (const std::optional<PlannedArea> area =
                 source.written ? source.written(record) : std::nullopt) {
    json.Key(kFromKey);
    json.String(kFromArea);
    json.Key(kAreaKey);
    json.Number(area->area);
    json.Key(kNameKey);
    json.String(Utf8(area->name));
  }
  json.Key(kBytesKey);
  json.Hex(bytes);
  json.End();
}

// The records of the new MAREAS.DAT, read as the run left it, one by one.
void WriteRecords(JsonWriter& json, const PlanSource& source,
                  const RunOutput& output, FileSystem& overlay) {
  const size_t size = LayoutOf(source.layout).record_size;
  json.Member("layout", LayoutName(source.layout));
  json.Member("record_size", size);
  json.Key("records");
  json.BeginArray();
  std::vector<uint8_t> record;
  size_t index = 0;
  ReadAsLeft(overlay, output.names.data, [&](std::span<const uint8_t> piece) {
    while (!piece.empty()) {
      // Pieces need not end where records do, so a record is gathered across them. With records of
      // 344 bytes and a piece of 500, the first 344 complete a record and 156 wait; the next piece
      // supplies the missing 188.
      const size_t take = std::min(piece.size(), size - record.size());
      record.insert(record.end(), piece.begin(), piece.begin() + take);
      piece = piece.subspan(take);
      // Too few bytes for a record means the piece is used up, so this ends the loop until the
      // next piece comes.
      if (record.size() < size) continue;
      WriteRecord(json, source, index++, record);
      record.clear();
    }
  });
  // Bytes after the last whole record get no entry here, though the size and digest of the output
  // count them.
  json.End();
}

void WriteOutput(JsonWriter& json, const PlanSource& source,
                 const RunOutput& output, OverlayFileSystem& overlay) {
  // Made before the object is opened, since it throws when the output is missing.
  const Json head = OutputHead(output, overlay);
  json.BeginObject();
  for (const auto& [key, value] : head.items()) json.Member(key, value);
  if (output.config) {
    std::string hex;
    ReadAsLeft(overlay, output.names.data,
               [&hex](std::span<const uint8_t> piece) { hex += ToHex(piece); });
    json.Member("bytes", hex);
  } else {
    WriteRecords(json, source, output, overlay);
  }
  json.End();
}

}  // namespace

// Gives no digest if the file cannot be opened or a read fails part way, so a result stands for
// the whole content.
std::optional<FileDigest> DigestOf(FileSystem& fs, const std::string& name,
                                   bool follow_link) {
  FileHandle file;
  const DosError opened = follow_link
                              ? fs.OpenForReadingFollowingLink(name, file)
                              : fs.OpenForReading(name, file);
  if (opened) return std::nullopt;
  Sha256 digest;
  FileDigest result;
  std::vector<uint8_t> buffer(64 * 1024);
  DosError error;
  // A read that does not fill the buffer is the last. A file of 150,000 bytes takes reads of
  // 65,536, 65,536 and 18,928; one of exactly 65,536 takes a second read that moves nothing.
  // Starting with a full count lets the first read happen.
  for (size_t moved = buffer.size(); moved == buffer.size() && !error;) {
    error = fs.ReadSome(file, buffer, moved);
    if (error) break;
    digest.Add(std::span(buffer).first(moved));
    result.size += moved;
  }
  IgnoreDosError(fs.Close(file));  // only read from: nothing to lose
  if (error) return std::nullopt;
  result.sha256 = digest.Hex();
  return result;
}

void WritePlan(JsonWriter& json, const PlanSource& source, FileSystem& host,
               OverlayFileSystem& overlay) {
  json.Key("plan");
  json.BeginObject();
  json.Member("exit_code", source.exit_code);
  json.Member("inputs", InputsJson(source, host));
  json.Key("outputs");
  json.BeginArray();
  // After a run that failed, the outputs are an empty array; the exit code and the inputs are
  // still written.
  if (source.exit_code == 0) {
    for (const RunOutput& output : source.outputs) {
      WriteOutput(json, source, output, overlay);
    }
  }
  json.End();
  json.End();
}

// Gives nothing if a character has no CP437 byte or the text ends inside a character; no
// substitute is put in.
std::optional<std::string> Cp437Name(std::string_view utf8) {
  static const std::map<char32_t, char> kBytes = [] {
    std::map<char32_t, char> bytes;
    // Counts down so that the lowest byte wins if two bytes map to one character. Byte 0 is left
    // out, so a text with a NUL has no CP437 name.
    for (int byte = 255; byte >= 1; --byte) {
      bytes[Cp437ToUnicode(static_cast<uint8_t>(byte))] =
          static_cast<char>(byte);
    }
    return bytes;
  }();
  std::string name;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    const size_t length = lead < 0x80   ? 1
                          : lead < 0xe0 ? 2
                          : lead < 0xf0 ? 3
                                        : 4;
    if (i + length > utf8.size()) return std::nullopt;
    // Removes the length bits of the lead byte: the mask is 0x1f for two bytes, 0x0f for three,
    // 0x07 for four. For C3 A9 the lead gives 3, and 3 << 6 | 0x29 is 0xE9, "é", which CP437 holds
    // as 0x82.
    char32_t code = length == 1 ? lead : lead & (0x3f >> (length - 1));
    for (size_t k = 1; k < length; ++k) {
      code = code << 6 | (static_cast<uint8_t>(utf8[i + k]) & 0x3f);
    }
    const auto byte = kBytes.find(code);
    if (byte == kBytes.end()) return std::nullopt;
    name += byte->second;
    i += length;
  }
  return name;
}

}  // namespace balvore::inspect
