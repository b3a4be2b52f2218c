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

constexpr std::string_view kReadme = "README.md";
constexpr std::string_view kSection = "## Source tree";
constexpr std::string_view kColumn = "May include";

// A folder of src/ as its table row states it.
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
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The cells of a Markdown table row "| a | b |".
std::vector<std::string_view> Cells(std::string_view line) {
  std::vector<std::string_view> cells;
  line = Trimmed(line);
  if (line.starts_with('|')) line.remove_prefix(1);
  if (line.ends_with('|')) line.remove_suffix(1);
  while (true) {
    const size_t bar = line.find('|');
    cells.push_back(Trimmed(line.substr(0, bar)));
    if (bar == std::string_view::npos) return cells;
    line.remove_prefix(bar + 1);
  }
}

// The texts between pairs of backticks.
std::vector<std::string_view> Quoted(std::string_view cell) {
  std::vector<std::string_view> quoted;
  while (true) {
    const size_t open = cell.find('`');
    if (open == std::string_view::npos) return quoted;
    const size_t close = cell.find('`', open + 1);
    if (close == std::string_view::npos) return quoted;
    quoted.push_back(cell.substr(open + 1, close - open - 1));
    cell.remove_prefix(close + 1);
  }
}

// "x/" names the folder x; anything else names none.
std::optional<std::string> FolderName(std::string_view text) {
  if (text.size() < 2 || !text.ends_with('/')) return std::nullopt;
  text.remove_suffix(1);
  if (text.find('/') != std::string_view::npos) return std::nullopt;
  return std::string(text);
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

// The rows `src/x/` of the table in the README's source-tree section.
Graph ReadGraph(const std::vector<std::string>& readme,
                std::vector<std::string>& problems) {
  Graph graph;
  const auto section = std::find(readme.begin(), readme.end(), kSection);
  if (section == readme.end()) {
    problems.push_back(std::string(kReadme) + ": no section \"" +
                       std::string(kSection) + "\"");
    return graph;
  }
  std::optional<size_t> column;
  for (auto it = section + 1; it != readme.end() && !it->starts_with("## ");
       ++it) {
    if (!Trimmed(*it).starts_with('|')) continue;
    const int line = static_cast<int>(it - readme.begin()) + 1;
    const std::vector<std::string_view> cells = Cells(*it);
    if (!column) {
      const auto found = std::find(cells.begin(), cells.end(), kColumn);
      if (found == cells.end()) {
        problems.push_back(At(kReadme, line) + "the table has no column \"" +
                           std::string(kColumn) + "\"");
        return graph;
      }
      column = found - cells.begin();
      continue;
    }
    const std::vector<std::string_view> paths = Quoted(cells.front());
    if (paths.size() != 1 || !paths.front().starts_with("src/")) continue;
    const std::optional<std::string> folder =
        FolderName(paths.front().substr(4));
    if (!folder) continue;
    Row& row = graph[*folder];
    row.line = line;
    if (*column >= cells.size()) continue;
    for (std::string_view entry : Quoted(cells[*column])) {
      const std::optional<std::string> allowed = FolderName(entry);
      if (allowed) {
        row.may_include.insert(*allowed);
      } else {
        problems.push_back(At(kReadme, line) + "`" + std::string(entry) +
                           "` is not a folder name such as `common/`");
      }
    }
  }
  if (!column) {
    problems.push_back(std::string(kReadme) + ": no table in \"" +
                       std::string(kSection) + "\"");
  }
  return graph;
}

// Every folder of src/ has a row, and every row and every folder it names is
// a folder of src/.
void CheckRows(const fs::path& src, const Graph& graph,
               std::vector<std::string>& problems) {
  std::set<std::string> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(src)) {
    if (entry.is_directory()) folders.insert(entry.path().filename().string());
  }
  for (const std::string& folder : folders) {
    if (!graph.contains(folder)) {
      problems.push_back("src/" + folder + "/: no row in the table of \"" +
                         std::string(kSection) + "\" in " +
                         std::string(kReadme));
    }
  }
  for (const auto& [folder, row] : graph) {
    if (!folders.contains(folder)) {
      problems.push_back(At(kReadme, row.line) + "src/" + folder +
                         "/ is not a folder");
    }
    for (const std::string& allowed : row.may_include) {
      if (!graph.contains(allowed)) {
        problems.push_back(At(kReadme, row.line) + "src/" + folder +
                           "/ may include " + allowed + "/, which has no row");
      }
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
    problems.push_back(std::string(kReadme) + ": the graph has a cycle: " +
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

void CheckIncludes(const fs::path& root, const Graph& graph,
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
      if (target == folder || row->second.may_include.contains(target)) {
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
  const Graph graph = ReadGraph(ReadLines(root / kReadme), problems);
  CheckRows(root / "src", graph, problems);
  CheckAcyclic(graph, problems);
  CheckIncludes(root, graph, problems);
  return problems;
}

}  // namespace balvore::layers
