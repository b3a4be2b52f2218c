// The warning table against what shows it: the manual page's WARNINGS
// section and check's help.
#include "inspect/warning_codes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace balvore::inspect {
namespace {

// One code as the manual page gives it.
struct PageEntry {
  std::string heading;  // of the subsection it stands in
  std::string code;
  std::string text;  // its paragraph as plain text
};

std::string Unescaped(std::string text) {
  const std::pair<std::string_view, std::string_view> escapes[] = {
      {"\\-", "-"},
      {"\\e", "\\"},
      {"\\(dq", "\""},
      {"\\(aq", "'"},
      {"\\&", ""}};
  for (const auto& [escape, plain] : escapes) {
    for (size_t at = text.find(escape); at != std::string::npos;
         at = text.find(escape, at + plain.size())) {
      text.replace(at, escape.size(), plain);
    }
  }
  return text;
}

// The arguments of a macro line: words, or texts in double quotes.
std::vector<std::string> Arguments(std::string_view line) {
  std::vector<std::string> arguments;
  size_t at = line.find(' ');
  while (at != std::string_view::npos && at < line.size()) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string_view::npos) break;
    const bool quoted = line[at] == '"';
    const size_t begin = quoted ? at + 1 : at;
    const size_t end = line.find(quoted ? '"' : ' ', begin);
    arguments.emplace_back(line.substr(begin, end - begin));
    at = end == std::string_view::npos ? end : end + 1;
  }
  return arguments;
}

// A text line, or a font macro line (.B, .RB, ...) as the text it shows: the
// alternating macros join their arguments, .B and .I put blanks between.
std::string PlainText(const std::string& line) {
  if (!line.starts_with('.')) return Unescaped(line);
  const std::string macro = line.substr(1, line.find(' ') - 1);
  const std::string between = macro.size() == 1 ? " " : "";
  std::string text;
  for (const std::string& argument : Arguments(line)) {
    text += (text.empty() ? "" : between) + argument;
  }
  return Unescaped(text);
}

// Every .TP entry of the WARNINGS section, with its subsection.
std::vector<PageEntry> WarningsOfPage(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::vector<PageEntry> entries;
  std::string line, heading;
  bool inside = false, tag_next = false;
  while (std::getline(in, line)) {
    if (line.starts_with(".SH")) inside = line == ".SH WARNINGS";
    if (!inside || line.starts_with(".SH")) continue;
    if (line.starts_with(".SS ")) {
      heading = line.substr(4);
    } else if (line == ".TP") {
      tag_next = true;
    } else if (tag_next) {
      entries.push_back({heading, PlainText(line), ""});
      tag_next = false;
    } else if (!entries.empty()) {
      std::string& text = entries.back().text;
      text += (text.empty() ? "" : " ") + PlainText(line);
    }
  }
  return entries;
}

TEST(WarningCodesTest, TheManualPageGivesEveryCodeUnderItsMeaning) {
  const std::vector<PageEntry> page =
      WarningsOfPage(BALVORE_SOURCE_DIR "/doc/balvore-inspect.1");
  const std::span<const WarningRow> table = WarningTable();
  ASSERT_EQ(page.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(table[i].name);
    EXPECT_EQ(page[i].code, table[i].name);
    EXPECT_EQ(page[i].heading, MeaningHeading(table[i].meaning));
    // The page may say more after the table's sentence.
    EXPECT_TRUE(page[i].text.starts_with(table[i].sentence)) << page[i].text;
  }
}

TEST(WarningCodesTest, HelpGivesEveryCodeWithItsSentenceUnderItsMeaning) {
  const std::string help = WarningCodesHelp();
  const size_t fails = help.find(MeaningHeading(WarningMeaning::kRunFails));
  const size_t seems =
      help.find(MeaningHeading(WarningMeaning::kNotWhatItSeems));
  ASSERT_LT(fails, seems);
  for (const WarningRow& row : WarningTable()) {
    const size_t code = help.find("  " + std::string(row.name) + " ");
    ASSERT_NE(code, std::string::npos) << row.name;
    EXPECT_GT(code, fails) << row.name;
    EXPECT_EQ(code > seems, row.meaning == WarningMeaning::kNotWhatItSeems)
        << row.name;
    // The sentence's first words follow the code on its line.
    const std::string_view sentence = row.sentence;
    const size_t line_end = help.find('\n', code);
    EXPECT_NE(help.substr(code, line_end - code)
                  .find(sentence.substr(0, sentence.find(' '))),
              std::string::npos)
        << row.name;
  }
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(line.size(), 79u) << line;
  }
}

}  // namespace
}  // namespace balvore::inspect
