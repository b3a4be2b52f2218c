/*
 * Warns of records in a run's result that share a name, short name or message base with an earlier
 * record, or whose path was cut to fit. AddResultWarningsOfARun makes the run with ResultRecords
 * as its observer: CarriedOver first feeds in the records kept from the old MAREAS.DAT, then
 * Decided adds one for each area no filter dropped. Both pass through Finder::Look, which stores
 * the record's texts and looks up its keys in tables that hold only indexes, so an earlier record
 * is read back when its key must be compared. MoveWarnings hands over the findings at the end.
 */
#include "inspect/result_warnings.h"

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string_view>

#include <fmt/core.h>

#include "common/char_field.h"
#include "common/record_field.h"
#include "concord/concord_area.h"
#include "console/console.h"
#include "driver/run.h"
#include "imail/imail_area.h"
#include "imail/imail_cf.h"
#include "inspect/inspect_error.h"
#include "inspect/inspection_files.h"
#include "inspect/result_store.h"
#include "settings/run_files.h"

namespace balvore::inspect {
namespace {

using Area = ImailAreaLayout;
using Record = ConcordAreaRecord;

// The text of a counted text field of `record`; a length beyond the field
// (a foreign record) is cut to it.
std::string CountedTextAt(std::span<const uint8_t> record,
                          const RecordField& field) {
  // The field's first byte is the count, so a field of 9 bytes holds at most 8 characters: a count
  // of 200 gives 8.
  const size_t length = std::min<size_t>(record[field.offset], field.size - 1);
  const auto characters = record.subspan(field.offset + 1, length);
  return std::string(characters.begin(), characters.end());
}

ResultRecord FromRecord(int number, int area, std::span<const uint8_t> record) {
  std::string name = CountedTextAt(record, Record::kName);
  std::string short_name = CountedTextAt(record, Record::kShortName);
  std::string path = CountedTextAt(record, Record::kPath);
  // The initializers run in order, so each text is copied before the later std::move empties it.
  // The sources start equal to the record's own texts, and stay so for a kept record, which
  // therefore never counts as cut.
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
std::vector<uint8_t> ReadHead(FileSystem& fs, const std::string& name,
                              size_t most) {
  FileHandle file;
  if (fs.OpenForReading(name, file)) return {};
  std::vector<uint8_t> bytes(most);
  size_t moved = 0;
  const DosError error = fs.ReadSome(file, bytes, moved);
  IgnoreDosError(fs.Close(file));  // only read from: nothing to lose
  // A failed read leaves nothing, and a short file only the bytes it had; callers must check the
  // size.
  bytes.resize(error ? 0 : moved);
  return bytes;
}

// The last line of BALVORE.CFG on which `keyword` acted, if any.
std::optional<int> LineOf(const SettingsCheck& check,
                          std::string_view keyword) {
  std::optional<int> found;
  for (const SettingsLine& line : check.lines) {
    for (const KeywordSeen& seen : line.keywords) {
      // No early exit: a later line overwrites an earlier one, so the last one wins.
      if (seen.row->keyword == keyword) found = line.number;
    }
  }
  return found;
}

std::string Who(const ResultRecord& r) {
  if (r.area == 0)
    return fmt::format("record {} (kept from MAREAS.DAT)", r.record);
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
// The order matters: Equal picks the table by this index, and LineFor knows the name by the
// address of entry 0. The count byte is why a capacity is one less than the field's size.
constexpr NameField kNameFields[] = {
    {"name", &ResultRecord::name, &ResultRecord::name_from,
     Record::kName.size - 1},
    {"short name", &ResultRecord::short_name, &ResultRecord::short_name_from,
     Record::kShortName.size - 1},
};

// The message base of a record: its path as the host takes it (letter case
// and the kind of separator aside, no closing separator) and its board.
std::string BaseKey(const ResultRecord& r) {
  // "c:/mail/" with board 3 becomes "C:\MAIL", a NUL and "3". The NUL keeps path and board apart:
  // without it "C:\A1" with board 2 would equal "C:\A" with board 12. Only the letters a to z are
  // folded.
  std::string key;
  for (const char ch : r.path) {
    key += ch == '/'                  ? '\\'
           : (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32)
                                      : ch;
  }
  while (!key.empty() && key.back() == '\\') key.pop_back();
  return key + '\0' + std::to_string(r.board);
}

// The records looked at so far, by their index from 0, kept in SpilledBytes and
// read back one at a time.
class RecordTexts {
 public:
  void Reserve(uint64_t records) {
    starts_.reserve(static_cast<size_t>(std::min<uint64_t>(records, kMost)));
  }

  // Packs a record as record number and area (4 bytes each), board, flags, then six texts, each
  // behind a length byte. It is appended in a single call because SpilledBytes reads back only
  // within one piece. Returns the index that Get takes.
  uint32_t Add(const ResultRecord& r) {
    // Starts and indexes are kept in 32 bits; checking before the push keeps the casts below from
    // losing bits.
    if (starts_.size() >= kMost || bytes_.size() >= kMost)
      throw std::bad_alloc();
    starts_.push_back(static_cast<uint32_t>(bytes_.size()));
    piece_.clear();
    Put32(static_cast<uint32_t>(r.record));
    Put32(static_cast<uint32_t>(r.area));
    piece_.push_back(r.board);
    piece_.push_back(static_cast<uint8_t>((r.name_from_description ? 1 : 0) |
                                          (r.shared_base ? 2 : 0)));
    for (const std::string* text :
         {&r.name, &r.short_name, &r.path, &r.name_from, &r.short_name_from,
          &r.path_from}) {
      // Each a field of a record, none longer than 255.
      piece_.push_back(
          static_cast<uint8_t>(std::min<size_t>(text->size(), 255)));
      // The same limit of 255 as the length byte above; were they to differ, Get would lose its
      // place in the texts that follow.
      piece_.insert(
          piece_.end(), text->begin(),
          text->begin() + std::min<ptrdiff_t>(std::ssize(*text), 255));
    }
    bytes_.Append(piece_);
    return static_cast<uint32_t>(starts_.size() - 1);
  }

  ResultRecord Get(uint32_t index) {
    const uint64_t start = starts_[index];
    // A record ends where the next one starts, the last one at the end of all bytes.
    const uint64_t end =
        index + 1 < starts_.size() ? starts_[index + 1] : bytes_.size();
    piece_.resize(end - start);
    bytes_.Read(start, piece_);
    size_t at = 0;
    const auto get32 = [&] {
      uint32_t value = 0;
      // Lowest byte first, as Put32 writes it: 258 is stored as 2, 1, 0, 0.
      for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(piece_[at++]) << (8 * i);
      return value;
    };
    ResultRecord r{};
    r.record = static_cast<int>(get32());
    r.area = static_cast<int>(get32());
    r.board = piece_[at++];
    const uint8_t flags = piece_[at++];
    r.name_from_description = (flags & 1) != 0;
    r.shared_base = (flags & 2) != 0;
    // The order of the texts must stay that of Add, since nothing stored names them.
    for (std::string* text : {&r.name, &r.short_name, &r.path, &r.name_from,
                              &r.short_name_from, &r.path_from}) {
      const size_t length = piece_[at++];
      text->assign(piece_.begin() + static_cast<ptrdiff_t>(at),
                   piece_.begin() + static_cast<ptrdiff_t>(at + length));
      at += length;
    }
    return r;
  }

 private:
  static constexpr uint64_t kMost = std::numeric_limits<uint32_t>::max();

  void Put32(uint32_t value) {
    for (int i = 0; i < 4; ++i)
      piece_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }

  std::vector<uint32_t> starts_;
  SpilledBytes bytes_;
  std::vector<uint8_t> piece_;
};

}  // namespace

// Holds each record against those before it. The three tables store indexes that texts_ gave out,
// so an index means the same record in each of them.
class ResultRecords::Finder {
 public:
  explicit Finder(const SettingsCheck& check)
      : keep_line_(LineOf(check, "KEEPAREA")),
        description_line_(LineOf(check, "USEDESCRIPTION")) {}

  // Every record in turn, each held against those before it.
  void Look(const ResultRecord& r) {
    // Stored first, because the tables need its index and later lookups read its key back from
    // there.
    const uint32_t index = texts_.Add(r);
    if (r.path.size() < r.path_from.size()) PathCut(r);
    const bool same_name = Equal(0, r, index);
    // A repeated name settles the matter: the short name is then neither reported nor entered in
    // its table.
    if (!same_name) Equal(1, r, index);
    // Without a path there is no base to share; records with empty paths would otherwise match one
    // another.
    if (!r.path.empty()) SameBase(r, index);
  }

  WarningList TakeWarnings() { return std::move(warnings_); }

  // Room in the tables for `records` records, each with keys of its own.
  void Expect(uint64_t records) {
    // Has to come before the first Look, as a table that already holds a key ignores Reserve.
    texts_.Reserve(records);
    for (FirstOfKey* table : {&names_, &short_names_, &bases_})
      table->Reserve(static_cast<size_t>(records), records);
  }

 private:
  // The line that made a record of `a` and `b` hold what it holds.
  std::optional<int> LineFor(const ResultRecord& a, const ResultRecord& b,
                             const NameField* field) const {
    // A kept record on either side puts the cause on KEEPAREA, ahead of the description. Testing
    // only `a` for the description is enough, since the setting is the same for all records a run
    // writes.
    if (a.area == 0 || b.area == 0) return keep_line_;
    if (field == &kNameFields[0] && a.name_from_description)
      return description_line_;
    return std::nullopt;
  }

  // Whether `r` has the name (or short name) of a record before it, and the
  // warning if it has.
  bool Equal(size_t which, const ResultRecord& r, uint32_t index) {
    const NameField& field = kNameFields[which];
    const std::string& key = r.*field.value;
    ResultRecord before;
    // Find calls the lambda last for the record that matches, so after a hit `before` holds that
    // first record, even if the table grew on the way. The reference returned lasts only until the
    // next call.
    const std::optional<uint32_t> first =
        (which == 0 ? names_ : short_names_)
            .Find(key, index, [&](uint32_t i) -> const std::string& {
              before = texts_.Get(i);
              return before.*field.value;
            });
    if (!first) return false;
    if (before.area == 0 && r.area == 0) return true;  // the old file's own
    // Equal sources are a true duplicate; otherwise the cut made them equal. With room for 8
    // characters, "NEWS.ONE.A" and "NEWS.ONE.B" both become "NEWS.ONE".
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

  void SameBase(const ResultRecord& r, uint32_t index) {
    const std::string key = BaseKey(r);
    ResultRecord before;
    // The key is returned by value here; Find compares or hashes it within the same expression,
    // while the temporary still lives.
    const std::optional<uint32_t> first =
        bases_.Find(key, index, [&](uint32_t i) {
          before = texts_.Get(i);
          return BaseKey(before);
        });
    if (!first || (before.area == 0 && r.area == 0)) return;
    std::string base = fmt::format("path \"{}\"", r.path);
    // Board 0 is left out of the message only; it still counts in the key.
    if (r.board != 0) base += fmt::format(", board {}", r.board);
    Add(LineFor(before, r, nullptr), WarningCode::kDuplicatePath,
        fmt::format("{} has the message base of {}: {}", Who(r), Who(before),
                    base));
  }

  void PathCut(const ResultRecord& r) {
    const std::string_view whose =
        r.shared_base ? "the shared base path of IMAIL.CF" : "its path";
    // No settings line is named, because the path comes from IMAIL's own files.
    Add(std::nullopt, WarningCode::kPathCut,
        fmt::format("{}: {}, \"{}\", has {} characters, and the record keeps "
                    "the first {}",
                    Who(r), whose, r.path_from, r.path_from.size(),
                    r.path.size()));
  }

  void Add(std::optional<int> line, WarningCode code, std::string message) {
    warnings_.Add({line, code, std::move(message)});
  }

  std::optional<int> keep_line_, description_line_;
  RecordTexts texts_;
  FirstOfKey names_, short_names_, bases_;
  WarningList warnings_;
};

ResultRecords::ResultRecords(const SettingsCheck& check,
                             std::string shared_base_path, AreaObserver* next)
    : shared_base_path_(std::move(shared_base_path)),
      use_description_(check.settings.use_description),
      next_(next),
      finder_(std::make_unique<Finder>(check)) {}

// Defined here, where Finder is complete, as the unique_ptr must be able to delete it.
ResultRecords::~ResultRecords() = default;

// Call before the run: kept records must be seen first, so that a written record is reported
// against them and not the reverse.
void ResultRecords::CarriedOver(const ResultStart& start) {
  finder_->Expect(uint64_t{start.kept.size()} + start.areas);
  for (const ResultRecord& r : start.kept) finder_->Look(r);
}

void ResultRecords::MoveWarnings(WarningList& warnings) {
  warnings.Append(finder_->TakeWarnings());
}

void ResultRecords::Decided(const AreaDecision& decision) {
  // The next observer hears of every decision, filtered areas included, so this stays ahead of the
  // return.
  if (next_ != nullptr) next_->Decided(decision);
  if (decision.filter != AreaFilter::kNone) return;
  const auto field = [&decision](const RecordField& f) {
    return std::string(
        CharFieldText(decision.area.bytes.subspan(f.offset, f.size)));
  };
  // The texts come from the bytes written; the sources are then replaced by IMAIL's uncut texts,
  // and the difference between the two is what shows a cut.
  ResultRecord r =
      FromRecord(decision.record, decision.number, decision.written);
  r.name_from_description = use_description_;
  r.name_from =
      field(use_description_ ? Area::kAreaDescription : Area::kAreaName);
  r.short_name_from = field(Area::kAreaName);
  r.shared_base = decision.area.ImailBaseType() == 3;
  r.path_from = r.shared_base ? shared_base_path_ : field(Area::kAreaPath);
  wrote_ = true;
  finder_->Look(r);
}

std::string SharedBasePath(FileSystem& fs, const ConverterSettings& settings) {
  constexpr size_t kOffset = ImailCfImage::kSharedBasePath;
  constexpr size_t kSize = ImailCfImage::kSharedBasePathSize;
  const std::vector<uint8_t> head =
      ReadHead(fs, RunFilesOf(settings).imail_cf, kOffset + kSize);
  // A missing or short IMAIL.CF gives an empty path, which is never longer than the record's and
  // so raises no cut warning.
  if (head.size() < kOffset + kSize) return "";
  return std::string(CharFieldText(std::span(head).subspan(kOffset, kSize)));
}

ResultStart CarriedOverRecords(FileSystem& fs, const SettingsCheck& check,
                               const Installation& installation) {
  ResultStart start;
  // Set before the early return, since the tables are sized by it even when nothing is kept.
  start.areas = installation.imail_ar.size.value_or(0) / ImailAreaRecord::kSize;
  std::vector<ResultRecord>& kept = start.kept;
  const size_t keep =
      installation.mareas_dat.usable ? check.settings.keep_area_count : 0;
  if (keep == 0) return start;
  const size_t size = LayoutOf(check.settings.layout).record_size;
  const std::vector<uint8_t> old =
      ReadHead(fs, RunFilesOf(check.settings).mareas.data, keep * size);
  // Takes whole records only: with records of 100 bytes and three to keep, a file of 250 bytes
  // gives records 1 and 2. Area 0 marks them as kept.
  for (size_t i = 0; (i + 1) * size <= old.size(); ++i) {
    const std::span<const uint8_t> record(old.data() + i * size, size);
    kept.push_back(FromRecord(static_cast<int>(i) + 1, 0, record));
  }
  return start;
}

void AddResultWarningsOfARun(const SettingsCheck& check,
                             const Installation& installation,
                             const std::string& config,
                             const std::string& argument,
                             WarningList& warnings) {
  InspectionFiles files(config);
  ResultRecords results(check, SharedBasePath(files.host(), check.settings));
  results.CarriedOver(CarriedOverRecords(files.host(), check, installation));
  Console console;
  RunEnd end{0, RunEndKind::kSuccess};
  const std::vector<std::string> arguments = {argument};
  Run(arguments, console, files.overlay(), &results, &end);
  // A run that failed after writing some records still reports on those.
  if (end.kind != RunEndKind::kSuccess && !results.wrote()) return;
  results.MoveWarnings(warnings);
}

}  // namespace balvore::inspect
