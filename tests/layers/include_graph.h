// The include graph of src/: the folders whose headers each folder's files
// may include, as the source-tree table of the README states it, and a check
// of every #include "..." below src/ against it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace balvore::layers {

// Reads README.md and every source file below src/ of the tree at `root` and
// returns one message per problem, each starting with the file and line it is
// about: a folder of src/ without a row in the table, a row that names no
// folder, a cycle in the graph, an include the graph does not allow. Empty
// when the tree keeps to its graph.
std::vector<std::string> IncludeGraphProblems(const std::filesystem::path& root);

}  // namespace balvore::layers
