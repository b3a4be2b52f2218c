#include "inspect/result_warnings.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include <fmt/core.h>

#include "common/char_field.h"
#include "common/record_field.h"
#include "concord/concord_area.h"
#include "console/console.h"
#include "driver/run.h"
#include "imail/imail_area.h"
#include "imail/imail_cf.h"
#include "inspect/inspection_files.h"
#include "settings/run_files.h"

namespace balvore::inspect {
namespace {

using Area = ImailAreaLayout;
using Record = ConcordAreaRecord;

// The text of a counted text field of `record`; a length beyond the field
// (a foreign record) is cut to it.
std::string CountedTextAt(std::span<const uint8_t> record, const RecordField& field) {
  const size_t length = std::min<size_t>(record[field.offset], field.size - 1);
  const auto characters = record.subspan(field.offset + 1, length);
  return std::string(characters.begin(), characters.end());
}

ResultRecord FromRecord(int number, int area, std::span<const uint8_t> record) {
  std::string name = CountedTextAt(record, Record::kName);
  std::string short_name = CountedTextAt(record, Record::kShortName);
  std::string path = CountedTextAt(record, Record::kPath);
  return {.record = number,
          .area = area,
          .name = name,
          .short_name = short_name,
          .path = path,
          .board = record[Record::kBoardNumber.offset],
          .name_from = std::move(name),
          .short_name_from = std::move(short_name),
          .path_from = std::move(path),
          .name_from_description = false,
          .shared_base = false};
}

// The first `most` bytes of a file, or all of a shorter one; nothing when it
// cannot be read.
std::vector<uint8_t> ReadHead(FileSystem& fs, const std::string& name, size_t most) {
  FileHandle file;
  if (fs.OpenForReading(name, file)) return {};
  std::vector<uint8_t> bytes(most);
  size_t moved = 0;
  const DosError error = fs.ReadSome(file, bytes, moved);
  IgnoreDosError(fs.Close(file));  // only read from: nothing to lose
  bytes.resize(error ? 0 : moved);
  return bytes;
}

// The last line of BALVORE.CFG on which `keyword` acted, if any.
std::optional<int> LineOf(const SettingsCheck& check, std::string_view keyword) {
  std::optional<int> found;
  for (const SettingsLine& line : check.lines) {
    for (const KeywordSeen& seen : line.keywords) {
      if (seen.row->keyword == keyword) found = line.number;
    }
  }
  return found;
}

std::string Who(const ResultRecord& r) {
  if (r.area == 0) return fmt::format("record {} (kept from MAREAS.DAT)", r.record);
  return fmt::format("record {} (IMAIL area {})", r.record, r.area);
}

// The name or the short name: what a record holds in it, what that was made
// from, and how many characters the field keeps.
struct NameField {
  std::string_view word;
  std::string ResultRecord::*value;
  std::string ResultRecord::*from;
  size_t capacity;
};
constexpr NameField kNameFields[] = {
    {"name", &ResultRecord::name, &ResultRecord::name_from, Record::kName.size - 1},
    {"short name", &ResultRecord::short_name, &ResultRecord::short_name_from,
     Record::kShortName.size - 1},
};

// The message base of a record: its path as the host takes it (letter case
// and the kind of separator aside, no closing separator) and its board.
std::string BaseKey(const ResultRecord& r) {
  std::string key;
  for (const char ch : r.path) {
    key += ch == '/' ? '\\' : (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
  }
  while (!key.empty() && key.back() == '\\') key.pop_back();
  return key + '\0' + std::to_string(r.board);
}

class Finder {
 public:
  explicit Finder(const SettingsCheck& check)
      : keep_line_(LineOf(check, "KEEPAREA")),
        description_line_(LineOf(check, "USEDESCRIPTION")) {}

  // Every record in turn, each held against those before it.
  void Look(const ResultRecord& r) {
    if (r.path.size() < r.path_from.size()) PathCut(r);
    const bool same_name = Equal(kNameFields[0], r);
    if (!same_name) Equal(kNameFields[1], r);
    if (!r.path.empty()) SameBase(r);
  }

  std::vector<Warning> warnings() && { return std::move(warnings_); }

 private:
  // The line that made a record of `a` and `b` hold what it holds.
  std::optional<int> LineFor(const ResultRecord& a, const ResultRecord& b,
                             const NameField* field) const {
    if (a.area == 0 || b.area == 0) return keep_line_;
    if (field == &kNameFields[0] && a.name_from_description) return description_line_;
    return std::nullopt;
  }

  // Whether `r` has the name (or short name) of a record before it, and the
  // warning if it has.
  bool Equal(const NameField& field, const ResultRecord& r) {
    auto& seen = field.word == kNameFields[0].word ? names_ : short_names_;
    const auto [first, added] = seen.try_emplace(r.*field.value, r);
    if (added) return false;
    const ResultRecord& before = first->second;
    if (before.area == 0 && r.area == 0) return true;  // the old file's own
    if (before.*field.from == r.*field.from) {
      Add(LineFor(before, r, &field), WarningCode::kDuplicateName,
          fmt::format("{} has the {} of {}: \"{}\"", Who(r), field.word,
                      Who(before), r.*field.value));
    } else {
      Add(LineFor(before, r, &field), WarningCode::kNameCutEqual,
          fmt::format("{} has the {} of {}, \"{}\", once cut to {} characters: "
                      "\"{}\" and \"{}\" differ only after it",
                      Who(r), field.word, Who(before), r.*field.value,
                      field.capacity, r.*field.from, before.*field.from));
    }
    return true;
  }

  void SameBase(const ResultRecord& r) {
    const auto [first, added] = bases_.try_emplace(BaseKey(r), r);
    const ResultRecord& before = first->second;
    if (added || (before.area == 0 && r.area == 0)) return;
    std::string base = fmt::format("path \"{}\"", r.path);
    if (r.board != 0) base += fmt::format(", board {}", r.board);
    Add(LineFor(before, r, nullptr), WarningCode::kDuplicatePath,
        fmt::format("{} has the message base of {}: {}", Who(r), Who(before), base));
  }

  void PathCut(const ResultRecord& r) {
    const std::string_view whose =
        r.shared_base ? "the shared base path of IMAIL.CF" : "its path";
    Add(std::nullopt, WarningCode::kPathCut,
        fmt::format("{}: {}, \"{}\", has {} characters, and the record keeps "
                    "the first {}",
                    Who(r), whose, r.path_from, r.path_from.size(), r.path.size()));
  }

  void Add(std::optional<int> line, WarningCode code, std::string message) {
    warnings_.push_back({line, code, std::move(message)});
  }

  std::optional<int> keep_line_, description_line_;
  std::unordered_map<std::string, ResultRecord> names_, short_names_, bases_;
  std::vector<Warning> warnings_;
};

}  // namespace

void ResultRecords::Decided(const AreaDecision& decision) {
  if (next_ != nullptr) next_->Decided(decision);
  if (decision.filter != AreaFilter::kNone) return;
  const auto field = [&decision](const RecordField& f) {
    return std::string(CharFieldText(decision.area.bytes.subspan(f.offset, f.size)));
  };
  ResultRecord r = FromRecord(decision.record, decision.number, decision.written);
  r.name_from_description = use_description_;
  r.name_from = field(use_description_ ? Area::kAreaDescription : Area::kAreaName);
  r.short_name_from = field(Area::kAreaName);
  r.shared_base = decision.area.ImailBaseType() == 3;
  r.path_from = r.shared_base ? shared_base_path_ : field(Area::kAreaPath);
  written_.push_back(std::move(r));
}

std::string SharedBasePath(FileSystem& fs, const ConverterSettings& settings) {
  constexpr size_t kOffset = ImailCfImage::kSharedBasePath;
  constexpr size_t kSize = ImailCfImage::kSharedBasePathSize;
  const std::vector<uint8_t> head =
      ReadHead(fs, RunFilesOf(settings).imail_cf, kOffset + kSize);
  if (head.size() < kOffset + kSize) return "";
  return std::string(CharFieldText(std::span(head).subspan(kOffset, kSize)));
}

std::vector<ResultRecord> CarriedOverRecords(FileSystem& fs,
                                             const SettingsCheck& check,
                                             const Installation& installation) {
  std::vector<ResultRecord> kept;
  const size_t keep =
      installation.mareas_dat.usable ? check.settings.keep_area_count : 0;
  if (keep == 0) return kept;
  const size_t size = LayoutOf(check.settings.layout).record_size;
  const std::vector<uint8_t> old =
      ReadHead(fs, RunFilesOf(check.settings).mareas.data, keep * size);
  for (size_t i = 0; (i + 1) * size <= old.size(); ++i) {
    const std::span<const uint8_t> record(old.data() + i * size, size);
    kept.push_back(FromRecord(static_cast<int>(i) + 1, 0, record));
  }
  return kept;
}

std::vector<Warning> ResultWarnings(const SettingsCheck& check,
                                    const std::vector<ResultRecord>& kept,
                                    const std::vector<ResultRecord>& written) {
  Finder finder(check);
  for (const ResultRecord& r : kept) finder.Look(r);
  for (const ResultRecord& r : written) finder.Look(r);
  return std::move(finder).warnings();
}

std::vector<Warning> ResultWarningsOfARun(const SettingsCheck& check,
                                          const Installation& installation,
                                          const std::string& config,
                                          const std::string& argument) {
  InspectionFiles files(config);
  ResultRecords results(SharedBasePath(files.host(), check.settings),
                        check.settings.use_description);
  Console console;
  RunEnd end{0, RunEndKind::kSuccess};
  const std::vector<std::string> arguments = {argument};
  Run(arguments, console, files.overlay(), &results, &end);
  if (end.kind != RunEndKind::kSuccess && results.written().empty()) return {};
  return ResultWarnings(check, CarriedOverRecords(files.host(), check, installation),
                        results.written());
}

}  // namespace balvore::inspect
