// Word scanning over a BALVORE.CFG line: only the blank separates words.
#pragma once

#include <cstddef>
#include <string_view>

namespace balvore {

inline constexpr char kBlank = ' ';

// The first position at or after `pos` that is not a blank (or the end).
inline size_t SkipBlanks(std::string_view text, size_t pos) {
  while (pos < text.size() && text[pos] == kBlank) ++pos;
  return pos;
}

// The first position at or after `pos` that is a blank (or the end).
inline size_t SkipWord(std::string_view text, size_t pos) {
  while (pos < text.size() && text[pos] != kBlank) ++pos;
  return pos;
}

// The word that starts at or after `pos` (after blanks), possibly empty;
// `pos` is left behind it.
inline std::string_view NextWord(std::string_view text, size_t& pos) {
  const size_t begin = SkipBlanks(text, pos);
  pos = SkipWord(text, begin);
  return text.substr(begin, pos - begin);
}

// Where the second word begins: past the leading blanks, the first word and
// the blanks after it; the end of the text when there is no second word.
inline size_t SecondWordStart(std::string_view text) {
  return SkipBlanks(text, SkipWord(text, SkipBlanks(text, 0)));
}

}  // namespace balvore
