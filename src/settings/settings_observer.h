// SettingsObserver: an optional listener to the reading of BALVORE.CFG. The
// reader tells it the facts of what it did with each line: how the line
// splits into words, each keyword that acted and where it stands, what each
// read and stored, and each keyword whose letters stand in the line but that
// did not act. A caller (the inspector) explains a file from these facts
// alone. The converter passes none; the facts are then not even gathered.
//
// Every place is a position in the line as it was cleaned (comment cut,
// keyword upper-cased); upper-casing the whole line (STATUS, USERS, REPLY)
// moves nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/group_template.h"
#include "settings/keyword_table.h"
#include "settings/words.h"

namespace balvore {

struct LineFacts {
  std::string_view read;     // as read, at most 255 characters
  std::string_view cleaned;  // comment cut, keyword upper-cased
  size_t length;             // every character, also those past the 255th
  LineContext context;
  Place first_word;
  Place second_word;  // empty at the end of the line when there is none
  bool tab_in_word;   // a tab joins what stands either side into one word
};

// Where a keyword found in a line stands among its words.
enum class Standing : uint8_t {
  kFirstWord,         // the line's first word
  kStartOfFirstWord,  // the start of a longer first word (KEEPAREA=5)
  kLaterWord,         // a later word of its own
  kInsideWord,        // part of a longer word (NONET in C:\NONET\MSG)
  kInsideValue,       // inside the value of the first word's keyword
};

struct KeywordFact {
  const KeywordRow& row;
  size_t position;
  Place word;  // the word it stands in
  Standing standing;
  const KeywordRow* value_of;  // kInsideValue: the first word's keyword
};

// How a value read.
enum class ReadAs : uint8_t {
  kNothing,      // a switch reads no value
  kMissing,      // nothing stands where the value is read: empty text, 0
  kNotANumber,   // a word that is no number, read as 0
  kNumber,       // a number
  kText,         // a text
  kValueWord,    // one of the keyword's value words
  kNoValueWord,  // none of them: the field keeps what it held
  kYes,          // the line says YES
  kNoYes,        // it does not: the flag goes off
};

// How what was read went into its field.
enum class Fit : uint8_t {
  kWhole,      // as read
  kCut,        // a number kept its low bits, a text its first characters
  kNotStored,  // nothing changed: no group of that number, a full list,
               // no value word
};

// What one keyword read from its line and what its field then holds. A
// group list gives one fact per group number.
struct ValueFact {
  const KeywordRow& row;
  Place place;  // where the value stands; empty when it has none
  ReadAs read;
  int32_t number = 0;   // a number, or a security level, as read
  size_t length = 0;    // a text: its characters as read, before any cut
  NumberWidth width{};  // a number: the width it was stored in
  Fit fit = Fit::kWhole;
  int64_t value = 0;           // a number, level, flag or group as now held
  std::string_view text = {};  // a text or value word as now held
  bool from_imail = false;     // a security level that IMAIL's replaces
};

enum class IgnoredBecause : uint8_t {
  kLetterCase,  // in lower case where only the first word is upper-cased
  kOutOfPlace,  // a keyword of the other table: a block keyword outside any
                // block, or a global keyword in a line a block swallowed
};

struct IgnoredFact {
  const KeywordRow& row;
  size_t position;
  IgnoredBecause why;
  Place word;  // the word it stands in
  Standing standing;
};

class SettingsObserver {
 public:
  virtual ~SettingsObserver() = default;

  // A line was read; the facts of its keywords follow.
  virtual void Line(const LineFacts& line) = 0;
  // A keyword of the line's table was found and acts; its values follow.
  virtual void Keyword(const KeywordFact& keyword) = 0;
  virtual void Value(const ValueFact& value) = 0;
  // After the line's keywords acted: letters of a keyword that did not act.
  virtual void Ignored(const IgnoredFact& ignored) = 0;
  // A group block ended, with the groups its :BEGINGROUP line selected;
  // `closed` is false when the file ended inside it.
  virtual void BlockEnded(const SelectedGroups& selected, bool closed) = 0;
};

}  // namespace balvore
