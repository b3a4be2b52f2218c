// FrameEncoder: the bytes of one frame, which bring a terminal from the
// picture it shows to the picture wanted.
//
// The encoder keeps the picture it last sent. A frame repeats a clear and
// the scrolls that happened since, then redraws the cells that differ, row by
// row in runs (a short gap of unchanged cells is redrawn rather than skipped
// with a cursor move), choosing the shortest cursor move before each run and
// a colour change only where a cell's colours differ from the last ones
// selected; last it places the cursor. A frame of an unchanged picture is
// empty, or only the cursor when only the cursor moved. Without colour, no
// colour is ever selected and cells differ only in their characters.
#pragma once

#include <string>

#include "console/terminal_picture.h"

namespace balvore {

class FrameEncoder {
 public:
  explicit FrameEncoder(bool colour = true);

  // The bytes of the frame that shows `wanted`; the encoder then takes them
  // as shown.
  std::string Frame(const TerminalPicture& wanted);
  // The bytes that select `colours` for text sent outside a frame.
  std::string SelectColours(TerminalColours colours);

 private:
  void RepeatClearAndScrolls(const TerminalPicture& wanted, std::string& out);
  void DrawRow(const TerminalPicture& wanted, int row, std::string& out);
  bool Differs(const TerminalPicture& wanted, int column, int row) const;
  void Draw(const TerminalCell& cell, std::string& out);
  void MoveTo(int column, int row, std::string& out);
  void Select(TerminalColours colours, std::string& out);

  bool colour_;
  TerminalPicture shown_;
  bool cursor_known_ = false;   // shown_'s cursor is where the terminal's is
  bool colours_known_ = false;  // shown_'s colours are the selected ones
};

}  // namespace balvore
