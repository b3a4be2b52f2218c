#include "inspect/plan_reader.h"

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "inspect/inspect_error.h"

namespace balvore::inspect {
namespace {

const std::string kNotJson =
    "plan.json is no plan of balvore-inspect preview --json: it is not one "
    "JSON document";

// The message Read refuses `text` with; "" when it reads a plan.
std::string Refusal(const std::string& text) {
  std::istringstream in(text);
  PlanReader reader(in, "plan.json");
  try {
    reader.Read([](size_t, size_t, const Json&) {});
    return "";
  } catch (const InspectError& error) {
    return error.what();
  }
}

// Values the reader must take or refuse exactly as the JSON library does:
// strings (escapes, surrogate pairs, UTF-8 of each length, ill-formed
// UTF-8, control characters), numbers (their grammar, and those too large
// for a double), literals, containers.
const char* const kValues[] = {
    // Taken.
    R"("plain")", "\"\xc3\xa9 \xe2\x8c\x82 \xf0\x9d\x84\x9e\"",
    R"("\"\\\/\b\f\n\r\t")", R"("\u00e9\ud834\udd1e\u0000")", "0", "-0", "-12",
    "3.25", "1e5", "-1.5E-3", "123456789012345678901234567890",
    "-9223372036854775809", "1e308", "1e-400", "true", "false", "null", "[]",
    "{}", R"([1, [2, {"a": [3]}], "x"])", R"({"a": {"b": null}, "c": []})",
    // Refused.
    R"("open)", "\"ctl\x01\"", "\"tab\t\"", R"("\x")", R"("\u12g4")",
    R"("\ud834")", R"("\ud834\u0041")", R"("\udd1e")", "\"\xc0\x80\"",
    "\"\xed\xa0\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xe0\x9f\xbf\"",
    "\"\xf0\x8f\xbf\xbf\"", "\"\xe9\"", "\"\xe2\x8c\"", "\"\xf5\x80\x80\x80\"",
    "01", "-", "1.", ".5", "1e", "1e+", "+1", "1e400", "-1e400", "tru", "nul",
    "True", "[1,]", "[1 2]", R"({"a" 1})", R"({"a":})", "{,}", R"({"a":1,})",
    "{1: 2}", "[", "]", R"({"a": [})", "", "1 2"};

// Each value as a member that verify passes over, and as one inside the
// plan that it reads, starting at each place around the end of a piece
// of the reader's, so that the piece ends inside it at every byte.
TEST(PlanReaderTest, TakesTheJsonTheJsonLibraryTakes) {
  std::vector<std::string> values(std::begin(kValues), std::end(kValues));
  values.push_back(R"(")" + std::string(300, '7') + R"(")");
  values.push_back(std::string(400, '9'));  // a double's overflow
  values.push_back(std::string("[\0]", 3));
  for (const std::string& value : values) {
    const bool json = Json::accept(value);
    for (const bool in_plan : {false, true}) {
      const std::string head = in_plan ? R"({"schema": 1, "plan": {"note": )"
                                       : R"({"schema": 1, "areas": )";
      const std::string tail =
          in_plan ? "}}" : R"(, "plan": {"exit_code": 0}})";
      for (size_t cut = 0; cut <= value.size() + 1; ++cut) {
        // Of a long value, its first and last bytes.
        if (cut == 12 && value.size() > 24) cut = value.size() - 10;
        // White space as preview writes it, the piece ending `cut` bytes
        // into the value.
        std::string padding(PlanReader::kPiece - head.size() - cut + 1, ' ');
        padding[0] = '\n';
        const std::string text = head + padding + value + tail;
        ASSERT_EQ(Refusal(text), json ? "" : kNotJson)
            << value << (in_plan ? " in the plan" : "") << ", cut " << cut;
      }
    }
  }
}

// Which fault is told when a document has more than one, and what counts
// as the end of the text.
TEST(PlanReaderTest, TellsTheFirstFaultOfTheDocument) {
  const std::string prefix =
      "plan.json is no plan of balvore-inspect preview --json: ";
  const std::tuple<const char*, std::string, std::string> cases[] = {
      {"ByteOrderMark", "\xef\xbb\xbf{\"plan\": {}}", ""},
      {"BrokenByteOrderMark", "\xef\xbb{\"plan\": {}}", kNotJson},
      {"NulEndsTheText", std::string("{\"plan\": {}}\0 x", 15), ""},
      {"TextAfterTheDocument", "{\"plan\": {}} x", kNotJson},
      {"PlanTwice", R"({"plan": {}, "plan": 5})",
       prefix + "it holds \"plan\" twice"},
      {"TwiceBeforeTheFault", R"({"plan": {"a": 1, "a": 2}, "x": [})",
       prefix + "an object holds \"a\" twice"},
      {"FaultBeforeTwice", R"({"x": [}, "plan": {"a": 1, "a": 2}})", kNotJson},
      {"TwiceInARecord",
       R"({"plan": {"outputs": [{"records": [{"record": 1, "record": 2}]}]}})",
       prefix + "an object holds \"record\" twice"},
      {"TwiceInTheSchema", R"({"schema": {"k": 1, "k": 2}, "plan": {}})",
       prefix + "an object holds \"k\" twice"},
      {"TwiceWhereNotRead", R"({"areas": {"k": 1, "k": 2}, "plan": {}})", ""},
      {"EscapedKey", R"({"pl\u0061n": {}})", ""},
      {"NoObject", "[1]", prefix + "it has no member \"plan\""},
      {"PlanNoObject", R"({"plan": [1]})",
       prefix + "it has no member \"plan\""},
      {"OtherSchema", R"({"schema": 2.5e0, "plan": {}})",
       prefix + "it is of schema 2.5, and this balvore-inspect reads schema 1"},
  };
  for (const auto& [name, text, refusal] : cases) {
    EXPECT_EQ(Refusal(text), refusal) << name;
  }
}

// The plan, each output's records and the values in them as the JSON
// library reads them: escapes decoded, each kind of number, members in the
// order they stand; a plan of some pieces, pretty or on one line.
TEST(PlanReaderTest, ReadsThePlanAndItsRecordsAsTheJsonLibraryDoes) {
  Json records = Json::array();
  for (int i = 0; i < 900; ++i) {
    records.push_back(
        {{"record", i + 1},
         {"from", i % 2 ? "kept" : "area"},
         {"old_record", -i},
         {"name", "\xe2\x8c\x82 \"N\"\t" + std::to_string(i)},
         {"bytes", std::string(688, "0123456789abcdef"[i % 16])}});
  }
  Json document = {
      {"schema", 1},
      {"areas", Json::array({{{"name", "x"}, {"fields", {{"a", 1.5}}}}})},
      {"plan",
       {{"exit_code", 0},
        {"inputs", {{{"role", "imail_ar"}, {"size", 18446744073709551615u}}}},
        {"outputs",
         {{{"role", "config_dat"}, {"bytes", "00ff"}, {"records", {7, "x"}}},
          "no output",
          {{"role", "mareas_dat"},
           {"records", records},
           {"record_size", 344},
           {"size", -0.25},
           {"kept_as", {"MA\\MAREAS.BAK", nullptr, true}}}}}}}};
  Json expected = document["plan"];
  expected["outputs"][0]["records"] = Json::array();
  expected["outputs"][2]["records"] = Json::array();
  using Taken = std::vector<std::tuple<size_t, size_t, Json>>;
  Taken expected_taken = {{0, 0, 7}, {0, 1, "x"}};
  Taken expected_mareas;
  for (size_t i = 0; i < records.size(); ++i) {
    expected_taken.emplace_back(2, i, records[i]);
    expected_mareas.emplace_back(2, i, records[i]);
  }
  for (const int indent : {-1, 2}) {
    SCOPED_TRACE(indent);
    std::istringstream in(document.dump(indent));
    PlanReader reader(in, "plan.json");
    Taken taken;
    const auto take = [&taken](size_t output, size_t place, const Json& item) {
      taken.emplace_back(output, place, item);
    };
    EXPECT_EQ(reader.Read(take), expected);
    EXPECT_EQ(taken, expected_taken);
    taken.clear();
    EXPECT_EQ(reader.ForEachRecord(2, take), records.size());
    EXPECT_EQ(taken, expected_mareas);
    taken.clear();
    EXPECT_EQ(reader.ForEachRecord(0, take), 2u);
    EXPECT_EQ(taken, Taken({{0, 0, 7}, {0, 1, "x"}}));
  }
}

}  // namespace
}  // namespace balvore::inspect
