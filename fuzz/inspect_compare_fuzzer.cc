// Two arbitrary MAREAS files through `balvore-inspect compare`. Either both
// are read, or the first one whose size fits no layout (or both, with no
// --layout) is refused; the comparison accounts for every record of each
// file once, finds a difference exactly when its exit code says so, and
// finds none between a file and itself. Its JSON is what the plain way of
// pairing gives on both files decoded whole.
//
//   byte 0: bits 0-1 the layout given (none, standard, gamma2; 3 is none),
//           bit 2 JSON, bit 3 colour, bit 4 --show-secrets (else a changed
//           Password shows masked on both sides)
//   bytes 1-2: the length of the old file (little-endian; cut to what is
//           there)
//   then the old file, then the new one
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "concord/concord_area.h"
#include "fuzz/inspect_support.h"
#include "inspect/compare_command.h"
#include "inspect/decode.h"
#include "inspect/inspect_error.h"
#include "inspect/listing.h"
#include "inspect/secret_output.h"

namespace balvore::fuzz {
namespace {

using inspect::Json;

// 0, or the exit code that refuses a file of `size` bytes.
int Refusal(size_t size, std::optional<AreaLayout> layout) {
  if (layout || size == 0) return 0;
  const bool standard = size % 344 == 0, gamma2 = size % 340 == 0;
  if (standard && gamma2) return inspect::kExitUsage;
  return standard || gamma2 ? 0 : inspect::kExitBadFile;
}

size_t RecordSize(size_t size, std::optional<AreaLayout> layout) {
  const AreaLayout chosen =
      layout ? *layout
             : (size != 0 && size % 344 != 0 ? AreaLayout::kGamma2
                                             : AreaLayout::kStandard);
  return LayoutOf(chosen).record_size;
}

size_t Records(size_t size, std::optional<AreaLayout> layout) {
  return size / RecordSize(size, layout);
}

InspectRun Compare(const std::string& old_file, const std::string& new_file,
                   std::optional<AreaLayout> layout, bool json, bool colour,
                   bool show_secrets) {
  const inspect::CompareOptions options{old_file, new_file, json,
                                        layout,   {},       show_secrets};
  return RunCommand(
      [&options](inspect::Output& output) {
        return inspect::CompareCommand(options, output);
      },
      colour);
}

// Whether a field of a changed record, by its name or its JSON key, is
// shown as it is: all but a Password when the secrets are not asked for.
bool ShownAsItIs(const std::string& field, bool show_secrets) {
  return show_secrets ||
         (field != ConcordAreaRecord::kPassword.name &&
          field != inspect::JsonKey(ConcordAreaRecord::kPassword.name));
}

void RequireComparison(const Json& comparison, size_t old_records,
                       size_t new_records, int exit_code, bool show_secrets) {
  Require(comparison["old"]["records"] == old_records,
          "every old record is read");
  Require(comparison["new"]["records"] == new_records,
          "every new record is read");
  const size_t added = comparison["added"].size();
  const size_t removed = comparison["removed"].size();
  const size_t changed = comparison["changed"].size();
  const size_t unchanged = comparison["unchanged"].get<size_t>();
  Require(added + changed + unchanged == new_records,
          "each new record is paired once");
  Require(removed + changed + unchanged == old_records,
          "each old record is paired once");
  Require(
      (exit_code == inspect::kExitFindings) == (added + removed + changed != 0),
      "the exit code says whether the files differ");
  for (const Json& area : comparison["changed"]) {
    Require(!area["fields"].empty(), "a changed area names what changed");
    for (const Json& field : area["fields"]) {
      if (ShownAsItIs(field["field"].get<std::string>(), show_secrets)) {
        Require(field["old"] != field["new"], "a changed field differs");
      } else {
        Require(field["old"] != field["new"] ||
                    field["old"] == inspect::kMaskedSecret,
                "a changed password differs or is masked");
      }
    }
  }
}

// A record's Name as it stands in the file: its counted bytes, cut to the
// field. Names are paired by these bytes, not by their text: NUL and space
// both show as a blank, but they are different names.
std::string NameBytes(std::span<const uint8_t> file, size_t record_size,
                      size_t index) {
  const std::span<const uint8_t> record =
      file.subspan(index * record_size, record_size);
  const RecordField& field = ConcordAreaRecord::kName;
  const size_t length = std::min<size_t>(record[field.offset], field.size - 1);
  return {reinterpret_cast<const char*>(record.data() + field.offset + 1),
          length};
}

// The comparison worked out the plain way, on both files decoded whole: each
// NEW record paired with the first OLD record of its name not paired yet.
Json PlainComparison(const inspect::Listing& old_listing,
                     std::span<const uint8_t> old_bytes,
                     const inspect::Listing& new_listing,
                     std::span<const uint8_t> new_bytes,
                     std::optional<AreaLayout> layout, bool show_secrets) {
  const auto shown = [show_secrets](const inspect::Field& field) {
    if (ShownAsItIs(field.name, show_secrets)) return field.value;
    return Json(inspect::ShownSecret(field.value.get<std::string>(), false));
  };
  const auto name = [](const inspect::FieldList& record) {
    return inspect::FindField(record, "Name")->text;
  };
  std::vector<std::string> old_names;
  for (size_t i = 0; i < old_listing.records.size(); ++i) {
    old_names.push_back(
        NameBytes(old_bytes, RecordSize(old_bytes.size(), layout), i));
  }
  std::vector<bool> paired(old_listing.records.size(), false);
  Json added = Json::array(), removed = Json::array(), changed = Json::array();
  size_t unchanged = 0;
  for (size_t j = 0; j < new_listing.records.size(); ++j) {
    const inspect::FieldList& new_record = new_listing.records[j];
    const std::string new_name =
        NameBytes(new_bytes, RecordSize(new_bytes.size(), layout), j);
    size_t i = 0;
    while (i < paired.size() && (paired[i] || old_names[i] != new_name)) ++i;
    if (i == paired.size()) {
      added.push_back({{"name", name(new_record)}, {"record", j + 1}});
      continue;
    }
    paired[i] = true;
    Json fields = Json::array();
    for (const inspect::Field& old_field : old_listing.records[i]) {
      const inspect::Field* new_field =
          inspect::FindField(new_record, old_field.name);
      if (old_field.name != "Record" && new_field->value != old_field.value) {
        Json item = {{"field", inspect::JsonKey(old_field.name)},
                     {"old", shown(old_field)},
                     {"new", shown(*new_field)}};
        if (old_field.number) {
          item["old_value"] = *old_field.number;
          item["new_value"] = *new_field->number;
        }
        fields.push_back(std::move(item));
      }
    }
    if (fields.empty()) {
      ++unchanged;
    } else {
      changed.push_back({{"name", name(new_record)},
                         {"old_record", i + 1},
                         {"new_record", j + 1},
                         {"fields", fields}});
    }
  }
  for (size_t i = 0; i < paired.size(); ++i) {
    if (!paired[i])
      removed.push_back(
          {{"name", name(old_listing.records[i])}, {"record", i + 1}});
  }
  return {{"added", added},
          {"removed", removed},
          {"changed", changed},
          {"unchanged", unchanged}};
}

}  // namespace
}  // namespace balvore::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace balvore;
  using namespace balvore::fuzz;
  if (size < 3) return 0;
  const uint8_t options = data[0];
  std::optional<AreaLayout> layout;
  if ((options & 3) == 1) layout = AreaLayout::kStandard;
  if ((options & 3) == 2) layout = AreaLayout::kGamma2;
  const bool json = (options & 4) != 0;
  const bool colour = (options & 8) != 0;
  const bool show_secrets = (options & 16) != 0;
  const std::span<const uint8_t> rest(data + 3, size - 3);
  const size_t old_size =
      std::min<size_t>(Get16At({data, size}, 1), rest.size());
  const std::span<const uint8_t> old_bytes = rest.first(old_size);
  const std::span<const uint8_t> new_bytes = rest.subspan(old_size);
  const std::string old_file = PutFile("MAREAS.BAK", old_bytes);
  const std::string new_file = PutFile("MAREAS.DAT", new_bytes);

  const InspectRun run =
      Compare(old_file, new_file, layout, json, colour, show_secrets);
  const int refusal = Refusal(old_size, layout) != 0
                          ? Refusal(old_size, layout)
                          : Refusal(new_bytes.size(), layout);
  if (refusal != 0) {
    Require(run.exit_code == refusal,
            "the first file that fits no layout is refused");
    RequireOneMessage(run);
    return 0;
  }
  Require(run.exit_code == inspect::kExitClean ||
              run.exit_code == inspect::kExitFindings,
          "two readable files are compared");
  Require(run.err.empty(), "a comparison says nothing on standard error");
  if (json) {
    const inspect::Json comparison =
        inspect::Json::parse(run.out, nullptr, false);
    Require(!comparison.is_discarded(), "compare --json gives JSON");
    Require(comparison.begin().key() == "schema" &&
                comparison["schema"] == inspect::kJsonSchema,
            "the document starts with its schema");
    RequireComparison(comparison, Records(old_size, layout),
                      Records(new_bytes.size(), layout), run.exit_code,
                      show_secrets);
    const Json plain =
        PlainComparison(inspect::Decode(inspect::FileKind::kMareas, old_file,
                                        old_bytes, layout),
                        old_bytes,
                        inspect::Decode(inspect::FileKind::kMareas, new_file,
                                        new_bytes, layout),
                        new_bytes, layout, show_secrets);
    for (const char* key : {"added", "removed", "changed", "unchanged"}) {
      Require(comparison[key] == plain[key],
              "the records pair as the plain way pairs them");
    }
  } else {
    Require(FitForTerminal(run.out, "\n", colour),
            "the comparison is fit for a terminal");
  }

  // A file and itself: every record unchanged.
  const InspectRun self =
      Compare(old_file, old_file, layout, true, false, show_secrets);
  Require(self.exit_code == inspect::kExitClean,
          "a file does not differ from itself");
  const inspect::Json comparison =
      inspect::Json::parse(self.out, nullptr, false);
  Require(!comparison.is_discarded() &&
              comparison["unchanged"] == Records(old_size, layout),
          "every record of a file pairs with itself");
  return 0;
}
