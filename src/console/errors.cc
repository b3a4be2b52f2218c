/*
 * Ends a run early by writing what went wrong to the console and then throwing RunEnd, which
 * carries the exit code and the kind of end. A fatal error gets a message line, if its code has
 * one, and an exit line in light red on black; a run-time error gets one line with a code location
 * built by CodeLocation::From.
 */
#include "console/errors.h"

#include <cstdio>
#include <string>

#include "common/run_end.h"
#include "console/display.h"

namespace balvore {
namespace {

constexpr uint8_t kLightRed = 12;
constexpr uint8_t kBlack = 0;

// 16-bit FNV-1a of the source file's name below src/ (for example
// "convert/convert_areas.cc"), so the number does not depend on where the
// tree was built.
uint16_t SourceFileNumber(std::string_view path) {
  // The last "src/" counts: "/src/a/src/convert/x.cc" is hashed as "convert/x.cc". A path without
  // one is hashed whole.
  const size_t src = path.rfind("src/");
  if (src != std::string_view::npos) path.remove_prefix(src + 4);
  uint32_t hash = 2166136261u;
  for (const char ch : path) {
    hash = (hash ^ static_cast<uint8_t>(ch)) * 16777619u;
  }
  // Folds the upper 16 bits into the lower ones, so that both halves of the hash count.
  return static_cast<uint16_t>(hash ^ (hash >> 16));
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

std::string Block(std::string_view text) {
  return std::string(" ") + kStageMark + " " + std::string(text);
}

// The message line of a fatal error code; empty for a code without one.
std::string FatalMessage(uint8_t code, std::string_view name) {
  switch (code) {
    case 1:
    case 2:
    case 3:
    case 255:
      return Block("I/O Error while accessing ") + Quoted(name);
    case 4:
      return Block("I/O Error while renaming MAREAS.TMP to MAREAS.DAT");
    case 253:
      return Block("Unknown layout of ") + Quoted(name);
    default:
      return {};
  }
}

}  // namespace

CodeLocation CodeLocation::From(const std::source_location& where) {
  // A line above 65535 keeps its low 16 bits: 65537 becomes 1.
  return {SourceFileNumber(where.file_name()),
          static_cast<uint16_t>(where.line())};
}

void FatalError(Console& console, uint8_t code, std::string_view name) {
  console.SetForeground(kLightRed);
  console.SetBackground(kBlack);
  console.EndLine();
  const std::string message = FatalMessage(code, name);
  // A code without a message, such as 5, still gets the exit line.
  if (!message.empty()) {
    console.WriteText(message);
    console.EndLine();
  }
  console.WriteText(Block("Exiting with errorlevel #"));
  console.WriteNumber(code);
  console.EndLine();
  throw RunEnd{code, RunEndKind::kFatalError};
}

void RunTimeError(Console& console, DosError error, CodeLocation location) {
  char message[64];
  std::snprintf(message, sizeof message, "Runtime error %03d at %04X:%04X.\r\n",
                error.number(), location.file, location.line);
  console.WriteRunTimeMessage(message);
  throw RunEnd{error.number(), RunEndKind::kRunTimeError};
}

}  // namespace balvore
