// Word scanning over a BALVORE.CFG line: only the blank separates words.
#pragma once

#include <cstddef>
#include <string_view>

namespace balvore {

inline constexpr char kBlank = ' ';

// A stretch of a line, [begin, end), by character positions.
struct Place {
  size_t begin = 0;
  size_t end = 0;

  size_t Size() const { return end - begin; }
  bool Empty() const { return begin == end; }
  bool Holds(Place inner) const {
    return inner.begin >= begin && inner.end <= end;
  }
  std::string_view In(std::string_view text) const {
    return text.substr(begin, Size());
  }
  friend bool operator==(Place, Place) = default;
};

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

// The place of the word that starts at or after `pos`, possibly empty.
inline Place WordPlaceFrom(std::string_view text, size_t pos) {
  const size_t begin = SkipBlanks(text, pos);
  return {begin, SkipWord(text, begin)};
}

inline Place FirstWordPlace(std::string_view text) {
  return WordPlaceFrom(text, 0);
}

inline Place SecondWordPlace(std::string_view text) {
  return WordPlaceFrom(text, SecondWordStart(text));
}

// The word that position `pos` stands in.
inline Place WordAround(std::string_view text, size_t pos) {
  size_t begin = pos;
  while (begin > 0 && text[begin - 1] != kBlank) --begin;
  return {begin, SkipWord(text, pos)};
}

// Calls fn(place, word) for each word from `pos` on: the word that starts
// there is always taken, even when empty, then every further one.
template <typename Fn>
void ForEachWordFrom(std::string_view text, size_t pos, Fn fn) {
  do {
    const Place place = WordPlaceFrom(text, pos);
    fn(place, place.In(text));
    pos = SkipBlanks(text, place.end);
  } while (pos < text.size());
}

// True when a tab (or a run of tabs) stands between two characters that are
// neither blanks nor tabs: what stands either side of it is one word.
inline bool TabJoinsWords(std::string_view text) {
  auto part_of_word = [](char c) { return c != kBlank && c != '\t'; };
  for (size_t at = text.find('\t'); at != std::string_view::npos;
       at = text.find('\t', at)) {
    const size_t after = text.find_first_not_of('\t', at);
    if (at > 0 && after != std::string_view::npos &&
        part_of_word(text[at - 1]) && part_of_word(text[after])) {
      return true;
    }
    if (after == std::string_view::npos) return false;
    at = after;
  }
  return false;
}

}  // namespace balvore
