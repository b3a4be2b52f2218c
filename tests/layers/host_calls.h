// The host layer's rule: below src/, only src/platform/ calls the operating
// system's file, terminal and environment functions. Tests may use them to
// set up their files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace balvore::layers {

// Reads every source file below src/ of the tree at `root`, except those of
// src/platform/ and the tests (*_test.cc), and returns one message per line
// that includes a host header (<filesystem>, <fstream>, <unistd.h>,
// <windows.h>, ...) or names a host call (std::filesystem, an fstream,
// fopen, getenv, isatty, _setmode, ...) outside a comment, each starting with
// the file and line. Empty when the tree keeps to the rule.
std::vector<std::string> HostCallProblems(const std::filesystem::path& root);

}  // namespace balvore::layers
