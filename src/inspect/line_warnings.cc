/*
 * Turns the facts gathered about each settings line and group block into warnings, without reading
 * the settings text anew. LineWarnings runs one LineCheck over each line, then BlockWarnings over
 * the blocks, and all of them append to the same vector, which is sorted by line number at the
 * end. Within a line, Derive fixes the order: first how the line was cut into words, then a
 * keyword of the wrong table, then the placement and values of each keyword that acted. A line
 * without an acting keyword takes a shorter path that explains why it has no effect.
 */
#include "inspect/line_warnings.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/core.h>

namespace balvore::inspect {
namespace {

using enum WarningCode;

// Quotes inside `text` are not escaped: the result is for a person to read in a message, not for
// parsing.
std::string Quote(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Only a to z change, whatever the locale; bytes outside ASCII stay as they are.
std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// Words that mean "off" or "on" to a reader who has not met BALVORE.CFG.
bool SaysOff(std::string_view word) {
  // The words must stand here in upper case, because the lookup raises the asked word first: "off"
  // and "Off" both find OFF.
  static const std::set<std::string> kOff = {"NO", "OFF",     "FALSE",   "0",
                                             "N",  "DISABLE", "DISABLED"};
  return kOff.contains(Upper(word));
}

// YES is not in the set: Flag asks only after the value was read as kNoYes, so the set holds the
// words that look like a yes but do not count as one.
bool SaysOn(std::string_view word) {
  static const std::set<std::string> kOn = {"Y", "T",  "TRUE",   "ON",     "1",
                                            "J", "JA", "ENABLE", "ENABLED"};
  return kOn.contains(Upper(word));
}

// The low bits a number field keeps as written: whole bytes, enough for the
// top of its range.
int KeptBits(const KeywordRow& row) {
  // The bit width of the largest value, rounded up to whole bytes: a maximum of 255 needs 8 bits
  // and keeps 8, a maximum of 1000 needs 10 and keeps 16. The division must come before the
  // multiplication, since it drops the remainder.
  const int bits = std::bit_width(static_cast<uint64_t>(row.range.max));
  return (bits + 7) / 8 * 8;
}

// The warnings of one line, from its facts.
class LineCheck {
 public:
  // Keeps references to both arguments, so the line and the vector must outlive the check.
  LineCheck(const SettingsLine& line, std::vector<Warning>& out)
      : line_(line), out_(out) {}

  void Derive();

 private:
  void Add(WarningCode code, std::string message) {
    out_.push_back({line_.number, code, std::move(message)});
  }
  // Places are looked up in the cleaned text, so the words a warning quotes are those of the
  // cleaned line.
  std::string_view TextAt(Place place) const { return place.In(line_.cleaned); }
  // The line's second word, wherever the keyword itself stands. Switch, Flag and SecurityLevel
  // judge by it, and Placement names it as the value of a later keyword.
  std::string_view SecondWord() const { return TextAt(line_.second_word); }

  void Words();
  bool OutOfPlace();
  void NothingActed();
  void Placement(const KeywordSeen& keyword);
  void Values(const KeywordSeen& keyword);
  void Value(const KeywordRow& row, const ValueSeen& value);
  void Number(const KeywordRow& row, const ValueSeen& value);
  void Group(const ValueSeen& value);
  void Switch(const KeywordSeen& keyword);
  void Flag(const KeywordRow& row, const ValueSeen& value);
  void Password(const ValueSeen& value);
  void TextCut(const KeywordRow& row, const ValueSeen& value);
  void SecurityLevel(const KeywordRow& row, const ValueSeen& value);
  void LetterCase();

  const SettingsLine& line_;
  std::vector<Warning>& out_;
};

// OutOfPlace runs on each line, but its result counts only when no keyword acted: the line's lack
// of effect is then explained already, and NothingActed would say it twice. LetterCase is for
// lines with acting keywords; on the others NothingActed looks for lower case itself.
void LineCheck::Derive() {
  Words();
  const bool out_of_place = OutOfPlace();
  if (line_.keywords.empty()) {
    if (!out_of_place) NothingActed();
    return;
  }
  for (const KeywordSeen& keyword : line_.keywords) {
    Placement(keyword);
    Values(keyword);
  }
  LetterCase();
}

// How the line was cut into words.
void LineCheck::Words() {
  // `length` counts the whole line and `read` holds what was taken of it, so a line of 300
  // characters with 255 read is warned about, and one of 255 is not.
  if (line_.length > line_.read.size()) {
    Add(kLineTooLong,
        fmt::format("the line has {} characters: only the first 255 are read, "
                    "the rest is skipped",
                    line_.length));
  }
  if (line_.tab_in_word) {
    Add(kTabInWord,
        "a tab does not separate words: the words on either side of it are "
        "read as one");
  }
}

// The first keyword of the other table: it has no effect here.
bool LineCheck::OutOfPlace() {
  // The search stops at the first one, so a line with several such keywords gets one warning.
  // Keywords ignored for their letter case are passed over here and left to NothingActed or
  // LetterCase.
  const auto found = std::find_if(line_.ignored.begin(), line_.ignored.end(),
                                  [](const IgnoredSeen& i) {
                                    return i.why == IgnoredBecause::kOutOfPlace;
                                  });
  if (found == line_.ignored.end()) return false;
  // The context tells which table the keyword came from: what is out of place inside a block is a
  // global keyword, and elsewhere a block keyword.
  Add(kNoEffectHere,
      line_.context == LineContext::kBlock
          ? fmt::format("{} is a global keyword and has no effect inside a "
                        "group block",
                        found->row->keyword)
          : fmt::format("{} is a group block keyword and has no effect "
                        "outside a block",
                        found->row->keyword));
  return true;
}

// Blank lines and lines that close a block are not expected to hold a keyword and stay silent.
// Otherwise a keyword passed over for its lower case is the better explanation and replaces the
// general warning.
void LineCheck::NothingActed() {
  if (line_.cleaned.find_first_not_of(" \t") == std::string::npos) return;
  if (line_.closes_block) return;
  // Only the first such keyword is told, whatever its standing; LetterCase, on lines where
  // something acted, goes through all of them.
  const auto lower = std::find_if(line_.ignored.begin(), line_.ignored.end(),
                                  [](const IgnoredSeen& i) {
                                    return i.why == IgnoredBecause::kLetterCase;
                                  });
  if (lower != line_.ignored.end()) {
    Add(kLowercaseIgnored,
        fmt::format("{} written in lower case after the first word is not "
                    "found: the line has no effect",
                    lower->row->keyword));
    return;
  }
  Add(kNoKeyword,
      fmt::format("the line holds no keyword and has no effect (is {} a "
                  "typo?)",
                  Quote(TextAt(line_.first_word))));
}

// Gives at most one warning, about where the keyword stands; what it reads as its value is left to
// Values.
void LineCheck::Placement(const KeywordSeen& keyword) {
  const std::string_view name = keyword.row->keyword;
  switch (keyword.standing) {
    // This standing needs value_of to be set, since the message names the keyword whose value
    // holds this one.
    case Standing::kInsideValue:
      Add(kKeywordInValue,
          fmt::format("{} inside the value of {} acts as a keyword too", name,
                      keyword.value_of->keyword));
      break;
    case Standing::kInsideWord:
      Add(kKeywordInValue,
          fmt::format("{} inside the word {} acts as a keyword", name,
                      Quote(TextAt(keyword.word))));
      break;
    case Standing::kLaterWord:
      // A keyword that does not read the second word loses nothing by standing later, so it gets
      // no warning.
      if (!TakesSecondWord(keyword.row->value)) break;
      Add(kValueNotAfterKeyword,
          fmt::format("{} is not the first word, so its value is the line's "
                      "second word {}",
                      name, Quote(SecondWord())));
      break;
    case Standing::kFirstWord:
    case Standing::kStartOfFirstWord:
      // What the line was written for (KEEPAREA=5): its trap is the value.
      break;
  }
}

// A switch is judged once, by the second word, and its list of values is not looked at. Other
// keywords get one check for each value, and none when the list is empty.
void LineCheck::Values(const KeywordSeen& keyword) {
  const KeywordRow& row = *keyword.row;
  if (row.value == ValueKind::kSwitch) return Switch(keyword);
  for (const ValueSeen& value : keyword.values) Value(row, value);
}

// The kinds not named here end in TextCut, which itself drops those without a text field.
void LineCheck::Value(const KeywordRow& row, const ValueSeen& value) {
  switch (row.value) {
    case ValueKind::kNumber:
      return Number(row, value);
    case ValueKind::kGroupList:
      return Group(value);
    case ValueKind::kYes:
      return Flag(row, value);
    case ValueKind::kPassword:
      return Password(value);
    case ValueKind::kSecurity:
      return SecurityLevel(row, value);
    default:
      return TextCut(row, value);
  }
}

// The order of the tests matters: the first two cases have no number to judge, and a number that
// is not stored at all must not be described as cut to its low bits.
void LineCheck::Number(const KeywordRow& row, const ValueSeen& value) {
  if (value.read == ReadAs::kMissing) {
    Add(kBadNumber, fmt::format("{} has no value after a blank, so it reads "
                                "as 0",
                                row.keyword));
  } else if (value.read == ReadAs::kNotANumber) {
    Add(kBadNumber, fmt::format("{} is no number, so {} reads as 0",
                                Quote(TextAt(value.place)), row.keyword));
  } else if (value.fit == Fit::kNotStored) {
    Add(kNumberCut, fmt::format("there is no group {}: the line has no effect",
                                value.number));
  } else if (!row.range.Holds(value.number)) {
    // With a range up to 255, the value 300 keeps its low 8 bits, which is 44. MAREAS.DAT is named
    // only when the stored field is wider than the kept part, for example 8 bits kept in a field
    // of 16.
    const int bits = KeptBits(row);
    Add(kNumberCut,
        fmt::format("{} {} is out of range: the field keeps its low {} bits{}",
                    row.keyword, value.number, bits,
                    bits < row.stored.bits ? " in MAREAS.DAT" : ""));
  }
}

// A missing or unreadable number still selects a group, namely 0, so the message names it. For a
// cut number both are told: 300 in a width of 8 bits selects group 44.
void LineCheck::Group(const ValueSeen& value) {
  if (value.read == ReadAs::kMissing) {
    Add(kBadNumber, ":BEGINGROUP names no group, so it selects group 0");
  } else if (value.read == ReadAs::kNotANumber) {
    Add(kBadNumber,
        fmt::format("{} is no group number, so it selects group 0 (numbers "
                    "are separated by blanks)",
                    Quote(TextAt(value.place))));
  } else if (value.fit == Fit::kCut) {
    Add(kNumberCut,
        fmt::format("there is no group {}: its low {} bits select group {}",
                    value.number, value.width.bits, value.value));
  }
}

// A switch turned on by a line that seems to turn it off.
void LineCheck::Switch(const KeywordSeen& keyword) {
  // Only a switch that starts the line is judged: for a later one, the second word may be the
  // switch itself or belong to another keyword.
  if (keyword.standing != Standing::kFirstWord || !SaysOff(SecondWord())) {
    return;
  }
  Add(kSwitchValue,
      fmt::format("{} takes no value and is turned on by {}: a switch can "
                  "only be turned on",
                  keyword.row->keyword, Quote(SecondWord())));
}

// Silent for NO or any other word that does not look like a yes, because there the flag does what
// the line seems to say.
void LineCheck::Flag(const KeywordRow& row, const ValueSeen& value) {
  if (value.read != ReadAs::kNoYes || !SaysOn(SecondWord())) return;
  Add(kFlagNotYes,
      fmt::format("{} {} turns the flag off: only a line that says YES turns "
                  "it on",
                  row.keyword, SecondWord()));
}

void LineCheck::Password(const ValueSeen& value) {
  const std::string_view word = TextAt(value.place);
  // The length test keeps a word of one single quote character from counting as both the opening
  // and the closing quote.
  const bool quoted =
      word.size() >= 2 && word.front() == '"' && word.back() == '"';
  // An empty word gets no warning. For the unquoted word abcdef the warning means that bcde is
  // left.
  if (!word.empty() && !quoted) {
    // The password itself is not quoted: a warning shows no secret.
    Add(kPasswordUnquoted,
        "the password is not in double quotes, so it loses its first and last "
        "character");
  } else if (quoted && value.fit == Fit::kCut) {
    // The word's size includes both quotes: 16 characters make a password of 14, one more than is
    // kept.
    Add(kTextCut, fmt::format("a quoted password keeps at most 13 "
                              "characters; this one has {}",
                              word.size() - 2));
  }
}

// A text longer than its field (nothing for a value without a text field).
void LineCheck::TextCut(const KeywordRow& row, const ValueSeen& value) {
  // A capacity of 0 marks a value without a text field. A text exactly as long as its field fits:
  // with a capacity of 8, a length of 9 is the first to be warned about.
  const size_t capacity = row.field.capacity;
  if (capacity == 0 || value.length <= capacity) return;
  switch (row.value) {
    case ValueKind::kPath:
      return Add(kTextCut, fmt::format("the path has {} characters: only its "
                                       "first {} are kept",
                                       value.length, capacity));
    case ValueKind::kName:
      return Add(kTextCut, fmt::format("the area name has {} characters: only "
                                       "its first {} are compared",
                                       value.length, capacity));
    case ValueKind::kQuoted:
      return Add(kTextCut, fmt::format("the {} text has {} characters: only "
                                       "its first {} are kept",
                                       row.keyword, value.length, capacity));
    default:
      return Add(kTextCut, fmt::format("{} keeps the first {} characters of {}",
                                       row.keyword, capacity,
                                       Quote(TextAt(value.place))));
  }
}

// The level is looked for in the second word. When there is none, the bracketed part of the
// message is left out instead of quoting nothing.
void LineCheck::SecurityLevel(const KeywordRow& row, const ValueSeen& value) {
  if (value.read == ReadAs::kNumber) return;
  const std::string_view level = SecondWord();
  Add(kBadNumber,
      fmt::format("{} has no level number{}: the level reads as 0", row.keyword,
                  level.empty() ? "" : " (" + Quote(level) + " is none)"));
}

// A keyword in lower case as a later word of a line on which other keywords
// acted: it does not count. One warning for each such keyword.
void LineCheck::LetterCase() {
  // Rows already told, compared by address, so a keyword that appears twice with the same row is
  // warned about once.
  std::vector<const KeywordRow*> told;
  for (const IgnoredSeen& ignored : line_.ignored) {
    // Lower-case matches inside a word or a value are skipped; only a whole later word gets this
    // warning.
    if (ignored.why != IgnoredBecause::kLetterCase ||
        ignored.standing != Standing::kLaterWord ||
        std::find(told.begin(), told.end(), ignored.row) != told.end()) {
      continue;
    }
    told.push_back(ignored.row);
    Add(kLowercaseIgnored,
        fmt::format("{} is written in lower case and is not the first word, "
                    "so it does not count",
                    Quote(TextAt(ignored.word))));
  }
}

// Groups 1, 5 and 7 become "1, 5, 7"; an empty list gives an empty text.
std::string GroupNumbers(const std::vector<int>& groups) {
  std::string text;
  for (const int group : groups) {
    if (!text.empty()) text += ", ";
    text += std::to_string(group);
  }
  return text;
}

// The groups that both blocks name.
std::vector<int> NamedByBoth(const GroupBlockSeen& a, const GroupBlockSeen& b) {
  std::vector<int> groups;
  // `selected` must have an entry for each number from 0 to 255. The result is in ascending order,
  // which is also the order in the message.
  for (int group = 0; group < 256; ++group) {
    if (a.selected[group] && b.selected[group]) groups.push_back(group);
  }
  return groups;
}

// One warning for the pair of blocks, however many groups they share, placed on the first line of
// the later block. A single shared group 3 reads "group 3 was", groups 3 and 5 read "groups 3, 5
// were".
void Redefined(const GroupBlockSeen& block, const GroupBlockSeen& earlier,
               std::vector<Warning>& out) {
  const std::vector<int> again = NamedByBoth(block, earlier);
  if (again.empty()) return;
  const bool several = again.size() > 1;
  out.push_back(
      {block.first_line, kGroupRedefined,
       fmt::format("group{} {} {} named by the block of line {} too: this "
                   "block starts from group 0 again and replaces what that "
                   "one set",
                   several ? "s" : "", GroupNumbers(again),
                   several ? "were" : "was", earlier.first_line)});
}

// The blocks are expected in file order, because the index alone decides which of two is the
// earlier.
void BlockWarnings(const SettingsCheck& check, std::vector<Warning>& out) {
  for (size_t b = 0; b < check.blocks.size(); ++b) {
    const GroupBlockSeen& block = check.blocks[b];
    if (!block.closed) {
      out.push_back({block.first_line, kBlockNotClosed,
                     "the file ends inside this group block: no line with "
                     ":END closes it"});
    }
    // Group 0 in the first block overwrites no earlier block, so only later blocks are warned,
    // with the first block's line as the reference.
    if (block.selected[0] && b > 0) {
      out.push_back({block.first_line, kGroup0NotFirst,
                     fmt::format("this block names group 0 after the block of "
                                 "line {}: it overwrites every group's "
                                 "template, also those set before",
                                 check.blocks[0].first_line)});
    }
    // Each earlier block is compared on its own, so a third block that repeats groups of both
    // others gets two warnings.
    for (size_t earlier = 0; earlier < b; ++earlier) {
      Redefined(block, check.blocks[earlier], out);
    }
  }
}

}  // namespace

std::vector<Warning> LineWarnings(const SettingsCheck& check) {
  std::vector<Warning> warnings;
  for (const SettingsLine& line : check.lines) {
    LineCheck(line, warnings).Derive();
  }
  BlockWarnings(check, warnings);
  std::stable_sort(
      warnings.begin(), warnings.end(),
      [](const Warning& a, const Warning& b) { return a.line < b.line; });
  return warnings;
}

}  // namespace balvore::inspect
