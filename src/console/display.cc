#include "console/display.h"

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
  std::string shown(name);
  if (shown.size() < kProgressNameWidth) shown.resize(kProgressNameWidth, ' ');
  console.WriteText(shown);
  console.MoveCursor(kProgressCountColumn, kProgressRow);
  console.WriteText("(" + std::to_string(number) + "/" + std::to_string(total) +
                    ")");
}

}  // namespace balvore
