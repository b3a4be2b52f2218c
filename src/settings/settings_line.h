// The BALVORE.CFG line scanner: cleaning of the current line and the value
// extractors that both readers (global settings, group blocks) share.
//
// A word is a maximal run of characters other than the blank (32); a tab or
// any other character belongs to the word it stands in. Upper-casing changes
// only a..z. None of these operations fails: a missing text is empty, a
// missing or malformed number is 0.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "common/counted_text.h"
#include "settings/words.h"

namespace balvore {

// The line being processed. ReadSettingsLine (reader/config_file.h)
// replaces it; StripComment, UppercaseKeyword and UppercaseLine change it in
// place, and the change is seen by every later test on the same line.
using SettingsLine = CountedText<255>;

// What ReadSettingsLine does to a line once read: StripComment, then
// UppercaseKeyword.
void CleanSettingsLine(SettingsLine& line);

// Cuts the line before its first semicolon (no quoting rules).
void StripComment(SettingsLine& line);
// Upper-cases everything before the second word: the leading blanks, the
// first word and the blanks after it. Without a second word, the whole line.
void UppercaseKeyword(SettingsLine& line);
// Upper-cases the whole line.
void UppercaseLine(SettingsLine& line);

// The second word; empty when the line has fewer than two words.
CountedText<255> SecondWord(const SettingsLine& line);
// NumberFromText of the second word.
int32_t SecondWordNumber(const SettingsLine& line);
// The line from the first character of its second word to its end, later
// words and trailing blanks included; empty without a second word.
CountedText<255> RestOfLine(const SettingsLine& line);
// 1 when an upper-cased copy of the whole line contains "YES", else 0.
uint8_t YesFlag(const SettingsLine& line);
// The text after the first double quote up to the next one (or the end of
// the line), at most 60 characters; empty when the line holds no quote.
CountedText<60> QuotedText(const SettingsLine& line);
// Where that text stands in the line, before it is cut to 60 characters;
// none when the line holds no double quote.
std::optional<Place> QuotedPlace(std::string_view line);

// The one number rule of all settings: leading blanks, an optional sign,
// then decimal digits in the signed 32-bit range, or "$" and hex digits of at
// most 32 significant bits taken as a signed 32-bit value ($FFFFFFFF is -1).
// The digits must run to the end of the text; anything else yields 0.
int32_t NumberFromText(std::string_view text);
// The same rule, telling a text that is no number (none) from one that is 0.
std::optional<int32_t> ParseNumber(std::string_view text);

}  // namespace balvore
