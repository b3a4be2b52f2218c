// The warnings' list gives back every warning whole and in order, across
// its move to a temporary file and lists appended to it; the warnings'
// table is the one PrintTable makes of the same rows, with or without a
// width to fit.
#include "inspect/warnings_output.h"

#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "inspect/table_output.h"

namespace balvore::inspect {
namespace {

using Flat = std::tuple<std::optional<int>, WarningCode, std::string>;

// Tuples let a single == compare line, code and message together, and a warning without a line
// differs from one with any number.
std::vector<Flat> Flattened(const std::vector<Warning>& warnings) {
  std::vector<Flat> all;
  for (const Warning& w : warnings) all.emplace_back(w.line, w.code, w.message);
  return all;
}

std::vector<Flat> Listed(const WarningList& list) {
  std::vector<Warning> all;
  list.ForEach([&all](const Warning& warning) { all.push_back(warning); });
  return Flattened(all);
}

// ManyWarnings deals these out in turn by i % 3, which is why the test can expect exactly three
// bits set in codes().
constexpr WarningCode kCodes[] = {WarningCode::kMissingFile,
                                  WarningCode::kNoKeyword,
                                  WarningCode::kDuplicateName};

// 20,000 warnings of 1 to 300 bytes, a few MB: most of them in the file.
std::vector<Warning> ManyWarnings() {
  std::vector<Warning> warnings;
  for (int i = 0; i < 20'000; ++i) {
    // Lengths run from 0 to 299: i = 0 gives an empty message, i = 1 one of 119 bytes (7919 %
    // 300). The product stays within int, about 158 million at the last i.
    std::string message(static_cast<size_t>(i * 7919 % 300), 'a');
    // The values wrap past 255, so messages hold zero bytes too. At i = 256 the first byte is
    // zero, and a list that stopped at a terminator would fail the comparison.
    for (size_t k = 0; k < message.size(); ++k)
      message[k] = static_cast<char>(i + k);  // every byte value
    // Since i = 0 has no line, the smallest line is 4, from i = 1.
    warnings.push_back({i % 5 == 0 ? std::nullopt : std::optional<int>(i + 3),
                        kCodes[i % 3], std::move(message)});
  }
  return warnings;
}

TEST(WarningListTest, GivesBackEveryWarningInOrder) {
  const std::vector<Warning> warnings = ManyWarnings();
  WarningList list, more;
  // The first 500 warnings, with lines up to 502, go to `list` and the other 19,500 to `more`. The
  // largest line expected below can thus only come from `more`, and the smallest only from `list`,
  // so Append has to merge both.
  for (size_t i = 0; i < warnings.size(); ++i)
    (i < 500 ? list : more).Add(warnings[i]);
  list.Append(std::move(more));
  EXPECT_TRUE(more.empty());
  EXPECT_EQ(list.size(), warnings.size());
  EXPECT_EQ(Listed(list), Flattened(warnings));
  EXPECT_EQ(list.least_line(), 4);
  EXPECT_EQ(list.most_line(), 19'999 + 3);
  EXPECT_TRUE(list.any_without_line());
  EXPECT_EQ(list.codes().count(), 3u);
  for (const WarningCode code : kCodes)
    EXPECT_TRUE(list.codes()[static_cast<size_t>(code)]);
}

TEST(WarningListTest, PrintedAsTheTableOfItsRows) {
  const std::vector<Warning> warnings = {
      {7, WarningCode::kNoKeyword, "a line without any keyword"},
      {std::nullopt, WarningCode::kMissingFile,
       "IMAIL.AR is not there: \x01 and \x1b[31m shown as they are"},
      {12'345, WarningCode::kDuplicateName,
       "record 3 (IMAIL area 2) has the name of record 1 (IMAIL area 1): "
       "\"ALL\x84RE\""},
      {-2, WarningCode::kNoKeyword, ""},
  };
  WarningList list;
  for (const Warning& warning : warnings) list.Add(warning);
  std::vector<Row> rows;
  std::vector<Tone> tones;
  for (const Warning& warning : warnings) {
    // A line of -2 is still a line and gives "line -2"; only a missing one gives "installation".
    rows.push_back({warning.line ? fmt::format("line {}", *warning.line)
                                 : std::string("installation"),
                    std::string(warning.Name()), Utf8(warning.message)});
    tones.push_back(warning.RunFails() ? Tone::kBad : Tone::kWarning);
  }
  for (const std::optional<size_t> width :
       {std::optional<size_t>(), std::optional<size_t>(200),
        std::optional<size_t>(60), std::optional<size_t>(20)}) {
    for (const bool colour : {false, true}) {
      const Style style(colour, width);
      // New streams for each width and colour keep one round's output out of the next comparison.
      std::ostringstream expected, printed, err;
      expected << style.Paint(Tone::kHeading, "Warnings") << '\n';
      PrintTable(expected, style, {"Where", "Code", "Warning"}, rows, tones,
                 {2});
      Output output{printed, err, style};
      PrintWarnings(list, output);
      EXPECT_EQ(printed.str(), expected.str())
          << "width " << width.value_or(0) << ", colour " << colour;
    }
  }
}

}  // namespace
}  // namespace balvore::inspect
