#include "include_graph.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace balvore::layers {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTable = "src/layers.txt";
// The row of what every test may include besides its folder's row.
constexpr std::string_view kTestsRow = "*_test.cc";

// A folder of src/ as its row states it.
struct Row {
  std::set<std::string> may_include;
  int line = 0;
};
using Graph = std::map<std::string, Row>;

std::vector<std::string> ReadLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// The words of `text`, split at blanks.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  while (true) {
    text = Trimmed(text);
    if (text.empty()) return words;
    const size_t blank = std::min(text.find_first_of(" \t"), text.size());
    words.push_back(text.substr(0, blank));
    text.remove_prefix(blank);
  }
}

// A folder's name as a row writes it: "common", not "common/" or "src/common".
bool IsFolderName(std::string_view word) {
  return !word.empty() && word.find('/') == std::string_view::npos &&
         word.find('\\') == std::string_view::npos;
}

std::string At(std::string_view file, int line) {
  return std::string(file) + ":" + std::to_string(line) + ": ";
}

// "may include only a/ b/", or "may include no other folder".
std::string MayInclude(const std::set<std::string>& folders) {
  if (folders.empty()) return "may include no other folder";
  std::string text = "may include only";
  for (const std::string& folder : folders) text += ' ' + folder + '/';
  return text;
}

// The rows "folder: folders it may include" of the table; "#" starts a
// comment.
Graph ReadGraph(const fs::path& root, std::vector<std::string>& problems) {
  Graph graph;
  const fs::path file = root / kTable;
  if (!fs::is_regular_file(file)) {
    problems.push_back(std::string(kTable) + ": no such file");
    return graph;
  }
  const std::vector<std::string> lines = ReadLines(file);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    std::string_view text = lines[i];
    text = Trimmed(text.substr(0, text.find('#')));
    if (text.empty()) continue;
    const size_t colon = text.find(':');
    const std::vector<std::string_view> folder = Words(text.substr(0, colon));
    if (colon == std::string_view::npos || folder.size() != 1 ||
        !IsFolderName(folder.front())) {
      problems.push_back(At(kTable, line) +
                         "not a row \"folder: the folders it may include\"");
      continue;
    }
    const auto [row, added] = graph.try_emplace(std::string(folder.front()));
    if (!added) {
      problems.push_back(At(kTable, line) + "a second row for " +
                         std::string(folder.front()) + "/, after line " +
                         std::to_string(row->second.line));
      continue;
    }
    row->second.line = line;
    for (std::string_view entry : Words(text.substr(colon + 1))) {
      if (IsFolderName(entry)) {
        row->second.may_include.insert(std::string(entry));
      } else {
        problems.push_back(At(kTable, line) + "\"" + std::string(entry) +
                           "\" is not a folder name such as \"common\"");
      }
    }
  }
  return graph;
}

// Every folder of src/ has a row, and every row and every folder it names is
// a folder of src/; so is every folder the tests' row names.
void CheckRows(const fs::path& src, const Graph& graph, const Row& tests,
               std::vector<std::string>& problems) {
  std::set<std::string> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(src)) {
    if (entry.is_directory()) folders.insert(entry.path().filename().string());
  }
  for (const std::string& folder : folders) {
    if (!graph.contains(folder)) {
      problems.push_back("src/" + folder + "/: no row in " +
                         std::string(kTable));
    }
  }
  for (const auto& [folder, row] : graph) {
    if (!folders.contains(folder)) {
      problems.push_back(At(kTable, row.line) + "src/" + folder +
                         "/ is not a folder");
    }
    for (const std::string& allowed : row.may_include) {
      if (!graph.contains(allowed)) {
        problems.push_back(At(kTable, row.line) + "src/" + folder +
                           "/ may include " + allowed + "/, which has no row");
      }
    }
  }
  for (const std::string& allowed : tests.may_include) {
    if (!graph.contains(allowed)) {
      problems.push_back(At(kTable, tests.line) + "the tests may include " +
                         allowed + "/, which has no row");
    }
  }
}

// Depth-first search for a way back to a folder on the current path.
bool FindCycle(const Graph& graph, const std::string& folder,
               std::vector<std::string>& path, std::set<std::string>& done) {
  if (std::find(path.begin(), path.end(), folder) != path.end()) {
    path.erase(path.begin(), std::find(path.begin(), path.end(), folder));
    path.push_back(folder);
    return true;
  }
  if (done.contains(folder)) return false;
  path.push_back(folder);
  const auto row = graph.find(folder);
  if (row != graph.end()) {
    for (const std::string& next : row->second.may_include) {
      if (FindCycle(graph, next, path, done)) return true;
    }
  }
  path.pop_back();
  done.insert(folder);
  return false;
}

void CheckAcyclic(const Graph& graph, std::vector<std::string>& problems) {
  std::set<std::string> done;
  for (const auto& [folder, row] : graph) {
    std::vector<std::string> path;
    if (!FindCycle(graph, folder, path, done)) continue;
    std::string text;
    for (const std::string& step : path) {
      text += (text.empty() ? "" : " -> ") + step + '/';
    }
    problems.push_back(std::string(kTable) + ": the graph has a cycle: " +
                       text);
    return;
  }
}

// The quoted name of an `#include "..."` line.
std::optional<std::string_view> IncludedName(std::string_view line) {
  line = Trimmed(line);
  if (!line.starts_with('#')) return std::nullopt;
  line = Trimmed(line.substr(1));
  if (!line.starts_with("include")) return std::nullopt;
  line = Trimmed(line.substr(7));
  if (!line.starts_with('"')) return std::nullopt;
  const size_t close = line.find('"', 1);
  if (close == std::string_view::npos) return std::nullopt;
  return line.substr(1, close - 1);
}

bool IsSource(const fs::path& file) {
  static const std::set<std::string> kEndings = {".h", ".hh", ".hpp",
                                                 ".cc", ".cpp", ".cxx"};
  return kEndings.contains(file.extension().string());
}

void CheckIncludes(const fs::path& root, const Graph& graph, const Row& tests,
                   std::vector<std::string>& problems) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(root / "src")) {
    if (entry.is_regular_file() && IsSource(entry.path())) {
      files.push_back(entry.path().lexically_relative(root));
    }
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const std::string name = file.generic_string();
    const std::string folder = (++file.begin())->string();
    const auto row = graph.find(folder);
    if (row == graph.end()) {
      // A folder without a row is reported once, by CheckRows.
      if (std::distance(file.begin(), file.end()) == 2) {
        problems.push_back(name + ": a file outside the folders of src/");
      }
      continue;
    }
    const bool is_test = file.filename().string().ends_with("_test.cc");
    const std::vector<std::string> lines = ReadLines(root / file);
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::optional<std::string_view> included = IncludedName(lines[i]);
      if (!included) continue;
      const size_t slash = included->find('/');
      if (slash == std::string_view::npos) continue;  // beside the file
      const std::string target(included->substr(0, slash));
      if (target == folder || row->second.may_include.contains(target) ||
          (is_test && tests.may_include.contains(target))) {
        continue;
      }
      const std::string where = At(name, static_cast<int>(i) + 1) +
                                "includes \"" + std::string(*included) + "\"";
      if (graph.contains(target)) {
        problems.push_back(where + ", but " + folder + "/ " +
                           MayInclude(row->second.may_include));
      } else if (fs::is_directory(root / "tests" / target)) {
        if (!is_test) {
          problems.push_back(where +
                             ", test support that only *_test.cc may include");
        }
      } else {
        problems.push_back(where + ", which is in no folder of src/ or tests/");
      }
    }
  }
}

}  // namespace

std::vector<std::string> IncludeGraphProblems(const fs::path& root) {
  std::vector<std::string> problems;
  if (!fs::is_directory(root / "src")) {
    problems.push_back((root / "src").string() + ": no such folder");
    return problems;
  }
  Graph graph = ReadGraph(root, problems);
  Row tests;
  if (auto row = graph.extract(std::string(kTestsRow))) tests = row.mapped();
  CheckRows(root / "src", graph, tests, problems);
  CheckAcyclic(graph, problems);
  CheckIncludes(root, graph, tests, problems);
  return problems;
}

}  // namespace balvore::layers
