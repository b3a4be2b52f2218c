/*
 * Scans source text line by line for uses of the operating system outside the platform folder. The
 * tree walk picks and sorts the files, then each file is read once: a line is first tried as an
 * include of a host header, and otherwise stripped of comments and string texts and searched for
 * the host's names. A flag kept per file carries an open block comment to the next line, so lines
 * must be stripped in order. Matching is purely textual; nothing is preprocessed or parsed.
 */
#include "host_calls.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <string_view>

namespace balvore::layers {
namespace {

namespace fs = std::filesystem;

// Headers that bring the host's own calls; a header below sys/ too.
constexpr auto kHostHeaders = std::to_array<std::string_view>({
    "filesystem",
    "fstream",
    "unistd.h",
    "fcntl.h",
    "dirent.h",
    "io.h",
    "fcntl",
    "windows.h",
    "termios.h",
    "signal.h",
    "csignal",
});

// Calls of the host, as whole words of code.
constexpr auto kHostCalls = std::to_array<std::string_view>({
    "std::filesystem",
    "ifstream",
    "ofstream",
    "fstream",
    "fopen",
    "_wfopen",
    "freopen",
    "getenv",
    "_wgetenv",
    "isatty",
    "_isatty",
    "_setmode",
    "signal",
    "GetStdHandle",
    "CreateFileW",
});

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_';
}

// Whether `code` holds `word` with no word character on either side (a
// "::" before it counts as a side, so "std::ifstream" holds "ifstream").
bool HoldsWord(std::string_view code, std::string_view word) {
  // Resumes one character past a rejected match, since a later one may still stand alone. In
  // "my_fopen_count", "fopen" is found at 3, but the "_" before it rules it out.
  for (size_t at = code.find(word); at != std::string_view::npos;
       at = code.find(word, at + 1)) {
    const size_t end = at + word.size();
    // The bounds are tested first, so `code` is not indexed before its start or past its end.
    if ((at == 0 || !IsWordCharacter(code[at - 1])) &&
        (end == code.size() || !IsWordCharacter(code[end]))) {
      return true;
    }
  }
  return false;
}

// The header of an `#include <...>` line, or "".
std::string_view SystemHeader(std::string_view line) {
  const size_t hash = line.find_first_not_of(" \t");
  if (hash == std::string_view::npos || line[hash] != '#') return {};
  const size_t word = line.find_first_not_of(" \t", hash + 1);
  if (word == std::string_view::npos || line.substr(word, 7) != "include")
    return {};
  // A quoted include has no "<", so it yields "", which matches no host header.
  const size_t open = line.find('<', word);
  const size_t close = line.find('>', open);
  if (open == std::string_view::npos || close == std::string_view::npos)
    return {};
  return line.substr(open + 1, close - open - 1);
}

// The line without its // comment and without the text of its string
// literals; `in_comment` carries a /* comment from line to line.
std::string CodeOf(std::string_view line, bool& in_comment) {
  std::string code;
  for (size_t i = 0; i < line.size(); ++i) {
    if (in_comment) {
      if (line.substr(i, 2) == "*/") {
        in_comment = false;
        ++i;
      }
    } else if (line.substr(i, 2) == "//") {
      break;
    } else if (line.substr(i, 2) == "/*") {
      in_comment = true;
      ++i;
    } else if (line[i] == '"') {
      code += '"';
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        // An escaped character is skipped with its backslash, so \" does not end the literal.
        if (line[i] == '\\') ++i;
      }
      // The quotes stay as an empty pair, which keeps the code on both sides apart.
      code += '"';
    } else {
      code += line[i];
    }
  }
  return code;
}

void CheckFile(const fs::path& file, const std::string& shown,
               std::vector<std::string>& problems) {
  std::ifstream in(file);
  bool in_comment = false;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    const std::string where = shown + ":" + std::to_string(number) + ": ";
    const std::string_view header = SystemHeader(line);
    if (std::find(kHostHeaders.begin(), kHostHeaders.end(), header) !=
            kHostHeaders.end() ||
        header.starts_with("sys/")) {
      problems.push_back(where + "includes <" + std::string(header) +
                         ">, a host header outside platform/");
      continue;
    }
    const std::string code = CodeOf(line, in_comment);
    for (std::string_view call : kHostCalls) {
      if (HoldsWord(code, call)) {
        problems.push_back(where + "calls the host (" + std::string(call) +
                           ") outside platform/");
        // One message per line is enough, so the first name in table order is the one reported.
        break;
      }
    }
  }
}

}  // namespace

std::vector<std::string> HostCallProblems(const fs::path& root) {
  std::vector<std::string> problems;
  const fs::path src = root / "src";
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const fs::path& path = entry.path();
    const std::string relative = path.lexically_relative(src).generic_string();
    const std::string name = path.filename().string();
    // The slash in "platform/" limits the exemption to that folder; a sibling such as
    // "platform_x/" is still read.
    if (!entry.is_regular_file() || relative.starts_with("platform/") ||
        name.ends_with("_test.cc") ||
        (path.extension() != ".cc" && path.extension() != ".h")) {
      continue;
    }
    files.push_back(path);
  }
  // Directory iteration has no specified order; sorting keeps the messages the same from run to
  // run.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    CheckFile(file, "src/" + file.lexically_relative(src).generic_string(),
              problems);
  }
  return problems;
}

}  // namespace balvore::layers
