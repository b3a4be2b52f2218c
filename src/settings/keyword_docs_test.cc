// The keyword lists of balvore.cfg(5) against the keyword table: every
// keyword documented where it may stand, in table order, and nothing else.
#include "settings/keyword_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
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

// The upper-case words of the tags (the line after .TP) of the section
// `heading`, in the order they stand, font macros and font changes left out.
std::vector<std::string> PageKeywords(const std::vector<std::string>& lines,
                                      const std::string& heading) {
  static const std::regex kFont("\\\\f[BIRP]");
  static const std::regex kKeyword(":?[A-Z][A-Z0-9]+");
  std::vector<std::string> keywords;
  bool inside = false;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].starts_with(".SH")) inside = lines[i] == heading;
    if (!inside || lines[i - 1] != ".TP") continue;
    const std::string macro_args = lines[i].substr(lines[i].find(' ') + 1);
    const std::string tag = std::regex_replace(macro_args, kFont, " ");
    for (std::sregex_iterator it(tag.begin(), tag.end(), kKeyword);
         it != std::sregex_iterator(); ++it) {
      keywords.push_back(it->str());
    }
  }
  return keywords;
}

TEST(KeywordDocsTest, TheFormatPageListsEachKeywordWhereItMayStandInOrder) {
  const std::vector<std::string> page =
      Lines(BALVORE_SOURCE_DIR "/doc/balvore.cfg.5");
  EXPECT_EQ(PageKeywords(page, ".SH GLOBAL KEYWORDS"),
            TableKeywords(LineContext::kGlobal));
  EXPECT_EQ(PageKeywords(page, ".SH GROUP BLOCKS"),
            TableKeywords(LineContext::kBlock));
}

}  // namespace
}  // namespace balvore
