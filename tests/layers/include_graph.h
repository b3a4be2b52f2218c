// The include graph of src/: the folders whose headers each folder's files
// may include, and the files that stand alone, as src/layers.txt states
// them, and a check of every #include "..." below src/ against it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace balvore::layers {

// Reads src/layers.txt and every source file below src/ of the tree at
// `root` and returns one message per problem, each starting with the file and
// line it is about: a line that is not a row, a folder of src/ without a row,
// a row that names no folder, a cycle in the graph, an include the graph does
// not allow, an include of one file that stands alone by another, test
// support included by a file that is not a test. Empty when the tree keeps
// to its graph.
std::vector<std::string> IncludeGraphProblems(
    const std::filesystem::path& root);

}  // namespace balvore::layers
