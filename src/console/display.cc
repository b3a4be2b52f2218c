#include "console/display.h"

#include <algorithm>
#include <array>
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

}  // namespace

void CenterLine(Console& console, std::string_view text) {
  const int column = (Screen::kColumns - static_cast<int>(text.size())) / 2;
  console.MoveCursor(column, console.CursorRow());
  console.WriteText(text);
  console.EndLine();
}

void ShowSpinnerMark(Console& console, char mark) {
  console.MoveCursor(kSpinnerColumn, kSpinnerRow);
  console.WriteText(std::string_view(&mark, 1));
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

// The blanks clear the rest of a longer earlier name; the count needs no
// clearing because the record number only grows.
void ShowAreaProgress(Console& console, std::string_view name, int32_t number,
                      uint16_t total) {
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
  const int length = std::snprintf(count, sizeof count, "(%d/%u)", number,
                                   static_cast<unsigned>(total));
  console.WriteText(std::string_view(count, static_cast<size_t>(length)));
}

}  // namespace balvore
