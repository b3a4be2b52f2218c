// How a run ends, in the words that preview and check both use: a name for
// people ("fatal error 3") and a kind for JSON ("fatal").
#pragma once

#include <string>
#include <string_view>

#include "common/run_end.h"
#include "inspect/listing.h"

namespace balvore::inspect {

// "success", "fatal", "runtime", "revision_gate" or "user_break".
std::string_view RunEndKindWord(RunEndKind kind);

// "success (exit code 0)", "fatal error 3", "run-time error 3 (no such
// directory, or a name over 79 characters)", "the revision gate (254)" or
// "a user break (255)".
std::string RunEndName(const RunEnd& end);

// {"exit_code": 3, "kind": "runtime"}
Json RunEndJson(const RunEnd& end);

}  // namespace balvore::inspect
