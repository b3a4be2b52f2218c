/*
 * Holds TestNameOf to a table of names in words and the test names they must become.
 */
#include "support/case_name.h"

#include <string_view>

#include <gtest/gtest.h>

namespace balvore::test {
namespace {

TEST(CaseNameTest, MakesOneWordOfTheWordsOfAName) {
  struct Case {
    std::string_view words, name;
  };
  // Blanks at either end leave no trace, and "5.1" becomes "51" because the dot is dropped.
  const Case cases[] = {
      {"ShortHelp", "ShortHelp"},
      {"help over a read-only file", "HelpOverAReadOnlyFile"},
      {"IMPORTAKA on, NOBACKUPS off", "IMPORTAKAOnNOBACKUPSOff"},
      {"  revision 5.1 (Gamma 2)  ", "Revision51Gamma2"},
      {"keep_under_scores", "Keep_under_scores"},
  };
  for (const Case& c : cases) EXPECT_EQ(TestNameOf(c.words), c.name) << c.words;
}

}  // namespace
}  // namespace balvore::test
