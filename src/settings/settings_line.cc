/*
 * Cleans a settings line in place and reads values out of it. Only the cleaning functions change
 * the caller's line; the extractors leave it alone and return copies, numbers or positions. Every
 * number goes through ParseNumber, which takes off the sign and hands the digits to HexNumber or
 * DecimalNumber.
 */
#include "settings/settings_line.h"

#include <algorithm>
#include <cstddef>

namespace balvore {
namespace {

constexpr char kComment = ';';
constexpr char kQuote = '"';
constexpr char kHexMark = '$';
constexpr size_t kMaxHexDigits = 8;  // 32 significant bits
// One more than the largest int32_t, so that the digits of -2147483648 get through the loop;
// DecimalNumber refuses the same digits without a minus sign.
constexpr int64_t kDecimalLimit = int64_t{1} << 31;

uint8_t UpperByte(uint8_t ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 'a' + 'A') : ch;
}

void UppercasePrefix(SettingsLine& line, size_t length) {
  std::span<uint8_t> chars = line.MutableChars().first(length);
  std::transform(chars.begin(), chars.end(), chars.begin(), UpperByte);
}

int HexDigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

// Hex digits to a signed 32-bit value; none for no digits, a non-digit or
// more than 32 significant bits.
std::optional<int32_t> HexNumber(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  uint32_t value = 0;
  size_t significant = 0;
  for (char ch : digits) {
    const int digit = HexDigitValue(ch);
    if (digit < 0) return std::nullopt;
    // Leading zeros do not count: $000000001 has one significant digit, while $100000000 has nine
    // and is refused before the shift could drop its top bits.
    if (value != 0 || digit != 0) ++significant;
    if (significant > kMaxHexDigits) return std::nullopt;
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  // Negated as unsigned, where wrapping is defined: -$10 becomes 0xFFFFFFF0, which is -16.
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

// Decimal digits with their sign; none for no digits, a non-digit or a value
// outside the signed 32-bit range.
std::optional<int32_t> DecimalNumber(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  int64_t value = 0;
  for (char ch : digits) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
    // Checked after every digit, so a very long digit string ends here before the 64-bit value can
    // overflow.
    if (value > kDecimalLimit) return std::nullopt;
  }
  if (negative) return static_cast<int32_t>(-value);
  if (value == kDecimalLimit) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

void CleanSettingsLine(SettingsLine& line) {
  StripComment(line);
  UppercaseKeyword(line);
}

void StripComment(SettingsLine& line) {
  const size_t comment = line.View().find(kComment);
  if (comment != std::string_view::npos) line.Truncate(comment);
}

void UppercaseKeyword(SettingsLine& line) {
  UppercasePrefix(line, SecondWordStart(line.View()));
}

void UppercaseLine(SettingsLine& line) { UppercasePrefix(line, line.Length()); }

CountedText<255> SecondWord(const SettingsLine& line) {
  size_t pos = SecondWordStart(line.View());
  return CountedText<255>(NextWord(line.View(), pos));
}

int32_t SecondWordNumber(const SettingsLine& line) {
  return NumberFromText(SecondWord(line).View());
}

CountedText<255> RestOfLine(const SettingsLine& line) {
  return CountedText<255>(line.View().substr(SecondWordStart(line.View())));
}

uint8_t YesFlag(const SettingsLine& line) {
  // Upper-cased in a copy, since a change to the line itself would be seen by later tests on it.
  SettingsLine copy = line;
  UppercaseLine(copy);
  return copy.View().find("YES") != std::string_view::npos ? 1 : 0;
}

CountedText<60> QuotedText(const SettingsLine& line) {
  const std::optional<Place> quoted = QuotedPlace(line.View());
  if (!quoted) return {};
  return CountedText<60>(quoted->In(line.View()));
}

std::optional<Place> QuotedPlace(std::string_view line) {
  const size_t open = line.find(kQuote);
  if (open == std::string_view::npos) return std::nullopt;
  const size_t close = line.find(kQuote, open + 1);
  // An unclosed quote runs to the end of the line. When the opening quote is the last character,
  // begin and end are both line.size(), an empty place that In() still accepts.
  return Place{open + 1, close == std::string_view::npos ? line.size() : close};
}

int32_t NumberFromText(std::string_view text) {
  return ParseNumber(text).value_or(0);
}

std::optional<int32_t> ParseNumber(std::string_view text) {
  // Only leading blanks are passed over; a trailing one reaches the digit loop and makes "12 " no
  // number.
  size_t pos = SkipBlanks(text, 0);
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const std::string_view digits = text.substr(pos);
  if (!digits.empty() && digits.front() == kHexMark) {
    return HexNumber(digits.substr(1), negative);
  }
  return DecimalNumber(digits, negative);
}

}  // namespace balvore
