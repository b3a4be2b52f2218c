// The JSON documents of balvore-inspect that the tests see, kept for the
// test that holds each to its schema (tests/schema/validate).
#pragma once

#include <string>
#include <vector>

namespace balvore::test {

// The environment variable that names the directory to keep them in; unset,
// nothing is kept.
inline constexpr const char* kKeepJsonVariable = "BALVORE_KEEP_JSON";

// The command of balvore-inspect that `arguments` run with --json (check,
// preview, list, compare), or "" when they run none.
std::string JsonCommandOf(const std::vector<std::string>& arguments);

// When the directory is named and `arguments` run a command with --json,
// writes `out` there as COMMAND-UNIQUE.json, unless it is empty (a command
// refused before it printed). A document that cannot be kept ends the test
// program: a missing document would let the validation pass unseen.
void KeepJsonDocument(const std::vector<std::string>& arguments,
                      const std::string& out);

}  // namespace balvore::test
