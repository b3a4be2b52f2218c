#include "inspect/text_output.h"

#include <gtest/gtest.h>

#include <sstream>

#include "inspect/csv_output.h"
#include "inspect/table_output.h"

namespace balvore::inspect {
namespace {

TEST(PrintableTest, ControlCharactersAndStrayBytesAreEscaped) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"MAREAS.DAT", "MAREAS.DAT"},
      {"\x1b[31mred", "\\x1b[31mred"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
      {"del\x7f", "del\\x7f"},
      {"caf\xc3\xa9 \xe2\x94\x94", "caf\xc3\xa9 \xe2\x94\x94"},  // UTF-8 stays
      {"csi\xc2\x9b" "31m", "csi\\xc2\\x9b31m"},  // U+009B, a C1 control
      {"\xc2\xa0nbsp", "\xc2\xa0nbsp"},            // U+00A0 is no control
      {"latin1 \xe9t\xe9", "latin1 \\xe9t\\xe9"},
      {"cut \xe2\x94", "cut \\xe2\\x94"},
      {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"past \xf4\x90\x80\x80", "past \\xf4\\x90\\x80\\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Printable(c.text), c.shown) << c.shown;
    // What is shown once shows the same again.
    EXPECT_EQ(Printable(c.shown), c.shown);
  }
  EXPECT_EQ(Printable("two\nlines\x1b\n", true), "two\nlines\\x1b\n");
}

// Every printer escapes, colour or not, and pads by what is shown.
TEST(PrintableTest, TablesFieldsAndHeadingsShowNamesEscaped) {
  std::ostringstream out;
  PrintTable(out, Style(false), {"File", "Kind"}, {{"\x1b[2J", "mareas"}, {"x", "y"}});
  PrintFields(out, {{"OLD", "dir\x1b]0;title\x07"}});
  out << Style(true).Paint(Tone::kHeading, "\x1b[31m") << '\n';
  EXPECT_EQ(out.str(),
            "File     Kind\n"
            "\\x1b[2J  mareas\n"
            "x        y\n"
            "OLD  dir\\x1b]0;title\\x07\n"
            "\x1b[1m\\x1b[31m\x1b[0m\n");
}

TEST(CsvTest, CellsThatASpreadsheetWouldRunAreMadeText) {
  std::ostringstream out;
  PrintCsvRow(out, {"=cmd|' /C calc'!A0", "+1", "-1", "@SUM(A1)", "\tx", "\rx",
                    "a=b", "", "'quoted", "12", "=a,b"});
  EXPECT_EQ(out.str(),
            "'=cmd|' /C calc'!A0,'+1,'-1,'@SUM(A1),'\\x09x,'\\x0dx,a=b,,'quoted,12,"
            "\"'=a,b\"\r\n");
}

}  // namespace
}  // namespace balvore::inspect
