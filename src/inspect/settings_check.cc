#include "inspect/settings_check.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include <fmt/core.h>

#include "common/run_end.h"
#include "common/char_field.h"
#include "common/record_field.h"
#include "concord/concord_area.h"
#include "imail/imail_area.h"
#include "console/console.h"
#include "files/checked_files.h"
#include "inspect/decode.h"
#include "inspect/imail_areas.h"
#include "inspect/inspect_error.h"
#include "platform/file_exists.h"
#include "reader/read_settings.h"
#include "settings/config_line.h"
#include "settings/group_template.h"
#include "settings/words.h"

namespace balvore::inspect {
namespace {

// How a keyword takes its value, which decides the traps it can fall into.
enum class ValueKind {
  kNone,       // a switch: the keyword alone acts
  kPath,       // the second word, 79 characters
  kNumber,     // the second word's number
  kName,       // the second word, 51 characters (EXCLUDEAREA)
  kGroupList,  // the words after the keyword (:BEGINGROUP)
  kSecurity,   // the line from its second word on
  kPassword,   // the second word without its first and last character
  kWords,      // value words anywhere on the upper-cased line
  kYes,        // YES anywhere on the line
  kGroupText,  // the second word, 3 characters
  kQuoted,     // the text between double quotes, 60 characters
};

struct KeywordRule {
  std::string_view keyword;
  LineContext context;
  ValueKind value;
  int64_t min = 0, max = 0;  // for numbers: what the field holds unchanged
  std::string_view field = "";  // for numbers: the field's width, in words
};

constexpr LineContext kGlobal = LineContext::kGlobal;
constexpr LineContext kBlock = LineContext::kBlock;

// The keywords before the YES options and after them, in the order the
// readers test them.
constexpr KeywordRule kRulesBeforeOptions[] = {
    {"IMAILPATH", kGlobal, ValueKind::kPath},
    {"MAREAPATH", kGlobal, ValueKind::kPath},
    {"CONFIGPATH", kGlobal, ValueKind::kPath},
    {"USEDESCRIPTION", kGlobal, ValueKind::kNone},
    {"NOHIDDEN", kGlobal, ValueKind::kNone},
    {"NONET", kGlobal, ValueKind::kNone},
    {"NOLOCAL", kGlobal, ValueKind::kNone},
    {"NOECHO", kGlobal, ValueKind::kNone},
    {"IMPORTAKA", kGlobal, ValueKind::kNone},
    {"NOBACKUPS", kGlobal, ValueKind::kNone},
    {"CREATEGAMMA2", kGlobal, ValueKind::kNone},
    {"KEEPAREA", kGlobal, ValueKind::kNumber, 0, 65535, "its low 16 bits"},
    {"EXCLUDEGROUP", kGlobal, ValueKind::kNumber, 0, 255, ""},
    {"EXCLUDEAREA", kGlobal, ValueKind::kName},
    {":BEGINGROUP", kGlobal, ValueKind::kGroupList},
    {"READSEC", kBlock, ValueKind::kSecurity},
    {"WRITESEC", kBlock, ValueKind::kSecurity},
    {"SYSOPSEC", kBlock, ValueKind::kSecurity},
    {"PASSWORD", kBlock, ValueKind::kPassword},
    {"STATUS", kBlock, ValueKind::kWords},
    {"USERS", kBlock, ValueKind::kWords},
    {"REPLY", kBlock, ValueKind::kWords},
    {"DAYSOLD", kBlock, ValueKind::kNumber, -32768, 32767, "its low 16 bits"},
    {"DAYSRCVD", kBlock, ValueKind::kNumber, 0, 255, "its low 8 bits"},
    {"MAXMSGS", kBlock, ValueKind::kNumber, INT32_MIN, 65535,
     "its low 16 bits in MAREAS.DAT"},
    {"CHARTABLE", kBlock, ValueKind::kNumber, 0, 255, "its low 8 bits"},
    {"OPENFROM", kBlock, ValueKind::kNumber, 0, 65535, "its low 16 bits"},
    {"OPENTO", kBlock, ValueKind::kNumber, 0, 65535, "its low 16 bits"},
};
constexpr KeywordRule kRulesAfterOptions[] = {
    {"AKA", kBlock, ValueKind::kNumber, -32768, 255,
     "its low 8 bits in MAREAS.DAT"},
    {"GROUP", kBlock, ValueKind::kGroupText},
    {"ORIGIN", kBlock, ValueKind::kQuoted},
};

// Every keyword of both tables, in the order the readers test them; the YES
// options are the rows of the converter's own table.
constexpr auto kRules = [] {
  std::array<KeywordRule, std::size(kRulesBeforeOptions) + kOptionCount +
                              std::size(kRulesAfterOptions)>
      rules{};
  size_t next = 0;
  for (const KeywordRule& rule : kRulesBeforeOptions) rules[next++] = rule;
  for (const AreaOption& option : kAreaOptions) {
    rules[next++] = {option.keyword, kBlock, ValueKind::kYes};
  }
  for (const KeywordRule& rule : kRulesAfterOptions) rules[next++] = rule;
  return rules;
}();

const KeywordRule* RuleOf(std::string_view keyword, LineContext context) {
  for (const KeywordRule& rule : kRules) {
    if (rule.keyword == keyword && rule.context == context) return &rule;
  }
  return nullptr;
}

// Values of the second word in the position of a value.
bool TakesSecondWord(ValueKind value) {
  switch (value) {
    case ValueKind::kPath:
    case ValueKind::kNumber:
    case ValueKind::kName:
    case ValueKind::kGroupList:
    case ValueKind::kSecurity:
    case ValueKind::kPassword:
    case ValueKind::kGroupText:
      return true;
    default:
      return false;
  }
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// A text that NumberFromText reads as 0 because it is zero, not because it
// is malformed: an optional sign, then zeros, or "$" and zeros.
bool WrittenAsZero(std::string_view text) {
  size_t pos = SkipBlanks(text, 0);
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
  if (pos < text.size() && text[pos] == '$') ++pos;
  if (pos == text.size()) return false;
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(pos),
                     text.end(), [](char c) { return c == '0'; });
}

struct Span {
  size_t begin = 0, end = 0;
  bool Holds(size_t from, size_t to) const { return from >= begin && to <= end; }
  bool empty() const { return begin == end; }
};

Span WordAt(std::string_view text, size_t pos) {
  size_t begin = pos;
  while (begin > 0 && text[begin - 1] != kBlank) --begin;
  return {begin, SkipWord(text, pos)};
}

Span FirstWord(std::string_view text) {
  const size_t begin = SkipBlanks(text, 0);
  return {begin, SkipWord(text, begin)};
}

Span SecondWordSpan(std::string_view text) {
  const size_t begin = SecondWordStart(text);
  return {begin, SkipWord(text, begin)};
}

// The text of a quoted value: from after the first double quote to the next
// one or the end of the line; not found without a double quote.
std::optional<Span> QuotedSpan(std::string_view text) {
  const size_t open = text.find('"');
  if (open == std::string_view::npos) return std::nullopt;
  const size_t close = text.find('"', open + 1);
  return Span{open + 1, close == std::string_view::npos ? text.size() : close};
}

// Where the value of the line's first-word keyword lies, if it has one.
Span ValueRegion(std::string_view text, const KeywordRule& rule) {
  switch (rule.value) {
    case ValueKind::kSecurity:
    case ValueKind::kGroupList:
      return {SecondWordStart(text), text.size()};
    case ValueKind::kQuoted:
      if (const auto quoted = QuotedSpan(text)) {
        return {quoted->begin - 1, std::min(text.size(), quoted->end + 1)};
      }
      return {};
    default:
      return TakesSecondWord(rule.value) ? SecondWordSpan(text) : Span{};
  }
}

std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

class Recorder : public SettingsObserver {
 public:
  explicit Recorder(SettingsCheck& check) : check_(check) {}

  void Line(std::string_view read, std::string_view cleaned, size_t length,
            LineContext context) override {
    check_.lines.push_back({static_cast<int>(check_.lines.size()) + 1,
                            std::string(read), std::string(cleaned), length,
                            context, {}, {}});
  }
  void Keyword(std::string_view keyword, size_t position) override {
    check_.lines.back().keywords.push_back({std::string(keyword), position});
    if (keyword == ":BEGINGROUP" &&
        check_.lines.back().context == LineContext::kGlobal) {
      block_line_ = check_.lines.back().number;
    }
  }
  void Stored(std::string_view setting, std::string_view value) override {
    check_.lines.back().stored.push_back({std::string(setting), std::string(value)});
    if (setting == "IMAILPATH") check_.imail_path_written = std::string(value);
    if (setting == "MAREAPATH") check_.marea_path_written = std::string(value);
    if (setting == "CONFIGPATH") check_.config_path_written = std::string(value);
  }
  void BlockEnded(const std::array<bool, 256>& selected, bool closed) override {
    check_.blocks.push_back(
        {block_line_, check_.lines.back().number, selected, closed});
  }

 private:
  SettingsCheck& check_;
  int block_line_ = 0;
};

// A tab with a character other than a blank or a tab on both sides: what
// stands either side of it is one word.
bool TabJoinsWords(std::string_view text) {
  auto part_of_word = [](char c) { return c != kBlank && c != '\t'; };
  for (size_t at = text.find('\t'); at != std::string_view::npos;
       at = text.find('\t', at + 1)) {
    size_t before = at, after = at;
    while (before > 0 && text[before - 1] == '\t') --before;
    while (after + 1 < text.size() && text[after + 1] == '\t') ++after;
    if (before > 0 && after + 1 < text.size() && part_of_word(text[before - 1]) &&
        part_of_word(text[after + 1])) {
      return true;
    }
  }
  return false;
}

class LineWarnings {
 public:
  LineWarnings(const SettingsLine& line, std::vector<Warning>& out)
      : line_(line), text_(line.cleaned), out_(out) {}

  void Derive();

 private:
  void Add(std::string code, std::string message) {
    out_.push_back({line_.number, std::move(code), std::move(message)});
  }
  const KeywordRule* FirstWordRule() const;
  void Placement(const KeywordFound& found, const KeywordRule& rule,
                 const KeywordRule* first);
  void Value(const KeywordRule& rule);
  void Number(const KeywordRule& rule, std::string_view word);
  void GroupList();
  bool OtherContext();
  void NothingActed();
  void LowerCase();

  const SettingsLine& line_;
  std::string_view text_;
  std::vector<Warning>& out_;
};

// The keyword that is the line's first word, when it acted.
const KeywordRule* LineWarnings::FirstWordRule() const {
  const Span first = FirstWord(text_);
  for (const KeywordFound& found : line_.keywords) {
    if (found.position == first.begin &&
        found.keyword.size() == first.end - first.begin) {
      return RuleOf(found.keyword, line_.context);
    }
  }
  return nullptr;
}

void LineWarnings::Derive() {
  if (line_.length > ConfigLine::kCapacity) {
    Add("line-too-long",
        fmt::format("the line has {} characters: only the first 255 are read, "
                    "the rest is skipped",
                    line_.length));
  }
  if (TabJoinsWords(text_)) {
    Add("tab-in-word",
        "a tab does not separate words: the words on either side of it are "
        "read as one");
  }
  const bool misplaced = OtherContext();
  if (line_.keywords.empty()) {
    if (!misplaced) NothingActed();
    return;
  }
  const KeywordRule* first = FirstWordRule();
  for (const KeywordFound& found : line_.keywords) {
    const KeywordRule* rule = RuleOf(found.keyword, line_.context);
    if (rule == nullptr) continue;
    Placement(found, *rule, first);
    Value(*rule);
  }
  LowerCase();
}

void LineWarnings::Placement(const KeywordFound& found,
                             const KeywordRule& rule,
                             const KeywordRule* first) {
  const size_t end = found.position + found.keyword.size();
  const Span word = WordAt(text_, found.position);
  const std::string_view word_text = text_.substr(word.begin, word.end - word.begin);
  if (first != nullptr && first != &rule &&
      ValueRegion(text_, *first).Holds(found.position, end)) {
    Add("keyword-in-value",
        fmt::format("{} inside the value of {} acts as a keyword too",
                    found.keyword, first->keyword));
    return;
  }
  // A keyword that begins the first word is what the line was written for
  // (KEEPAREA=5); its trap is the value, told below.
  const bool begins_line = word.begin == FirstWord(text_).begin;
  if (!(begins_line && word.begin == found.position) &&
      (word.begin != found.position || word.end != end)) {
    Add("keyword-in-value",
        fmt::format("{} inside the word {} acts as a keyword", found.keyword,
                    Quote(word_text)));
    return;
  }
  if (word.begin != FirstWord(text_).begin && TakesSecondWord(rule.value)) {
    const CountedText<255> value = SecondWord(ConfigLine(text_));
    Add("value-not-after-keyword",
        fmt::format("{} is not the first word, so its value is the line's "
                    "second word {}",
                    found.keyword, Quote(value.View())));
  }
}

void LineWarnings::Value(const KeywordRule& rule) {
  const ConfigLine line(text_);
  const std::string word(SecondWord(line).View());
  const bool first = FirstWordRule() == &rule;
  switch (rule.value) {
    case ValueKind::kNumber:
      Number(rule, word);
      break;
    case ValueKind::kGroupList:
      GroupList();
      break;
    case ValueKind::kNone: {
      static const std::set<std::string> kOff = {"NO", "OFF", "FALSE", "0",
                                                 "N", "DISABLE", "DISABLED"};
      if (first && kOff.contains(Upper(word))) {
        Add("switch-value",
            fmt::format("{} takes no value and is turned on by {}: a switch "
                        "can only be turned on",
                        rule.keyword, Quote(word)));
      }
      break;
    }
    case ValueKind::kYes: {
      static const std::set<std::string> kOn = {"Y", "T", "TRUE", "ON", "1",
                                                "J", "JA", "ENABLE", "ENABLED"};
      if (YesFlag(line) == 0 && kOn.contains(Upper(word))) {
        Add("flag-not-yes",
            fmt::format("{} {} turns the flag off: only a line that says YES "
                        "turns it on",
                        rule.keyword, word));
      }
      break;
    }
    case ValueKind::kPassword: {
      const bool quoted = word.size() >= 2 && word.front() == '"' && word.back() == '"';
      if (!word.empty() && !quoted) {
        Add("password-unquoted",
            fmt::format("the password {} is not in double quotes, so it "
                        "loses its first and last character",
                        Quote(word)));
      } else if (quoted && word.size() > 15) {
        Add("text-cut",
            fmt::format("a quoted password keeps at most 13 characters; this "
                        "one has {}",
                        word.size() - 2));
      }
      break;
    }
    case ValueKind::kPath:
      if (word.size() > 79) {
        Add("text-cut",
            fmt::format("the path has {} characters: only its first 79 are kept",
                        word.size()));
      }
      break;
    case ValueKind::kName:
      if (word.size() > 51) {
        Add("text-cut",
            fmt::format("the area name has {} characters: only its first 51 "
                        "are compared",
                        word.size()));
      }
      break;
    case ValueKind::kGroupText:
      if (word.size() > 3) {
        Add("text-cut", fmt::format("GROUP keeps the first 3 characters of {}",
                                    Quote(word)));
      }
      break;
    case ValueKind::kQuoted: {
      const auto quoted = QuotedSpan(text_);
      if (quoted && quoted->end - quoted->begin > 60) {
        Add("text-cut",
            fmt::format("the ORIGIN text has {} characters: only its first "
                        "60 are kept",
                        quoted->end - quoted->begin));
      }
      break;
    }
    case ValueKind::kSecurity: {
      const CountedText<255> rest = RestOfLine(line);
      size_t pos = 0;
      const std::string_view level = NextWord(rest.View(), pos);
      if (NumberFromText(level) == 0 && !WrittenAsZero(level)) {
        Add("bad-number",
            fmt::format("{} has no level number{}: the level reads as 0",
                        rule.keyword,
                        level.empty() ? "" : " (" + Quote(level) + " is none)"));
      }
      break;
    }
    case ValueKind::kWords:
      break;
  }
}

void LineWarnings::Number(const KeywordRule& rule, std::string_view word) {
  const int32_t number = NumberFromText(word);
  if (number == 0 && !WrittenAsZero(word)) {
    Add("bad-number",
        word.empty()
            ? fmt::format("{} has no value after a blank, so it reads as 0",
                          rule.keyword)
            : fmt::format("{} is no number, so {} reads as 0", Quote(word),
                          rule.keyword));
    return;
  }
  if (number >= rule.min && number <= rule.max) return;
  if (rule.keyword == "EXCLUDEGROUP") {
    Add("number-cut",
        fmt::format("there is no group {}: the line has no effect", number));
  } else {
    Add("number-cut",
        fmt::format("{} {} is out of range: the field keeps {}", rule.keyword,
                    number, rule.field));
  }
}

void LineWarnings::GroupList() {
  const std::string_view text = text_;
  size_t pos = SecondWordStart(text);
  do {
    const std::string_view word = NextWord(text, pos);
    const int32_t group = NumberFromText(word);
    if (group == 0 && !WrittenAsZero(word)) {
      Add("bad-number",
          word.empty() ? std::string(":BEGINGROUP names no group, so it "
                                     "selects group 0")
                       : fmt::format("{} is no group number, so it selects "
                                     "group 0 (numbers are separated by blanks)",
                                     Quote(word)));
    } else if (group < 0 || group > 255) {
      Add("number-cut",
          fmt::format("there is no group {}: its low 8 bits select group {}",
                      group, static_cast<uint8_t>(group)));
    }
    pos = SkipBlanks(text, pos);
  } while (pos < text.size());
}

// A keyword of the other table at the start of a word, and not part of a
// keyword that acted (GROUP in EXCLUDEGROUP): it has no effect here.
bool LineWarnings::OtherContext() {
  const LineContext other = line_.context == LineContext::kGlobal
                                ? LineContext::kBlock
                                : LineContext::kGlobal;
  for (const KeywordRule& rule : kRules) {
    if (rule.context != other) continue;
    for (size_t at = text_.find(rule.keyword); at != std::string_view::npos;
         at = text_.find(rule.keyword, at + 1)) {
      if (WordAt(text_, at).begin != at) continue;
      const bool inside_acting = std::any_of(
          line_.keywords.begin(), line_.keywords.end(),
          [&](const KeywordFound& found) {
            return at >= found.position &&
                   at + rule.keyword.size() <= found.position + found.keyword.size();
          });
      if (inside_acting) continue;
      Add("no-effect-here",
          other == LineContext::kGlobal
              ? fmt::format("{} is a global keyword and has no effect inside "
                            "a group block",
                            rule.keyword)
              : fmt::format("{} is a group block keyword and has no effect "
                            "outside a block",
                            rule.keyword));
      return true;
    }
  }
  return false;
}

void LineWarnings::NothingActed() {
  if (text_.find_first_not_of(" \t") == std::string_view::npos) return;
  if (line_.context == LineContext::kBlock &&
      text_.find(":END") != std::string_view::npos) {
    return;
  }
  const std::string upper = Upper(text_);
  for (const KeywordRule& rule : kRules) {
    if (rule.context == line_.context &&
        upper.find(rule.keyword) != std::string::npos) {
      Add("lowercase-ignored",
          fmt::format("{} written in lower case after the first word is not "
                      "found: the line has no effect",
                      rule.keyword));
      return;
    }
  }
  const Span first = FirstWord(text_);
  Add("no-keyword",
      fmt::format("the line holds no keyword and has no effect (is {} a typo?)",
                  Quote(text_.substr(first.begin, first.end - first.begin))));
}

// A keyword in lower case as a later word of a line on which other keywords
// acted: it does not count.
void LineWarnings::LowerCase() {
  const std::string upper = Upper(text_);
  const KeywordRule* first = FirstWordRule();
  const Span value = first != nullptr ? ValueRegion(text_, *first) : Span{};
  for (const KeywordRule& rule : kRules) {
    if (rule.context != line_.context) continue;
    // A keyword that acted: found as written, or after STATUS, USERS or
    // REPLY upper-cased the whole line.
    const bool acted = std::any_of(
        line_.keywords.begin(), line_.keywords.end(),
        [&](const KeywordFound& found) { return found.keyword == rule.keyword; });
    if (acted) continue;
    for (size_t at = upper.find(rule.keyword); at != std::string::npos;
         at = upper.find(rule.keyword, at + 1)) {
      const Span word = WordAt(text_, at);
      if (word.begin != at || word.end != at + rule.keyword.size()) continue;
      if (value.Holds(word.begin, word.end)) continue;
      Add("lowercase-ignored",
          fmt::format("{} is written in lower case and is not the first "
                      "word, so it does not count",
                      Quote(text_.substr(word.begin, word.end - word.begin))));
      break;
    }
  }
}

std::string GroupNumbers(const std::vector<int>& groups) {
  std::string text;
  for (const int group : groups) {
    if (!text.empty()) text += ", ";
    text += std::to_string(group);
  }
  return text;
}

void BlockWarnings(const SettingsCheck& check, std::vector<Warning>& out) {
  for (size_t b = 0; b < check.blocks.size(); ++b) {
    const GroupBlockSeen& block = check.blocks[b];
    if (!block.closed) {
      out.push_back({block.first_line, "block-not-closed",
                     "the file ends inside this group block: no line with :END "
                     "closes it"});
    }
    if (block.selected[0] && b > 0) {
      out.push_back({block.first_line, "group0-not-first",
                     fmt::format("this block names group 0 after the block of "
                                 "line {}: it overwrites every group's "
                                 "template, also those set before",
                                 check.blocks[0].first_line)});
    }
    for (size_t earlier = 0; earlier < b; ++earlier) {
      std::vector<int> again;
      for (int group = 0; group < 256; ++group) {
        if (block.selected[group] && check.blocks[earlier].selected[group]) {
          again.push_back(group);
        }
      }
      if (again.empty()) continue;
      out.push_back(
          {block.first_line, "group-redefined",
           fmt::format("group{} {} {} named by the block of line {} too: this "
                       "block starts from group 0 again and replaces what "
                       "that one set",
                       again.size() > 1 ? "s" : "", GroupNumbers(again),
                       again.size() > 1 ? "were" : "was",
                       check.blocks[earlier].first_line)});
    }
  }
}

}  // namespace

SettingsCheck CheckSettings(FileSystem& fs, std::string_view shown_name) {
  SettingsCheck check;
  check.settings.excluded_areas.entries = std::make_unique<ExcludedAreas::Entries>();
  Console console;
  Files files(fs, console);
  Recorder recorder(check);
  try {
    ReadSettings(console, files, check.settings, check.templates, &recorder);
  } catch (const RunEnd& end) {
    throw InspectError(kExitBadFile,
                       fmt::format("{} cannot be read (DOS error {})",
                                   shown_name, end.exit_code));
  }
  std::vector<Warning> warnings;
  for (const SettingsLine& line : check.lines) {
    LineWarnings(line, warnings).Derive();
  }
  BlockWarnings(check, warnings);
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const Warning& a, const Warning& b) { return a.line < b.line; });
  check.warnings = std::move(warnings);
  return check;
}

namespace {

InstallationFile LookFor(const CountedText<79>& path, std::string_view file,
                         FileSystem& fs, const HostFileSystem& host) {
  InstallationFile found;
  found.role = std::string(file);
  found.dos_name = std::string(path.View()) + std::string(file);
  found.host = host.Describe(found.dos_name);
  found.usable = FileExists(fs, found.dos_name);
  if (found.usable) {
    FileHandle handle;
    uint32_t size = 0;
    if (!fs.OpenForReading(found.dos_name, handle)) {
      if (!fs.Size(handle, size)) found.size = size;
      IgnoreDosError(fs.Close(handle));  // opened only for its size
    }
  }
  return found;
}

std::string_view Reason(const HostEntry& entry) {
  using Kind = HostEntry::Kind;
  switch (entry.kind) {
    case Kind::kNameTooLong:
      return "its name is over 79 characters";
    case Kind::kNoDirectory:
      return "its directory is not there";
    case Kind::kAbsent:
      return "it is not there";
    case Kind::kCaseAmbiguous:
      return "two or more names differ from it only in letter case";
    case Kind::kWriteProtected:
      return "it is write-protected";
    case Kind::kDirectory:
      return "it is a directory";
    case Kind::kLink:
      return "it is a symbolic link";
    case Kind::kOther:
      return "it is not a regular file";
    case Kind::kFile:
      break;
  }
  return "it cannot be opened for reading and writing";
}

bool Present(const InstallationFile& file) {
  using Kind = HostEntry::Kind;
  return file.host.kind != Kind::kAbsent && file.host.kind != Kind::kNoDirectory &&
         file.host.kind != Kind::kNameTooLong;
}

}  // namespace

Installation LookAtInstallation(const ConverterSettings& settings,
                                FileSystem& fs, const HostFileSystem& host) {
  return {LookFor(settings.imail_path, "IMAIL.CF", fs, host),
          LookFor(settings.imail_path, "IMAIL.AR", fs, host),
          LookFor(settings.config_path, "CONFIG.DAT", fs, host),
          LookFor(settings.marea_path, "MAREAS.DAT", fs, host),
          LookFor(settings.marea_path, "MAREAS.BAK", fs, host),
          LookFor(settings.config_path, "CONFIG.BAK", fs, host)};
}

std::vector<Warning> InstallationWarnings(const SettingsCheck& check,
                                          const Installation& installation,
                                          const OverlayFileSystem* after_run) {
  std::vector<Warning> out;
  const ConverterSettings& settings = check.settings;
  auto add = [&out](std::string code, std::string message) {
    out.push_back({std::nullopt, std::move(code), std::move(message)});
  };
  const std::pair<std::string_view, const std::optional<std::string>*> paths[] = {
      {"IMAILPATH", &check.imail_path_written},
      {"MAREAPATH", &check.marea_path_written},
      {"CONFIGPATH", &check.config_path_written}};
  for (const auto& [keyword, written] : paths) {
    if (!written->has_value() || (*written)->empty()) {
      add("root-path",
          fmt::format("{} is {}: it means the root directory \\, not the "
                      "current directory",
                      keyword, written->has_value() ? "empty" : "not set"));
    } else if ((*written)->size() >= 2 && (*written)->at(1) == ':' &&
               std::isalpha(static_cast<unsigned char>((*written)->at(0)))) {
      add("drive-letter",
          fmt::format("{} {} starts with a drive letter, which names a "
                      "directory {} below the current one",
                      keyword, **written, (*written)->substr(0, 2)));
    }
  }
  const std::pair<const InstallationFile*, int> inputs[] = {
      {&installation.config_dat, 1},
      {&installation.imail_cf, 2},
      {&installation.imail_ar, 3}};
  for (const auto& [file, fatal] : inputs) {
    if (file->usable) continue;
    add("missing-file",
        fmt::format("{} ({}) cannot be used: {}; the run would end with fatal "
                    "error {}",
                    file->dos_name, file->host.path, Reason(file->host), fatal));
  }
  const InstallationFile& mareas = installation.mareas_dat;
  if (settings.keep_area_count != 0 && !mareas.usable) {
    add("keep-ignored",
        fmt::format("KEEPAREA {} has no effect: {} cannot be used ({}), so the "
                    "run carries nothing over",
                    settings.keep_area_count, mareas.dos_name, Reason(mareas.host)));
  }
  const size_t record_size = LayoutOf(settings.layout).record_size;
  if (mareas.usable && mareas.size) {
    const uint32_t records = *mareas.size / record_size;
    if (settings.keep_area_count > records) {
      add("keep-too-many",
          fmt::format("KEEPAREA {} is more than the {} records of MAREAS.DAT: "
                      "the run would end with run-time error 100",
                      settings.keep_area_count, records));
    }
    if (*mareas.size % record_size != 0) {
      const size_t other = LayoutOf(settings.layout == AreaLayout::kGamma2
                                        ? AreaLayout::kStandard
                                        : AreaLayout::kGamma2)
                               .record_size;
      add("layout-mismatch",
          fmt::format("MAREAS.DAT has {} bytes, no whole number of {}-byte "
                      "records{}",
                      *mareas.size, record_size,
                      *mareas.size % other == 0
                          ? fmt::format(" ({} the {}-byte layout: {})", "it fits",
                                        other,
                                        settings.layout == AreaLayout::kGamma2
                                            ? "remove CREATEGAMMA2"
                                            : "add CREATEGAMMA2")
                          : ""));
    }
  }
  auto backup = [&](const InstallationFile& bak, const InstallationFile& data) {
    constexpr std::string_view kAside =
        "copy it aside if it holds the files from before the migration";
    if (after_run == nullptr) {
      add("backup-replaced",
          fmt::format("a run would replace the existing {} if its result "
                      "differs from {}: {}",
                      bak.dos_name, data.dos_name, kAside));
      return;
    }
    const std::optional<OverlayFileSystem::Action> change =
        after_run->ChangeOf(bak.dos_name);
    if (!change) return;
    add("backup-replaced",
        fmt::format("the run would {} the existing {}: {}",
                    change == OverlayFileSystem::Action::kDelete ? "delete"
                                                                 : "replace",
                    bak.dos_name, kAside));
  };
  if (!settings.no_backups && mareas.usable && Present(installation.mareas_bak)) {
    backup(installation.mareas_bak, mareas);
  }
  if (!settings.no_backups && settings.import_aka &&
      Present(installation.config_bak)) {
    backup(installation.config_bak, installation.config_dat);
  }
  return out;
}

std::vector<Warning> ExcludedAreaWarnings(const SettingsCheck& check,
                                          FileSystem& fs) {
  std::vector<Warning> out;
  std::vector<std::pair<int, std::string>> excluded;  // line, name
  for (const SettingsLine& line : check.lines) {
    for (const StoredValue& value : line.stored) {
      if (value.setting == "EXCLUDEAREA") excluded.emplace_back(line.number, value.value);
    }
  }
  if (excluded.empty()) return out;
  std::set<std::string> names;
  std::map<std::string, std::string> by_upper;  // letter case kept
  const bool read = ForEachImailArea(
      fs, std::string(check.settings.imail_path.View()) + "IMAIL.AR",
      [&](const ImailAreaView& area) {
        std::string name(CharFieldText(FieldBytes<ImailAreaView::kAreaName>(area.bytes)));
        by_upper.try_emplace(Upper(name), name);
        names.insert(std::move(name));
      });
  if (!read) return out;
  for (const auto& [line, name] : excluded) {
    if (names.contains(name)) continue;
    const auto similar = by_upper.find(Upper(name));
    out.push_back(
        {line, "exclude-matches-nothing",
         similar != by_upper.end()
             ? fmt::format("no IMAIL area is named {}; {} differs only in letter "
                           "case, and letter case counts: nothing is excluded",
                           Quote(name), Quote(similar->second))
             : fmt::format("no IMAIL area is named {}: the line excludes nothing",
                           Quote(name))});
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> TemplateFields(
    const GroupTemplate& t) {
  auto security = [](const SecuritySpec& spec, bool from_imail) {
    std::string text = SecurityField("", spec.bytes, 0).text;
    if (from_imail) text += " (level from IMAIL)";
    return text;
  };
  static constexpr std::string_view kStatus[] = {"BOTH", "PRIVATE", "PUBLIC", "RONLY"};
  static constexpr std::string_view kUsers[] = {"BOTH", "ALIAS", "REALNAME", "ASK"};
  static constexpr std::string_view kReply[] = {"BOTH", "NET", "NORMAL", "NONE"};
  std::vector<std::pair<std::string, std::string>> fields = {
      {"READSEC", security(t.read_sec, t.read_sec_from_imail != 0)},
      {"WRITESEC", security(t.write_sec, t.write_sec_from_imail != 0)},
      {"SYSOPSEC", security(t.sysop_sec, false)},
      {"PASSWORD", std::string(t.password.View())},
      {"STATUS", std::string(kStatus[t.status & 3])},
      {"USERS", std::string(kUsers[t.users & 3])},
      {"REPLY", std::string(kReply[t.reply & 3])},
      {"DAYSOLD", std::to_string(t.days_old)},
      {"DAYSRCVD", std::to_string(t.days_rcvd)},
      {"MAXMSGS", std::to_string(t.max_msgs)},
      {"CHARTABLE", std::to_string(t.char_table)},
      {"OPENFROM", std::to_string(t.open_from)},
      {"OPENTO", std::to_string(t.open_to)},
  };
  for (size_t option = 0; option < kOptionCount; ++option) {
    fields.emplace_back(std::string(kAreaOptions[option].keyword),
                        t.options[option] != 0 ? "YES" : "NO");
  }
  fields.emplace_back("AKA", std::to_string(t.aka));
  fields.emplace_back("GROUP", std::string(t.group.View()));
  fields.emplace_back("ORIGIN", std::string(t.origin.View()));
  return fields;
}

}  // namespace balvore::inspect
