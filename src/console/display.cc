#include "console/display.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <string>

namespace balvore {
namespace {

constexpr int kSpinnerColumn = 47;
constexpr int kSpinnerRow = 9;
constexpr int kProgressRow = 11;
constexpr int kProgressLabelColumn = 4;
constexpr int kProgressNameColumn = 18;
constexpr int kProgressCountColumn = 70;
constexpr size_t kProgressNameWidth = 50;

// The indicator: its one mark at column 47 of row 9.
void DrawSpinnerMark(Console& console, const Progress& progress) {
  console.MoveCursor(kSpinnerColumn, kSpinnerRow);
  console.WriteText(progress.text.View());
}

// The blanks clear the rest of a longer earlier name; the count needs no
// clearing because the record number only grows.
void DrawAreaProgress(Console& console, const Progress& progress) {
  const std::string_view name = progress.text.View();
  console.MoveCursor(kProgressNameColumn, kProgressRow);
  if (name.size() < kProgressNameWidth) {
    std::array<char, kProgressNameWidth> shown;
    std::fill(std::copy(name.begin(), name.end(), shown.begin()), shown.end(),
              ' ');
    console.WriteText(std::string_view(shown.data(), shown.size()));
  } else {
    console.WriteText(name);
  }
  console.MoveCursor(kProgressCountColumn, kProgressRow);
  // "(number/total)" without fill: at most 1 + 11 + 1 + 5 + 1 characters.
  char count[24];
  const int length =
      std::snprintf(count, sizeof count, "(%d/%u)", progress.number,
                    static_cast<unsigned>(progress.total));
  console.WriteText(std::string_view(count, static_cast<size_t>(length)));
}

// The characters of a number in decimal, a minus sign included. It is asked
// for every area, so without a loop: the bit width gives the digit count
// within one, and one comparison with a power of ten settles it.
uint8_t DecimalWidth(int64_t number) {
  static constexpr std::array<uint64_t, 20> kPowersOfTen = [] {
    std::array<uint64_t, 20> powers{};
    uint64_t power = 1;
    for (uint64_t& entry : powers) {
      entry = power;
      power *= 10;
    }
    return powers;
  }();
  const uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number)
                                        : static_cast<uint64_t>(number);
  const uint64_t at_least_one = magnitude | 1;
  // 1233 / 4096 is close to log10(2).
  const int below = (std::bit_width(at_least_one) * 1233) >> 12;
  return static_cast<uint8_t>((number < 0 ? 1 : 0) + below +
                              (at_least_one >= kPowersOfTen[below] ? 1 : 0));
}

}  // namespace

void CenterLine(Console& console, std::string_view text) {
  const int column = (Screen::kColumns - static_cast<int>(text.size())) / 2;
  console.MoveCursor(column, console.CursorRow());
  console.WriteText(text);
  console.EndLine();
}

void ShowSpinnerMark(Console& console, char mark) {
  Progress progress;
  progress.draw = DrawSpinnerMark;
  progress.reach = {1, 0};
  progress.text.Assign(std::string_view(&mark, 1));
  console.ShowProgress(progress);
}

void AdvanceSpinner(Console& console, uint16_t& steps) {
  static constexpr char kMarks[] = {'|', '/', '-', '\\'};
  ++steps;
  ShowSpinnerMark(console, kMarks[steps % 4]);
}

void BeginAreaProgress(Console& console) {
  console.MoveCursor(kProgressLabelColumn, kProgressRow);
  console.WriteText(std::string(1, kCorner) + " Curr. Area: ");
}

void ShowAreaProgress(Console& console, std::string_view name, int32_t number,
                      uint16_t total) {
  Progress progress;
  progress.draw = DrawAreaProgress;
  progress.text.Assign(name);
  progress.number = number;
  progress.total = total;
  progress.reach = {
      static_cast<uint8_t>(std::max(name.size(), kProgressNameWidth)),
      static_cast<uint8_t>(3 + DecimalWidth(number) + DecimalWidth(total))};
  console.ShowProgress(progress);
}

}  // namespace balvore
