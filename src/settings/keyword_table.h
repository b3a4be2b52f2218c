// The keywords of BALVORE.CFG, one row each, in the order the readers test
// them: the global keywords, then those of group blocks. A row says where
// the keyword may stand, how its value is read, the field it stores into,
// and for a number the field's width and sign, the values a run keeps as
// written and whether a negative value stands for the IMAIL area's own.
//
// The global reader and the block reader test a line against the rows of
// its place; the observer's facts name the rows; the inspector's checks and
// the tests of the documented keyword lists read the same rows. A new
// numeric group keyword is one row here, its field in GroupTemplate, and its
// documentation (and, for the area record, where the conversion puts it).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "settings/keyword_fields.h"

namespace balvore {

// Where a keyword may stand, and which table a line is tested against.
enum class LineContext : uint8_t {
  kGlobal,  // a line of the global settings loop
  kBlock,   // a line of a group block, its closing line included
};

// How a keyword's value is read from its line.
enum class ValueKind : uint8_t {
  kSwitch,     // none: the keyword alone turns its switch on
  kPath,       // the second word, a directory
  kNumber,     // the number of the second word
  kName,       // the second word, appended to a list of names
  kGroupList,  // every word after the first, each a group number
  kSecurity,   // the line from its second word on (a specification)
  kPassword,   // the second word without its first and last character
  kValueWord,  // the last of the row's value words in the upper-cased line
  kYes,        // whether the line says YES
  kText,       // the second word
  kQuoted,     // the text between double quotes
};

// Whether the value is the line's second word or starts there, wherever the
// keyword stands.
constexpr bool TakesSecondWord(ValueKind kind) {
  switch (kind) {
    case ValueKind::kPath:
    case ValueKind::kNumber:
    case ValueKind::kName:
    case ValueKind::kGroupList:
    case ValueKind::kSecurity:
    case ValueKind::kPassword:
    case ValueKind::kText:
      return true;
    case ValueKind::kSwitch:
    case ValueKind::kValueWord:
    case ValueKind::kYes:
    case ValueKind::kQuoted:
      break;
  }
  return false;
}

// When the conversion takes the IMAIL area's own value instead.
enum class FromImail : uint8_t {
  kNever,
  kNegative,  // a negative number (a READSEC or WRITESEC level)
  kMinusOne,  // the text -1
};

// The numbers a run keeps as written, through to the MAREAS.DAT record.
struct NumberRange {
  int64_t min = 0;
  int64_t max = 0;

  constexpr bool Holds(int64_t number) const {
    return number >= min && number <= max;
  }
};

struct KeywordRow {
  std::string_view keyword;
  LineContext where;
  ValueKind value;
  KeywordField field;
  NumberWidth stored{};  // a number: its field's width and sign
  NumberRange range{};   // a number: what a run keeps as written
  FromImail from_imail = FromImail::kNever;
  const ValueWords* words = nullptr;  // kValueWord: the words and values
};

// Every row, the global ones first.
std::span<const KeywordRow> KeywordTable();
// The rows a line of `context` is tested against, in order.
std::span<const KeywordRow> KeywordsIn(LineContext context);
// The row of `keyword`; null when there is none.
const KeywordRow* FindKeywordRow(std::string_view keyword);

// What closes a group block: the first block line that contains it (case
// sensitive), after that line's keywords have acted.
inline constexpr std::string_view kBlockEnd = ":END";

}  // namespace balvore
