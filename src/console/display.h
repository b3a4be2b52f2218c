// The program's display operations over the console operations.
//
// Texts are code page 437: kStageMark is the "■" (0xFE) that opens every
// stage line, kCorner the "└" (0xC0) of the area progress row.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace balvore {

inline constexpr char kStageMark = '\xFE';
inline constexpr char kCorner = '\xC0';

// Writes text centred on the cursor's row, then ends the line. A text of 79
// or more characters gives a column outside the screen: the move is ignored.
void CenterLine(Console& console, std::string_view text);

// The activity indicator of the address import, at column 47 of row 9.
// ShowSpinnerMark shows one fixed character; AdvanceSpinner adds 1 to the
// step counter (16 bits, wrapping) and shows "|", "/", "-" or "\" for the
// counter mod 4. Both are progress the console holds (Console::ShowProgress).
void ShowSpinnerMark(Console& console, char mark);
void AdvanceSpinner(Console& console, uint16_t& steps);

// The area progress row, row 11: the label once, then per IMAIL.AR record
// its name (at most 51 characters) blank-filled to 50 columns from column 18
// and "(number/total)" from column 70, as progress the console holds.
void BeginAreaProgress(Console& console);
void ShowAreaProgress(Console& console, std::string_view name, int32_t number,
                      uint16_t total);

}  // namespace balvore
