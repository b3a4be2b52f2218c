// Test names for the parameterised suites whose cases carry a `name`.
//
// GoogleTest takes only letters, digits and '_' in a test's name, so a case
// may be named in words ("help over a read-only file"): each run of other
// characters is dropped and the first letter of every word upper-cased
// ("HelpOverAReadOnlyFile"); a name such as "ShortHelp" stays as it is.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace balvore::test {

inline std::string TestNameOf(std::string_view words) {
  std::string name;
  bool word_start = true;
  for (const char c : words) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '_') {
      name += word_start ? static_cast<char>(std::toupper(u)) : c;
      word_start = false;
    } else {
      word_start = true;
    }
  }
  return name;
}

// INSTANTIATE_TEST_SUITE_P(Runs, SomeTest, ValuesIn(kCases), CaseName());
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return TestNameOf(info.param.name);
  }
};

}  // namespace balvore::test
