/*
 * Puts the end of a run into words: a fixed word for each kind, a phrase for people that carries
 * the exit code, and a JSON object that pairs the code with the fixed word.
 */
#include "inspect/run_end_text.h"

#include <fmt/core.h>

#include "platform/dos_error.h"

namespace balvore::inspect {

std::string_view RunEndKindWord(RunEndKind kind) {
  switch (kind) {
    case RunEndKind::kSuccess:
      return "success";
    case RunEndKind::kFatalError:
      return "fatal";
    case RunEndKind::kRunTimeError:
      return "runtime";
    case RunEndKind::kRevisionGate:
      return "revision_gate";
    // Breaks to the return below the switch, so a value outside the enumeration still gets a word.
    case RunEndKind::kUserBreak:
      break;
  }
  return "user_break";
}

std::string RunEndName(const RunEnd& end) {
  switch (end.kind) {
    case RunEndKind::kSuccess:
      return "success (exit code 0)";
    case RunEndKind::kFatalError:
      return fmt::format("fatal error {}", end.exit_code);
    case RunEndKind::kRunTimeError:
      // The exit code doubles as the DOS error number, which is where the reason in brackets comes
      // from.
      return fmt::format("run-time error {} ({})", end.exit_code,
                         DosErrorReason(DosError(end.exit_code)));
    case RunEndKind::kRevisionGate:
      return fmt::format("the revision gate ({})", end.exit_code);
    case RunEndKind::kUserBreak:
      break;
  }
  return fmt::format("a user break ({})", end.exit_code);
}

Json RunEndJson(const RunEnd& end) {
  return {{"exit_code", end.exit_code}, {"kind", RunEndKindWord(end.kind)}};
}

}  // namespace balvore::inspect
