// The keyword lists of the README and of balvore(1) against the keyword
// table: every keyword documented where it may stand, and nothing else.
#include "settings/keyword_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace balvore {
namespace {

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The keywords of `context` in table order; a block also ends with :END.
std::vector<std::string> TableKeywords(LineContext context) {
  std::vector<std::string> keywords;
  for (const KeywordRow& row : KeywordsIn(context)) {
    keywords.emplace_back(row.keyword);
  }
  if (context == LineContext::kBlock) keywords.emplace_back(kBlockEnd);
  return keywords;
}

// The `code` words of the first column of the table under `heading`.
std::vector<std::string> ReadmeKeywords(const std::vector<std::string>& lines,
                                        const std::string& heading) {
  static const std::regex kCode("`([^`]+)`");
  std::vector<std::string> keywords;
  bool inside = false;
  for (const std::string& line : lines) {
    if (line.starts_with("#")) inside = line == heading;
    if (!inside || !line.starts_with("| `")) continue;
    const std::string first_cell = line.substr(1, line.find('|', 1) - 1);
    for (std::sregex_iterator it(first_cell.begin(), first_cell.end(), kCode);
         it != std::sregex_iterator(); ++it) {
      keywords.push_back((*it)[1]);
    }
  }
  return keywords;
}

// The upper-case words of the tags (the line after .TP) of the subsection
// `heading`, font macros and font changes left out.
std::set<std::string> PageKeywords(const std::vector<std::string>& lines,
                                   const std::string& heading) {
  static const std::regex kFont("\\\\f[BIRP]");
  static const std::regex kKeyword(":?[A-Z][A-Z0-9]+");
  std::set<std::string> keywords;
  bool inside = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].starts_with(".S")) inside = lines[i] == heading;
    if (!inside || lines[i - 1] != ".TP") continue;
    const std::string macro_args = lines[i].substr(lines[i].find(' ') + 1);
    const std::string tag = std::regex_replace(macro_args, kFont, " ");
    for (std::sregex_iterator it(tag.begin(), tag.end(), kKeyword);
         it != std::sregex_iterator(); ++it) {
      keywords.insert(it->str());
    }
  }
  return keywords;
}

std::set<std::string> AsSet(const std::vector<std::string>& keywords) {
  return {keywords.begin(), keywords.end()};
}

TEST(KeywordDocsTest, TheReadmeTablesListTheKeywordsInTableOrder) {
  const std::vector<std::string> readme =
      Lines(BALVORE_SOURCE_DIR "/README.md");
  EXPECT_EQ(ReadmeKeywords(readme, "### Global keywords"),
            TableKeywords(LineContext::kGlobal));
  EXPECT_EQ(ReadmeKeywords(readme, "### Group blocks"),
            TableKeywords(LineContext::kBlock));
}

TEST(KeywordDocsTest, TheManualPageListsEachKeywordWhereItMayStand) {
  const std::vector<std::string> page =
      Lines(BALVORE_SOURCE_DIR "/doc/balvore.1");
  EXPECT_EQ(PageKeywords(page, ".SS Global keywords"),
            AsSet(TableKeywords(LineContext::kGlobal)));
  EXPECT_EQ(PageKeywords(page, ".SS Group blocks"),
            AsSet(TableKeywords(LineContext::kBlock)));
}

}  // namespace
}  // namespace balvore
