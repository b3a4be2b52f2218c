/*
 * Tests one settings line against the keyword rows of its context and carries out each row whose
 * keyword the line contains. ApplyKeywords runs ApplyRows, which hands each match to Act, and Act
 * picks the reader for the row's kind of value. A reader first stores through the row's field
 * operations or into target.selected, then, if there is a teller, describes what was read and what
 * was kept. Storing therefore does not depend on an observer. Places in the facts refer to the
 * teller's unchanged copy, because a value-word row upper-cases the live line.
 */
#include "settings/keyword_reader.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "settings/line_facts.h"
#include "settings/words.h"

namespace balvore {
namespace {

// The facts of a value: the row's width, and where the value stands.
ValueFact FactOf(const KeywordRow& row, const LineTeller& teller) {
  return {.row = row,
          .place = ValuePlace(row.value, teller.Cleaned()),
          .read = ReadAs::kNothing,
          .width = row.stored};
}

// Tells an absent value from an unreadable one. Both leave `number` empty, so the text itself
// decides.
ReadAs NumberRead(const std::optional<int32_t>& number, std::string_view text) {
  if (number) return ReadAs::kNumber;
  return text.empty() ? ReadAs::kMissing : ReadAs::kNotANumber;
}

// Compares the number as read with what the field kept. A group number 300 in a list is kept as
// 44, which gives kCut, while EXCLUDEGROUP 300 is refused by its field and gives kNotStored.
Fit NumberFit(int32_t read, const std::optional<int64_t>& stored) {
  if (!stored) return Fit::kNotStored;
  return *stored == read ? Fit::kWhole : Fit::kCut;
}

// The rest of the line is not looked at, so text after the keyword cannot turn the switch off.
void ReadSwitch(const KeywordRow& row, const KeywordTarget& target,
                LineTeller* teller) {
  row.field.turn_on(target);
  if (teller == nullptr) return;
  ValueFact fact = FactOf(row, *teller);
  fact.value = 1;
  teller->Value(fact);
}

void ReadNumber(const KeywordRow& row, const SettingsLine& line,
                const KeywordTarget& target, LineTeller* teller) {
  const CountedText<255> word = SecondWord(line);
  const std::optional<int32_t> number = ParseNumber(word.View());
  // A missing or unreadable number is stored as 0 rather than skipped, so EXCLUDEGROUP without a
  // number excludes group 0. The result is what the field kept, or nothing when it refused the
  // number.
  const std::optional<int64_t> stored =
      row.field.number(target, number.value_or(0));
  if (teller == nullptr) return;
  ValueFact fact = FactOf(row, *teller);
  fact.read = NumberRead(number, word.View());
  fact.number = number.value_or(0);
  fact.fit = NumberFit(fact.number, stored);
  fact.value = stored.value_or(0);
  teller->Value(fact);
}

// `length` is the length before any cut, so comparing it with the field's capacity shows whether
// characters were lost. A refused text, such as an area name when the exclusion list is full, is
// reported as not stored, even if it was also too long.
void TellText(const KeywordRow& row, size_t length,
              const std::optional<std::string_view>& stored,
              LineTeller& teller) {
  ValueFact fact = FactOf(row, teller);
  fact.read = fact.place.Empty() ? ReadAs::kMissing : ReadAs::kText;
  fact.length = length;
  if (!stored) {
    fact.fit = Fit::kNotStored;
  } else if (length > row.field.capacity) {
    fact.fit = Fit::kCut;
  }
  fact.text = stored.value_or(std::string_view());
  teller.Value(fact);
}

// A path, a name, a GROUP text: the second word, its first characters.
void ReadWord(const KeywordRow& row, const SettingsLine& line,
              const KeywordTarget& target, LineTeller* teller) {
  const CountedText<255> word = SecondWord(line);
  const std::optional<std::string_view> stored =
      row.field.text(target, word.View());
  if (teller != nullptr) TellText(row, word.Length(), stored, *teller);
}

// The second word cut to the field's capacity, then without its first and
// last character: a quoted password of 15 keeps at most 13.
void ReadPassword(const KeywordRow& row, const SettingsLine& line,
                  const KeywordTarget& target, LineTeller* teller) {
  const CountedText<255> word = SecondWord(line);
  std::string_view cut = word.View().substr(0, row.field.capacity);
  // The first and last characters go whatever they are: "AB" in quotes gives AB, but a bare SECRET
  // gives ECRE. Two characters or fewer leave nothing. The size test also keeps substr(1) away
  // from an empty view, where it would throw.
  cut = cut.size() <= 2 ? std::string_view() : cut.substr(1, cut.size() - 2);
  const std::optional<std::string_view> stored = row.field.text(target, cut);
  if (teller != nullptr) TellText(row, word.Length(), stored, *teller);
}

void ReadQuoted(const KeywordRow& row, const SettingsLine& line,
                const KeywordTarget& target, LineTeller* teller) {
  const CountedText<60> quoted = QuotedText(line);
  const std::optional<std::string_view> stored =
      row.field.text(target, quoted.View());
  if (teller == nullptr) return;
  // The length is taken from the cleaned line, since `quoted` can hold no more than 60 characters.
  const Place place = ValuePlace(row.value, teller->Cleaned());
  TellText(row, place.Size(), stored, *teller);
}

// The field's own operation reads the specification from the whole line. The level is parsed a
// second time here only for the facts, to compare the written number with the stored one.
void ReadSecurity(const KeywordRow& row, const SettingsLine& line,
                  const KeywordTarget& target, LineTeller* teller) {
  const SecurityStored stored = row.field.security(target, line);
  if (teller == nullptr) return;
  const std::string_view level = teller->SecondWord().In(teller->Cleaned());
  const std::optional<int32_t> number = ParseNumber(level);
  ValueFact fact = FactOf(row, *teller);
  fact.read = NumberRead(number, level);
  fact.number = number.value_or(0);
  fact.fit = NumberFit(fact.number, stored.level);
  fact.value = stored.level;
  fact.from_imail = stored.from_imail;
  teller->Value(fact);
}

// Upper-cases the line; then the last value word found decides, and none
// found leaves the field as it was.
void ReadValueWord(const KeywordRow& row, SettingsLine& line,
                   const KeywordTarget& target, LineTeller* teller) {
  // This happens with or without a teller, because the rows after this one are then searched in
  // the upper-cased line and may match keywords written in lower case.
  UppercaseLine(line);
  const ValueWord* decided = nullptr;
  // There is no break, so if the line contains several value words, the one latest in the row's
  // list wins, wherever it stands in the line. The search is by substring and also matches inside
  // longer words.
  for (const ValueWord& word : *row.words) {
    if (line.View().find(word.word) != std::string_view::npos) decided = &word;
  }
  if (decided != nullptr) row.field.number(target, decided->value);
  if (teller == nullptr) return;
  ValueFact fact = FactOf(row, *teller);
  fact.read = decided != nullptr ? ReadAs::kValueWord : ReadAs::kNoValueWord;
  fact.fit = decided != nullptr ? Fit::kWhole : Fit::kNotStored;
  if (decided != nullptr) {
    fact.value = decided->value;
    fact.text = decided->word;
  }
  teller->Value(fact);
}

// Unlike a value-word row, this one also writes when nothing is found: a line without YES stores 0
// over whatever an earlier line set.
void ReadYes(const KeywordRow& row, const SettingsLine& line,
             const KeywordTarget& target, LineTeller* teller) {
  const uint8_t yes = YesFlag(line);
  row.field.number(target, yes);
  if (teller == nullptr) return;
  ValueFact fact = FactOf(row, *teller);
  fact.read = yes != 0 ? ReadAs::kYes : ReadAs::kNoYes;
  fact.value = yes;
  teller->Value(fact);
}

void TellGroup(const KeywordRow& row, Place place, std::string_view word,
               const std::optional<int32_t>& number, uint8_t group,
               LineTeller& teller) {
  ValueFact fact = FactOf(row, teller);
  // FactOf gives a group list the whole rest of the line as its place. Each fact here describes a
  // single word, so that word's place replaces it.
  fact.place = place;
  fact.read = NumberRead(number, word);
  fact.number = number.value_or(0);
  fact.fit = NumberFit(fact.number, group);
  fact.value = group;
  teller.Value(fact);
}

// Each word after the first marks the group of its number's low 8 bits; the
// first is always taken, so a line without numbers selects group 0.
void ReadGroupList(const KeywordRow& row, const SettingsLine& line,
                   const KeywordTarget& target, LineTeller* teller) {
  SelectedGroups& selected = *target.selected;
  // The selection starts empty for each :BEGINGROUP line, so groups of an earlier block do not
  // carry over. target.selected must point to a selection here.
  selected.fill(false);
  const std::string_view text = line.View();
  ForEachWordFrom(text, SecondWordStart(text),
                  [&](Place place, std::string_view word) {
                    const std::optional<int32_t> number = ParseNumber(word);
                    // 300 selects group 44, 256 selects group 0 and -1 selects group 255. A word
                    // that is no number counts as 0. A repeated group sets the same flag again but
                    // is still told separately.
                    const auto group = static_cast<uint8_t>(number.value_or(0));
                    selected[group] = true;
                    if (teller != nullptr) {
                      TellGroup(row, place, word, number, group, *teller);
                    }
                  });
}

// One keyword found: its value read and stored. True for a group list.
bool Act(const KeywordRow& row, SettingsLine& line, const KeywordTarget& target,
         LineTeller* teller) {
  // There is no default case, so a compiler that checks enum switches can point out a newly added
  // kind of value. Of the readers, only ReadValueWord changes the line.
  switch (row.value) {
    case ValueKind::kSwitch:
      ReadSwitch(row, target, teller);
      break;
    case ValueKind::kNumber:
      ReadNumber(row, line, target, teller);
      break;
    case ValueKind::kPath:
    case ValueKind::kName:
    case ValueKind::kText:
      ReadWord(row, line, target, teller);
      break;
    case ValueKind::kPassword:
      ReadPassword(row, line, target, teller);
      break;
    case ValueKind::kQuoted:
      ReadQuoted(row, line, target, teller);
      break;
    case ValueKind::kSecurity:
      ReadSecurity(row, line, target, teller);
      break;
    case ValueKind::kValueWord:
      ReadValueWord(row, line, target, teller);
      break;
    case ValueKind::kYes:
      ReadYes(row, line, target, teller);
      break;
    case ValueKind::kGroupList:
      ReadGroupList(row, line, target, teller);
      return true;
  }
  return false;
}

// The pairs of adjacent characters in a line, hashed into 256 bits. A
// keyword whose first two characters are not among them is not in the line,
// so most rows of a line need no search.
class CharacterPairs {
 public:
  explicit CharacterPairs(std::string_view text) {
    for (size_t i = 1; i < text.size(); ++i) Add(text[i - 1], text[i]);
  }
  bool MayHold(std::string_view keyword) const {
    // A keyword shorter than two characters has no pair to look up, so it must go on to the real
    // search.
    if (keyword.size() < 2) return true;
    const uint8_t pair = Pair(keyword[0], keyword[1]);
    return (bits_[pair / 64] >> (pair % 64) & 1) != 0;
  }

 private:
  static uint8_t Pair(char first, char second) {
    // The cast keeps the low 8 bits: N (78) and O (79) give 624 ^ 79 = 575, kept as 63, the top
    // bit of bits_[0]. Different pairs can share a bit, as "nO" does with "NO". That only costs a
    // needless search, since a pair that was added is never reported absent.
    return static_cast<uint8_t>((static_cast<uint8_t>(first) << 3) ^
                                static_cast<uint8_t>(second));
  }
  void Add(char first, char second) {
    const uint8_t pair = Pair(first, second);
    bits_[pair / 64] |= uint64_t{1} << (pair % 64);
  }

  std::array<uint64_t, 4> bits_{};
};

bool ApplyRows(LineContext context, SettingsLine& line,
               const KeywordTarget& target, LineTeller* teller) {
  bool block = false;
  // Upper-casing the line in place leaves this view on its characters.
  const std::string_view text = line.View();
  CharacterPairs pairs(text);
  for (const KeywordRow& row : KeywordsIn(context)) {
    if (!pairs.MayHold(row.keyword)) continue;
    // One search per row, so a repeated keyword acts once, at its first occurrence. Different
    // keywords in one line all act, even inside a value: IMAILPATH C:\NONET sets the path and also
    // turns on NONET.
    const size_t position = text.find(row.keyword);
    if (position == std::string_view::npos) continue;
    // Told before Act runs, so the observer hears of a keyword before its value.
    if (teller != nullptr) teller->Keyword(row, position);
    block |= Act(row, line, target, teller);
    // A value-word row upper-cased the line for the rows after it.
    if (row.value == ValueKind::kValueWord) pairs = CharacterPairs(text);
  }
  return block;
}

}  // namespace

// Does not check that the keyword is in the line. A value-word row still upper-cases `line` for
// the caller.
void ReadValue(const KeywordRow& row, SettingsLine& line,
               const KeywordTarget& target) {
  Act(row, line, target, nullptr);
}

bool ApplyKeywords(LineContext context, SettingsLine& line,
                   const KeywordTarget& target, SettingsObserver* observer) {
  if (observer == nullptr) return ApplyRows(context, line, target, nullptr);
  // Made before any row acts, because it copies the line and a value-word row may change it. End
  // comes after the last row, since it reports the keywords that did not act.
  LineTeller teller(*observer, line, context);
  const bool block = ApplyRows(context, line, target, &teller);
  teller.End();
  return block;
}

}  // namespace balvore
