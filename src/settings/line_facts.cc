/*
 * Works out, for an observer, where each acting keyword stands in its line and which keywords are
 * present without acting. The constructor copies the line and finds out whether its first word is
 * a keyword with a value. Keyword then records each row as it acts, and End uses that record to
 * find the rest, so it must come last. Positions refer to the unchanged copy, which upper-casing
 * elsewhere does not touch.
 */
#include "settings/line_facts.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace balvore {
namespace {

LineContext OtherContext(LineContext context) {
  return context == LineContext::kGlobal ? LineContext::kBlock
                                         : LineContext::kGlobal;
}

// Calls fn(position) for every occurrence of `keyword` in `text`.
template <typename Fn>
void ForEachOccurrence(std::string_view text, std::string_view keyword, Fn fn) {
  // The search resumes one character further on, so overlapping occurrences are found too.
  for (size_t at = text.find(keyword); at != std::string_view::npos;
       at = text.find(keyword, at + 1)) {
    fn(at);
  }
}

}  // namespace

Place ValuePlace(ValueKind kind, std::string_view line) {
  switch (kind) {
    case ValueKind::kSecurity:
    case ValueKind::kGroupList:
      return {SecondWordStart(line), line.size()};
    case ValueKind::kQuoted:
      // A line without quoted text gives an empty place, which the reader reports as a missing
      // value.
      return QuotedPlace(line).value_or(Place{});
    default:
      return TakesSecondWord(kind) ? SecondWordPlace(line) : Place{};
  }
}

LineTeller::LineTeller(SettingsObserver& observer, const SettingsLine& line,
                       LineContext context)
    : observer_(observer),
      context_(context),
      cleaned_(line),
      first_word_(FirstWordPlace(line.View())),
      second_word_(SecondWordPlace(line.View())) {
  const std::string_view first = first_word_.In(Cleaned());
  for (const KeywordRow& row : KeywordsIn(context)) {
    // The whole first word must match, letter case included: KEEPAREA counts, KEEPAREAS does not.
    // No two rows share a keyword, so the first match is the only one.
    if (row.keyword != first) continue;
    first_keyword_ = &row;
    first_value_ = ValuePlace(row.value, Cleaned());
    break;
  }
}

void LineTeller::Keyword(const KeywordRow& row, size_t position) {
  // Rows are remembered by address. That works because both searches go through the same static
  // table.
  acted_.emplace_back(&row, Place{position, position + row.keyword.size()});
  const Standing standing = StandingOf(row, position);
  observer_.Keyword(
      {row, position, WordAround(Cleaned(), position), standing,
       standing == Standing::kInsideValue ? first_keyword_ : nullptr});
}

void LineTeller::End() {
  SettingsLine upper = cleaned_;
  UppercaseLine(upper);
  // Rows that acted are skipped, including those that matched only after a value-word row
  // upper-cased the line.
  for (const KeywordRow& row : KeywordsIn(context_)) {
    if (!Acted(row)) TellLetterCase(row, upper.View());
  }
  for (const KeywordRow& row : KeywordsIn(OtherContext(context_))) {
    TellOutOfPlace(row);
  }
}

// The value of the first keyword is tested first, so NONET in IMAILPATH C:\NONET is inside a
// value. After KEEPAREA 5, NONET is a later word, while NONETS only contains the keyword and
// counts as inside a word. NONETS at the start of a line is the start of the first word.
Standing LineTeller::StandingOf(const KeywordRow& row, size_t position) const {
  const Place keyword{position, position + row.keyword.size()};
  if (first_keyword_ != nullptr && first_keyword_ != &row &&
      first_value_.Holds(keyword)) {
    return Standing::kInsideValue;
  }
  const Place word = WordAround(Cleaned(), position);
  if (word.begin != position) return Standing::kInsideWord;
  if (word.begin == first_word_.begin) {
    return word == keyword ? Standing::kFirstWord : Standing::kStartOfFirstWord;
  }
  return word == keyword ? Standing::kLaterWord : Standing::kInsideWord;
}

bool LineTeller::Acted(const KeywordRow& row) const {
  return std::any_of(acted_.begin(), acted_.end(),
                     [&](const auto& acted) { return acted.first == &row; });
}

bool LineTeller::InsideActingKeyword(Place keyword) const {
  return std::any_of(acted_.begin(), acted_.end(), [&](const auto& acted) {
    return acted.second.Holds(keyword);
  });
}

// Found only once the line is upper-cased: written in lower case where the
// line keeps its letter case.
void LineTeller::TellLetterCase(const KeywordRow& row, std::string_view upper) {
  // Upper-casing keeps each character in its position, so `at` is valid in the cleaned line as
  // well.
  ForEachOccurrence(upper, row.keyword, [&](size_t at) {
    Tell(row, at, IgnoredBecause::kLetterCase);
  });
}

// A keyword of the other table at the start of a word, not inside a keyword
// that acted (GROUP of EXCLUDEGROUP).
void LineTeller::TellOutOfPlace(const KeywordRow& row) {
  ForEachOccurrence(Cleaned(), row.keyword, [&](size_t at) {
    const Place keyword{at, at + row.keyword.size()};
    // This return leaves only the lambda, and the search goes on to the next occurrence.
    if (WordAround(Cleaned(), at).begin != at) return;
    if (InsideActingKeyword(keyword)) return;
    Tell(row, at, IgnoredBecause::kOutOfPlace);
  });
}

void LineTeller::Tell(const KeywordRow& row, size_t position,
                      IgnoredBecause why) {
  observer_.Ignored({row, position, why, WordAround(Cleaned(), position),
                     StandingOf(row, position)});
}

}  // namespace balvore
