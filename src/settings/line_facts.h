// LineTeller: the facts of one line for a SettingsObserver, gathered while
// its keywords act. Only a reading with an observer makes one.
#pragma once

#include <cstddef>
#include <vector>

#include "settings/keyword_table.h"
#include "settings/settings_line.h"
#include "settings/settings_observer.h"

namespace balvore {

// Where a keyword of `kind` finds its value in `line`; empty for a kind
// whose value has no place of its own (a switch, value words, YES).
Place ValuePlace(ValueKind kind, std::string_view line);

class LineTeller {
 public:
  // `line` as cleaned, before any keyword acted.
  LineTeller(SettingsObserver& observer, const SettingsLine& line,
             LineContext context);

  void Keyword(const KeywordRow& row, size_t position);
  void Value(const ValueFact& fact) { observer_.Value(fact); }
  // After the last row: the keywords that did not act.
  void End();

  std::string_view Cleaned() const { return cleaned_.View(); }
  Place SecondWord() const { return second_word_; }

 private:
  Standing StandingOf(const KeywordRow& row, size_t position) const;
  bool Acted(const KeywordRow& row) const;
  bool InsideActingKeyword(Place keyword) const;
  void TellLetterCase(const KeywordRow& row, std::string_view upper);
  void TellOutOfPlace(const KeywordRow& row);
  void Tell(const KeywordRow& row, size_t position, IgnoredBecause why);

  SettingsObserver& observer_;
  const LineContext context_;
  const SettingsLine cleaned_;
  const Place first_word_;
  const Place second_word_;
  const KeywordRow* first_keyword_ = nullptr;  // the first word, exactly
  Place first_value_;                          // where its value stands
  std::vector<std::pair<const KeywordRow*, Place>> acted_;
};

}  // namespace balvore
