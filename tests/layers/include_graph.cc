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
// The first word of a row of files that stand alone.
constexpr std::string_view kAlone = "alone";

// A folder of src/ as its row states it.
struct Row {
  std::set<std::string> may_include;
  int line = 0;
};
using Graph = std::map<std::string, Row>;

// Files that stand alone: those below src/FOLDER/ whose name, without its
// extension, starts with `prefix` and ends with `suffix` include no header
// of another such file.
struct AlonePattern {
  std::string folder;
  std::string prefix;
  std::string suffix;
  std::string text;  // as the table writes it: "inspect/*_command"
  int line = 0;

  // Whether the file `path` (below src/, e.g. "inspect/list_command.h") is
  // one of them, and if so its name without the extension.
  std::optional<std::string> Match(std::string_view path) const {
    const size_t slash = path.find('/');
    if (slash == std::string_view::npos || path.substr(0, slash) != folder) {
      return std::nullopt;
    }
    std::string_view name = path.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    if (name.find('/') != std::string_view::npos ||
        name.size() < prefix.size() + suffix.size() ||
        !name.starts_with(prefix) || !name.ends_with(suffix)) {
      return std::nullopt;
    }
    return std::string(name);
  }
};

// The table: the folder graph, what every test may include besides, and the
// files that stand alone.
struct Table {
  Graph graph;
  Row tests;
  std::vector<AlonePattern> alone;
};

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

// "alone: FOLDER/PREFIX*SUFFIX": files of one folder that stand alone.
std::optional<AlonePattern> ReadAlone(std::string_view text, int line,
                                      std::vector<std::string>& problems) {
  const std::vector<std::string_view> words = Words(text);
  const std::string_view pattern = words.size() == 1 ? words[0] : "";
  const size_t slash = pattern.find('/');
  const size_t star = pattern.find('*');
  if (slash == std::string_view::npos || star == std::string_view::npos ||
      star < slash ||
      pattern.find_first_of("/*", star + 1) != std::string_view::npos ||
      !IsFolderName(pattern.substr(0, slash))) {
    problems.push_back(At(kTable, line) +
                       "not a row \"alone: folder/name*name\"");
    return std::nullopt;
  }
  return AlonePattern{std::string(pattern.substr(0, slash)),
                      std::string(pattern.substr(slash + 1, star - slash - 1)),
                      std::string(pattern.substr(star + 1)),
                      std::string(pattern), line};
}

// "folder: the folders it may include", `folder` and `includes` the text
// before and after the colon.
void ReadFolderRow(std::string_view folder, std::string_view includes, int line,
                   Graph& graph, std::vector<std::string>& problems) {
  const auto [row, added] = graph.try_emplace(std::string(folder));
  if (!added) {
    problems.push_back(At(kTable, line) + "a second row for " +
                       std::string(folder) + "/, after line " +
                       std::to_string(row->second.line));
    return;
  }
  row->second.line = line;
  for (std::string_view entry : Words(includes)) {
    if (IsFolderName(entry)) {
      row->second.may_include.insert(std::string(entry));
    } else {
      problems.push_back(At(kTable, line) + "\"" + std::string(entry) +
                         "\" is not a folder name such as \"common\"");
    }
  }
}

// One row of the table, comment and blanks cut off.
void ReadRow(std::string_view text, int line, Table& table,
             std::vector<std::string>& problems) {
  const size_t colon = text.find(':');
  const std::vector<std::string_view> first = Words(text.substr(0, colon));
  if (colon == std::string_view::npos || first.size() != 1) {
    problems.push_back(At(kTable, line) +
                       "not a row \"folder: the folders it may include\"");
  } else if (first.front() == kAlone) {
    if (auto pattern = ReadAlone(text.substr(colon + 1), line, problems)) {
      table.alone.push_back(std::move(*pattern));
    }
  } else if (!IsFolderName(first.front())) {
    problems.push_back(At(kTable, line) +
                       "not a row \"folder: the folders it may include\"");
  } else {
    ReadFolderRow(first.front(), text.substr(colon + 1), line, table.graph,
                  problems);
  }
}

// The rows "folder: folders it may include" and "alone: pattern" of the
// table; "#" starts a comment.
Table ReadTable(const fs::path& root, std::vector<std::string>& problems) {
  Table table;
  const fs::path file = root / kTable;
  if (!fs::is_regular_file(file)) {
    problems.push_back(std::string(kTable) + ": no such file");
    return table;
  }
  const std::vector<std::string> lines = ReadLines(file);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view text =
        Trimmed(std::string_view(lines[i]).substr(0, lines[i].find('#')));
    if (!text.empty()) ReadRow(text, static_cast<int>(i) + 1, table, problems);
  }
  return table;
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
    problems.push_back(std::string(kTable) +
                       ": the graph has a cycle: " + text);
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
  static const std::set<std::string> kEndings = {".h",  ".hh",  ".hpp",
                                                 ".cc", ".cpp", ".cxx"};
  return kEndings.contains(file.extension().string());
}

// Every source file below src/, relative to `root`, in order.
std::vector<fs::path> SourceFiles(const fs::path& root) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(root / "src")) {
    if (entry.is_regular_file() && IsSource(entry.path())) {
      files.push_back(entry.path().lexically_relative(root));
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// What is wrong with including a header of the folder `target` from a file
// of `folder` by the folder graph and the tests' row, if anything.
std::optional<std::string> FolderProblem(const fs::path& root,
                                         const Table& table,
                                         const std::string& folder,
                                         bool is_test,
                                         const std::string& target) {
  const Graph& graph = table.graph;
  const Row& row = graph.at(folder);
  if (target == folder || row.may_include.contains(target) ||
      (is_test && table.tests.may_include.contains(target))) {
    return std::nullopt;
  }
  if (graph.contains(target)) {
    return ", but " + folder + "/ " + MayInclude(row.may_include);
  }
  if (!fs::is_directory(root / "tests" / target)) {
    return std::string(", which is in no folder of src/ or tests/");
  }
  if (is_test) return std::nullopt;
  return std::string(", test support that only *_test.cc may include");
}

// What is wrong with including `included` (a path below src/) from `file`
// (one too) by the files that stand alone, if anything.
std::optional<std::string> AloneProblem(const std::vector<AlonePattern>& alone,
                                        std::string_view file,
                                        std::string_view included) {
  for (const AlonePattern& pattern : alone) {
    const std::optional<std::string> mine = pattern.Match(file);
    const std::optional<std::string> theirs = pattern.Match(included);
    if (mine && theirs && *mine != *theirs) {
      return ", but the files of " + pattern.text + " stand alone (" +
             std::string(kTable) + ":" + std::to_string(pattern.line) + ")";
    }
  }
  return std::nullopt;
}

// Every include of one file, by the graph and by the files that stand alone.
void CheckFile(const fs::path& root, const Table& table, const fs::path& file,
               std::vector<std::string>& problems) {
  const std::string name = file.generic_string();
  const std::string below_src = name.substr(name.find('/') + 1);
  const std::string folder = (++file.begin())->string();
  const bool is_test = file.filename().string().ends_with("_test.cc");
  const std::vector<std::string> lines = ReadLines(root / file);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::optional<std::string_view> included = IncludedName(lines[i]);
    if (!included) continue;
    const size_t slash = included->find('/');
    // A name without a folder is beside the file.
    const std::string path = slash == std::string_view::npos
                                 ? folder + "/" + std::string(*included)
                                 : std::string(*included);
    std::optional<std::string> problem =
        AloneProblem(table.alone, below_src, path);
    if (!problem) {
      problem = FolderProblem(root, table, folder, is_test,
                              path.substr(0, path.find('/')));
    }
    if (problem) {
      problems.push_back(At(name, static_cast<int>(i) + 1) + "includes \"" +
                         std::string(*included) + "\"" + *problem);
    }
  }
}

void CheckIncludes(const fs::path& root, const Table& table,
                   std::vector<std::string>& problems) {
  for (const fs::path& file : SourceFiles(root)) {
    const std::string folder = (++file.begin())->string();
    if (table.graph.contains(folder)) {
      CheckFile(root, table, file, problems);
    } else if (std::distance(file.begin(), file.end()) == 2) {
      // A folder without a row is reported once, by CheckRows.
      problems.push_back(file.generic_string() +
                         ": a file outside the folders of src/");
    }
  }
}

// Each pattern of files that stand alone names a folder with a row.
void CheckAlonePatterns(const Table& table,
                        std::vector<std::string>& problems) {
  for (const AlonePattern& pattern : table.alone) {
    if (!table.graph.contains(pattern.folder)) {
      problems.push_back(At(kTable, pattern.line) + pattern.folder +
                         "/ has no row");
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
  Table table = ReadTable(root, problems);
  if (auto row = table.graph.extract(std::string(kTestsRow))) {
    table.tests = row.mapped();
  }
  CheckRows(root / "src", table.graph, table.tests, problems);
  CheckAlonePatterns(table, problems);
  CheckAcyclic(table.graph, problems);
  CheckIncludes(root, table, problems);
  return problems;
}

}  // namespace balvore::layers
