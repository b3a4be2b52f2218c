/*
 * Builds the bytes of each file kind from plain values with the sample writers, decodes them, and
 * compares the resulting Listing with what was put in. Whole summaries and records are compared as
 * JSON objects through Values or FieldsJson, single fields through FindField. Refusals arrive as
 * InspectError, which ExitCodeOf turns into an exit code and RefusalOf into a message. Two tests
 * hold JsonWriter's piecewise output against PrintJson's for the same document. The last tests use
 * real files in a scratch directory, where DecodeFile leaves the records in the file and a
 * RecordSource reads them on demand.
 */
#include "inspect/decode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "inspect/inspect_error.h"
#include "sample/concord_area_writer.h"
#include "sample/config_dat_writer.h"
#include "sample/imail_ar_writer.h"
#include "sample/imail_cf_writer.h"
#include "support/scratch_dir.h"

namespace balvore::inspect {
namespace {

using sample::Bytes;
using sample::ConfigDat;
using sample::ConfigDatFile;
using sample::ImailArea;
using sample::ImailArFile;
using sample::ImailCf;
using sample::ImailCfFile;
using ::testing::ElementsAre;

// The JSON value of each named field, in a form the assertions can read.
Json Values(const FieldList& fields) { return FieldsJson(fields); }

// Returns the code of an InspectError, or 0 when the action comes back normally, so a refusal that
// does not happen fails the comparison with a nonzero code. Exceptions of other types pass through
// and fail the test by themselves.
int ExitCodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const InspectError& error) {
    return error.exit_code();
  }
  return 0;
}

TEST(FileKindTest, TheNameTellsTheKindInAnyLetterCase) {
  struct Case {
    const char* path;
    std::optional<FileKind> kind;
  };
  // The last three rows pin the limits of the match: the extension must end the name, the last
  // path component decides (here "x"), and a name that is just the tail of a known one does not
  // count.
  const Case cases[] = {
      {"imail/IMAIL.CF", FileKind::kImailCf},
      {"Imail.Ar", FileKind::kImailAr},
      {"msgs/mareas.bak", FileKind::kMareas},
      {"MAREAS.TMP", FileKind::kMareas},
      {"concord/Config.Dat", FileKind::kConfig},
      {"CONFIG.BAK", FileKind::kConfig},
      {"MAREAS.DAT.old", std::nullopt},
      {"MAREAS.DAT/x", std::nullopt},
      {"AREAS.DAT", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FileKindOfPath(c.path), c.kind) << c.path;
}

TEST(ChooseLayoutTest, TheSizeChoosesWhenOnlyOneLayoutFits) {
  // Zero is a multiple of both record sizes, so the empty file needs its own rule ahead of the
  // ambiguity check.
  EXPECT_EQ(ChooseLayout("M", 0, std::nullopt), AreaLayout::kStandard);
  // 1032 bytes are 3 records of 344 but leave 12 bytes over when divided by 340, so one layout
  // remains. The next case is the reverse: 1020 is 3 * 340 and leaves 332 after two records of
  // 344.
  EXPECT_EQ(ChooseLayout("M", 3 * 344, std::nullopt), AreaLayout::kStandard);
  EXPECT_EQ(ChooseLayout("M", 3 * 340, std::nullopt), AreaLayout::kGamma2);
  // 29240 bytes are 85 standard or 86 Gamma 2 records.
  EXPECT_EQ(ExitCodeOf([] { ChooseLayout("M", 29240, std::nullopt); }),
            kExitUsage);
  // The same ambiguous size passes once a layout is given, since the given one is taken before the
  // size is looked at.
  EXPECT_EQ(ChooseLayout("M", 29240, AreaLayout::kGamma2), AreaLayout::kGamma2);
  // 345 is one byte more than a standard record and five more than a Gamma 2 one, so neither
  // divides it.
  EXPECT_EQ(ExitCodeOf([] { ChooseLayout("M", 345, std::nullopt); }),
            kExitBadFile);
  // A given layout is not checked against the size: 345 bytes are accepted as standard although
  // one byte is left over.
  EXPECT_EQ(ChooseLayout("M", 345, AreaLayout::kStandard),
            AreaLayout::kStandard);
}

TEST(DecodeImailArTest, EveryAreaWithItsFieldsKindAndBaseType) {
  ImailArea echo{.name = "FIDO.ECHO",
                 .description = "An echo",
                 .origin = "Origin text",
                 .path = "msgs\\fido",
                 .group = 7,
                 .aka = 3,
                 .attributes = 0x83,
                 .board = 12,
                 .options = 0x08,
                 .day_limit = 30,
                 .message_limit = 500,
                 .read_level = 10,
                 .write_level = 20};
  // The attribute bytes differ in their high bits, which give the words, and in their low four,
  // which give the base type: 0x83 is "echo" with type 3, 0x94 "echo local" with type 4, 0xA1
  // "echo net" with type 1, 0x0F no word with type 15.
  const ImailArea local{.name = "LOCAL", .attributes = 0x94};
  const ImailArea net{.name = "NETMAIL", .attributes = 0xA1};
  const ImailArea plain{.name = "PLAIN", .attributes = 0x0F};
  Bytes file = ImailArFile({echo, local, net, plain});
  file.push_back(0);  // a partial record is counted, not listed

  const Listing listing = DecodeImailAr("IMAIL.AR", file);
  EXPECT_EQ(FieldsJson(listing.summary),
            (Json{{"area_count", 4}, {"trailing_bytes", 1}}));
  ASSERT_EQ(listing.records.size(), 4u);
  // The whole object is compared, so a field that is added, dropped or renamed fails here too.
  // Attributes and options appear twice, as a list of words and as the raw number, so that bits
  // without a word are not lost.
  EXPECT_EQ(Values(listing.records[0]), (Json{{"number", 1},
                                              {"area_name", "FIDO.ECHO"},
                                              {"area_description", "An echo"},
                                              {"area_origin", "Origin text"},
                                              {"area_group", 7},
                                              {"area_aka", 3},
                                              {"area_attributes", {"echo"}},
                                              {"area_attributes_value", 0x83},
                                              {"kind", "echo"},
                                              {"kind_value", 1},
                                              {"base_type", 3},
                                              {"area_board", 12},
                                              {"area_path", "msgs\\fido"},
                                              {"area_options", {"hidden"}},
                                              {"area_options_value", 8},
                                              {"hidden", true},
                                              {"area_day_limit", 30},
                                              {"area_message_limit", 500},
                                              {"area_read_level", 10},
                                              {"area_write_level", 20}}));
  std::vector<std::string> kinds, attributes;
  for (const FieldList& record : listing.records) {
    kinds.push_back(FindField(record, "Kind")->text);
    attributes.push_back(FindField(record, "AreaAttributes")->text);
  }
  // The kind is one choice made from several bits: local or net wins over the echo bit set beside
  // it (0x94, 0xA1), and a record with none of the three bits counts as local (0x0F).
  EXPECT_THAT(kinds, ElementsAre("echo", "local", "net", "local"));
  EXPECT_THAT(attributes, ElementsAre("echo", "echo local", "echo net", ""));
  // An area without options still has the field, with an empty text, so the pointer from FindField
  // can be followed.
  EXPECT_EQ(FindField(listing.records[1], "AreaOptions")->text, "");
  EXPECT_EQ(FindField(listing.records[3], "BaseType")->value, 15);
}

TEST(DecodeImailArTest, NamesAreShownAsUtf8) {
  // Bytes 0x9A and 0xFE are Ü and ■ in the DOS code page 437. The escape \x9A ends before the N
  // because N is no hexadecimal digit; a letter from A to F in that place would be taken into the
  // escape.
  const Bytes file = ImailArFile({{.name = "M\x9ANCHEN \xFE"}});
  const Listing listing = DecodeImailAr("IMAIL.AR", file);
  EXPECT_EQ(FindField(listing.records[0], "AreaName")->text, "MÜNCHEN ■");
}

// A record whose every field has a value of its own, so a field read from a
// wrong offset shows.
sample::ConcordArea DistinctArea() {
  sample::ConcordArea area;
  area.attribute_flags = 0x1801;
  area.base_type = 2;
  area.path = "msgs\\area";
  area.name = "AREA.NAME";
  area.short_name = "AREA.SHORT";
  area.group_text = "GEN";
  area.password = "secret";
  area.board = 9;
  area.kind = 2;
  area.status = 1;
  area.reply = 3;
  area.users = 2;
  area.read = {.level = 10, .second = 4, .third_div100 = 2};
  // Marks are stored eight to a byte, lowest bit first, so bit b of byte i is position 8 * i + b +
  // 1: bit 0 of byte 0 is position 1, bit 0 of byte 1 is position 9.
  area.read.x_marks[0] = 0x01;  // position 1
  area.read.o_marks[1] = 0x01;  // position 9
  area.write = {.level = 20};
  // All sixteen bits set show that the third number is read as signed: it must come out as -1, not
  // 65535.
  area.sysop = {.level = 100, .third_div100 = 0xFFFF};
  area.days_old = 60;
  area.days_received = 44;
  area.max_messages = 1000;
  area.aka = 5;
  area.char_table = 6;
  area.origin = "The origin";
  area.open_from = 7;
  area.open_to = 8;
  return area;
}

TEST(DecodeMareasTest, EveryFieldOfARecordByItsName) {
  // The named fields end at byte 338 in both layouts, so the same expectations serve both sizes
  // and just the tail differs: 6 bytes or 12 hexadecimal digits for 344, 2 bytes or 4 digits for
  // 340.
  for (const size_t size : {size_t{344}, size_t{340}}) {
    const Bytes record = sample::ConcordAreaBytes(DistinctArea(), size);
    const FieldList fields = MareasRecordFields(record, 4);
    Json values = Values(fields);
    // Each mark string has 80 characters, one per position: "X" and 79 dashes, or 8 dashes, "O"
    // and 71 dashes.
    EXPECT_EQ(
        values["read_security"],
        (Json{{"level", 10},
              {"second_number", 4},
              {"third_number_div100", 2},
              {"x_marks", "X" + std::string(79, '-')},
              {"o_marks", std::string(8, '-') + "O" + std::string(71, '-')}}));
    // The text form merges both mark sets into ten groups of eight, so position 9 becomes the
    // first character of the second group. The third number stays in its stored unit, 2 and not
    // 200.
    EXPECT_EQ(FindField(fields, "ReadSecurity")->text,
              "10 4 2 X------- O------- -------- -------- -------- -------- "
              "-------- -------- -------- --------");
    EXPECT_EQ(values["sysop_security"]["third_number_div100"], -1);
    EXPECT_EQ(values["write_security"]["level"], 20);
    // The three nested objects were looked at above; taking them out lets the remaining flat
    // fields be compared as one complete object.
    for (const char* security :
         {"read_security", "write_security", "sysop_security"}) {
      values.erase(security);
    }
    // The two record marks and the unused field are not set by DistinctArea; their values come
    // with the sample record. The three bits set in 0x1801 give the three flag words.
    EXPECT_EQ(values,
              (Json{{"record", 4},
                    {"record_mark1", 6814},
                    {"record_mark2", 1283},
                    {"attribute_flags", {"ACTIVE", "FOLLOW", "RECEIPT"}},
                    {"attribute_flags_value", 0x1801},
                    {"base_type", 2},
                    {"path", "msgs\\area"},
                    {"name", "AREA.NAME"},
                    {"short_name", "AREA.SHORT"},
                    {"group_text", "GEN"},
                    {"password", "secret"},
                    {"board_number", 9},
                    {"area_kind", "net"},
                    {"area_kind_value", 2},
                    {"status", "PRIVATE"},
                    {"status_value", 1},
                    {"reply", "NONE"},
                    {"reply_value", 3},
                    {"users", "REALNAME"},
                    {"users_value", 2},
                    {"days_old", 60},
                    {"days_received", 44},
                    {"max_messages", 1000},
                    {"unused", 0},
                    {"aka_number", 5},
                    {"char_table", 6},
                    {"origin", "The origin"},
                    {"open_from", 7},
                    {"open_to", 8},
                    {"tail", std::string(2 * (size - 338), '0')}}))
        << size;
    // Tables and CSV show the same words.
    EXPECT_EQ(FindField(fields, "AreaKind")->text, "net");
    EXPECT_EQ(FindField(fields, "AttributeFlags")->text,
              "ACTIVE FOLLOW RECEIPT");
    EXPECT_EQ(FindField(fields, "Status")->text, "PRIVATE");
    EXPECT_EQ(FindField(fields, "Reply")->text, "NONE");
    EXPECT_EQ(FindField(fields, "Users")->text, "REALNAME");
  }
}

TEST(DecodeMareasTest, TheLayoutTellsTheRecordSize) {
  Bytes file;
  // Each record gets its own name, so a wrong step between records shows: the third one is found
  // at byte 680 if the step is 340.
  for (int i = 0; i < 3; ++i) {
    sample::ConcordArea area = DistinctArea();
    area.name = "AREA" + std::to_string(i + 1);
    const Bytes record = sample::ConcordAreaBytes(area, 340);
    file.insert(file.end(), record.begin(), record.end());
  }
  // Without a layout Decode must choose by size: 1020 bytes are three records of 340 and no whole
  // number of 344, hence "gamma2" in the summary.
  const Listing listing =
      Decode(FileKind::kMareas, "MAREAS.DAT", file, std::nullopt);
  EXPECT_EQ(FieldsJson(listing.summary), (Json{{"layout", "gamma2"},
                                               {"record_size", 340},
                                               {"record_count", 3},
                                               {"trailing_bytes", 0}}));
  ASSERT_EQ(listing.records.size(), 3u);
  EXPECT_EQ(FindField(listing.records[2], "Name")->text, "AREA3");
  EXPECT_EQ(FindField(listing.records[2], "Record")->value, 3);

  // Read as standard records, the same bytes give two records and 332 left.
  const Listing forced =
      Decode(FileKind::kMareas, "MAREAS.DAT", file, AreaLayout::kStandard);
  EXPECT_EQ(forced.records.size(), 2u);
  EXPECT_EQ(FindField(forced.summary, "TrailingBytes")->value, 1020 - 688);
}

TEST(DecodeImailCfTest, VersionSharedPathAndTheAddressesInUseWithTheirNames) {
  ImailCf cf;
  cf.version_minor = 70;
  // Each address is given with its entry number, followed by zone, net, node and point. Unused
  // entries between 1 and 4 are not listed, so the second record is entry 4 and the position in
  // the list says nothing about the entry.
  cf.addresses = {{1, {2, 280, 5555, 0}}, {4, {21, 1, 100, 7}}};
  // The highest-numbered name record that lists an entry names it.
  cf.names = {{2, "Low", {1, 4}}, {9, "High", {4}}};
  cf.shared_base_path = "msgs\\shared";
  const Listing listing = DecodeImailCf("IMAIL.CF", ImailCfFile(cf));
  EXPECT_EQ(FieldsJson(listing.summary),
            (Json{{"version_major", 1},
                  {"version_minor", 70},
                  {"config_revision", 5},
                  {"supported", true},
                  {"shared_base_path", "msgs\\shared"}}));
  ASSERT_EQ(listing.records.size(), 2u);
  EXPECT_EQ(Values(listing.records[0]), (Json{{"entry", 1},
                                              {"address", "2:280/5555.0"},
                                              {"zone", 2},
                                              {"net", 280},
                                              {"node", 5555},
                                              {"point", 0},
                                              {"aka_name", "Low"}}));
  EXPECT_EQ(Values(listing.records[1]), (Json{{"entry", 4},
                                              {"address", "21:1/100.7"},
                                              {"zone", 21},
                                              {"net", 1},
                                              {"node", 100},
                                              {"point", 7},
                                              {"aka_name", "High"}}));
}

TEST(DecodeImailCfTest, OtherRevisionsAreMarkedAndShortFilesRefused) {
  ImailCf cf;
  // An unexpected revision is no refusal: the listing is still made and Supported tells the
  // caller.
  cf.config_revision = 6;
  const Listing listing = DecodeImailCf("IMAIL.CF", ImailCfFile(cf));
  EXPECT_EQ(FindField(listing.summary, "Supported")->value, false);
  // One byte less than the 12632 the decoder needs, the largest size that is still refused.
  cf.size = 12631;
  EXPECT_EQ(ExitCodeOf([&] { DecodeImailCf("IMAIL.CF", ImailCfFile(cf)); }),
            kExitBadFile);
}

TEST(DecodeConfigTest, LayoutCheckCountsAndTheAddressList) {
  ConfigDat dat;
  // Two leading elements of 64 bytes and two addresses of 28 make an arrays length of 128 + 56 =
  // 184. The decoder must step over the leading ones, or the addresses below would be read from
  // the wrong place.
  dat.leading_count = 2;
  dat.akas = {{"Home", {2, 280, 5555, 0}}, {"", {21, 1, 100, 3}}};
  // These four bytes behind the arrays are counted in TailLength and must not change the arrays
  // length or mark the file as truncated.
  dat.tail = Bytes{'T', 'A', 'I', 'L'};
  const Listing listing = DecodeConfig("CONFIG.DAT", ConfigDatFile(dat));
  EXPECT_EQ(FieldsJson(listing.summary),
            (Json{{"fixed_block_length", 10369},
                  {"known_layout", true},
                  {"arrays_length", 2 * 64 + 2 * 28},
                  {"leading_array_count", 2},
                  {"aka_count", 2},
                  {"arrays_length_matches", true},
                  {"tail_length", 4},
                  {"truncated", false}}));
  ASSERT_EQ(listing.records.size(), 2u);
  EXPECT_EQ(Values(listing.records[0]), (Json{{"number", 1},
                                              {"aka_name", "Home"},
                                              {"address", "2:280/5555.0"},
                                              {"zone", 2},
                                              {"net", 280},
                                              {"node", 5555},
                                              {"point", 0}}));
  EXPECT_EQ(FindField(listing.records[1], "Address")->text, "21:1/100.3");
  EXPECT_EQ(FindField(listing.records[1], "AkaName")->text, "");
}

TEST(DecodeConfigTest, AnotherLayoutShowsOnlyItsHeaderAndACutListIsMarked) {
  ConfigDat other;
  other.fixed_block_length = 10000;
  const Listing listing = DecodeConfig("CONFIG.DAT", ConfigDatFile(other));
  EXPECT_EQ(FindField(listing.summary, "KnownLayout")->value, false);
  // With an unknown fixed block length the place of the counts is not known either, so AkaCount is
  // left out of the summary instead of being shown as 0. Callers must expect a null pointer here.
  EXPECT_EQ(FindField(listing.summary, "AkaCount"), nullptr);
  EXPECT_TRUE(listing.records.empty());

  ConfigDat dat;
  dat.akas = {{"One", {1, 1, 1, 0}}, {"Two", {2, 2, 2, 0}}};
  Bytes file = ConfigDatFile(dat);
  // Takes the last byte of the second address, leaving 27 of its 28. An incomplete address is
  // dropped rather than shown in part, so one record stays and Truncated is set.
  file.resize(file.size() - 1);
  const Listing cut = DecodeConfig("CONFIG.DAT", file);
  EXPECT_EQ(cut.records.size(), 1u);
  EXPECT_EQ(FindField(cut.summary, "Truncated")->value, true);

  // Too few bytes to show anything at all are refused, unlike the cut list above, which is still
  // listed.
  EXPECT_EQ(ExitCodeOf([] { DecodeConfig("CONFIG.DAT", Bytes(65)); }),
            kExitBadFile);
}

}  // namespace
}  // namespace balvore::inspect

namespace balvore::inspect {
namespace {

// Written piece by piece, a document reads as PrintJson writes it whole.
TEST(JsonWriterTest, WritesWhatPrintJsonWrites) {
  // Holds the shapes whose commas, line breaks and indentation can differ: an empty object, an
  // empty array, nested records, and scalars including the largest unsigned 64-bit number.
  const Json document = {
      {"files",
       {{{"file", "A"},
         {"empty", Json::object()},
         {"list", Json::array()},
         {"records", {{{"n", 1}, {"s", "x\ny"}}, {{"n", 2}}}},
         {"sizes", {uint64_t{18446744073709551615u}, -3, 0.5, true}}}}},
      {"last", nullptr}};
  std::ostringstream whole, pieces;
  PrintJson(whole, document);
  JsonWriter json(pieces);
  json.BeginObject();
  json.Key("files");
  json.BeginArray();
  json.BeginObject();
  json.Key("file");
  json.Value("A");
  json.Key("empty");
  // The empty object is written by an opening and an End with nothing between, the empty array
  // below as one finished value; both must look as PrintJson prints them.
  json.BeginObject();
  json.End();
  json.Key("list");
  json.Value(Json::array());
  json.Key("records");
  json.BeginArray();
  json.Value(document["files"][0]["records"][0]);
  json.Value(document["files"][0]["records"][1]);
  json.End();
  json.Member("sizes", document["files"][0]["sizes"]);
  // End closes whatever was opened last: this one the object of file "A", the next one the "files"
  // array, and the one after "last" the whole document.
  json.End();
  json.End();
  json.Key("last");
  json.Value(nullptr);
  json.End();
  EXPECT_EQ(pieces.str(), whole.str());
}

// Numbers, booleans, strings and hexadecimal bytes written without a Json
// and read as Json writes them: bytes that are no UTF-8 too, and a string
// longer than the writer's buffer.
TEST(JsonWriterTest, WritesScalarsAsJsonDoes) {
  // Besides quotes and control characters these hold bytes that are not valid UTF-8: a two-byte
  // sequence cut after its first byte, 0xFF and 0xFE, which occur in no UTF-8 text, and an encoded
  // surrogate (U+D800).
  const std::string texts[] = {"plain",
                               "quote \" and \\ back",
                               "\x01\x1f\b\f\n\r\t",
                               "\x7f caf\xc3\xa9 \xe2\x96\x88",
                               "cut \xc3",
                               "\xff\xfe",
                               "\xed\xa0\x80 surrogate",
                               ""};
  const int64_t numbers[] = {0, -1, 65535, INT64_MIN, INT64_MAX};
  Json document = Json::object();
  std::ostringstream pieces;
  JsonWriter json(pieces);
  json.BeginObject();
  for (size_t i = 0; i < std::size(texts); ++i) {
    // The key carries the same difficult text as the value, so keys are tested for escaping too;
    // the index keeps them distinct. From here on, each member must be added to the document in
    // the order it is written, as the two texts are compared character by character.
    const std::string key = "k" + std::to_string(i) + texts[i];
    document[key] = texts[i];
    // Even entries pass the raw key and odd ones a key prepared by JsonKeyText; both forms must
    // give the same output, with no second escaping of the prepared one.
    if (i % 2 == 0) {
      json.Key(key);
    } else {
      json.Key(JsonKeyText(key));  // escaped once, as a writer keeps it
    }
    json.String(texts[i]);
  }
  for (size_t i = 0; i < std::size(numbers); ++i) {
    document["n" + std::to_string(i)] = numbers[i];
    json.Key("n" + std::to_string(i));
    json.Number(numbers[i]);
  }
  document["yes"] = true;
  json.Key("yes");
  json.Bool(true);
  document["no"] = false;
  json.Key("no");
  json.Bool(false);
  // Chosen for the leading zeros: each byte must give two lowercase digits, so 0x00 is "00" and
  // 0x0f is "0f".
  const uint8_t bytes[] = {0x00, 0x0f, 0xa5, 0xff};
  document["hex"] = "000fa5ff";
  json.Key("hex");
  json.Hex(bytes);
  // The line break at the end checks that escaping still works after 300000 plain characters.
  document["long"] = std::string(300000, 'a') + "\n";
  json.Key("long");
  json.String(document["long"].get<std::string>());
  json.End();
  std::ostringstream whole;
  PrintJson(whole, document);
  EXPECT_EQ(pieces.str(), whole.str());
}

}  // namespace
}  // namespace balvore::inspect

namespace balvore::inspect {
namespace {

// Like ExitCodeOf, but returns the message and checks the code on the way. No refusal gives an
// empty string, which differs from each expected message and so fails the comparison.
std::string RefusalOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const InspectError& error) {
    EXPECT_EQ(error.exit_code(), kExitBadFile);
    return error.what();
  }
  return "";
}

// A file named on the command line that cannot be read is refused with exit
// code 3, by its name as given and the reason in DOS terms.
TEST(DecodeFileTest, WhatCannotBeReadIsRefusedByItsName) {
  test::ScratchDir dir;
  // A directory with a valid file name: the name passes as a kind, so the refusal has to come from
  // looking at what the path is. On POSIX systems opening a directory for reading can succeed, so
  // a failed open cannot be relied on.
  dir.MakeDirectory("IMAIL.AR");
  const std::string missing = (dir / "MAREAS.BAK").string();
  // The directory OLD is not created, which sets this case (DOS error 3) apart from the one above,
  // where just the file is absent (DOS error 2).
  const std::string no_directory = (dir / "OLD/CONFIG.DAT").string();
  const std::string directory = (dir / "IMAIL.AR").string();
  const struct {
    std::string path;
    FileKind kind;
    std::string message;
  } cases[] = {
      {missing, FileKind::kMareas,
       missing + " cannot be read: no such file (DOS error 2)"},
      {no_directory, FileKind::kConfig,
       no_directory +
           " cannot be read: no such directory, or a name over 79 characters (DOS error 3)"},
      {directory, FileKind::kImailAr,
       directory + " cannot be read: it is not a regular file"},
  };
  for (const auto& c : cases) {
    RecordSource source;
    EXPECT_EQ(
        RefusalOf([&] {
          static_cast<void>(DecodeFile(c.kind, c.path, std::nullopt, source));
        }),
        c.message);
  }
}

// Offsets past 4 GiB: the records at the end of a MAREAS.DAT of 4.3 GB
// (sparse) are read from where they are, and a record the file no longer
// holds when it is asked for is refused.
TEST(DecodeFileTest, RecordsPastFourGibibytesAreReadWhereTheyAre) {
  // The count must not be a multiple of 85, or the size would fit both layouts and be refused.
  // 12,500,000 records make 4,300,000,000 bytes, a little over 2^32, and the last starts at
  // 4,299,999,656; cut to 32 bits that would be 5,032,360, a place that holds zeros.
  constexpr size_t kRecords = 12'500'000;
  constexpr uint64_t kSize = uint64_t{kRecords} * 344;
  test::ScratchDir dir;
  const std::string path = (dir / "MAREAS.DAT").string();
  std::error_code error;
  test::MakeSparseFile(dir / "MAREAS.DAT", kSize, error);
  if (error) GTEST_SKIP() << "no 4.3 GB sparse file here: " << error.message();
  {
    // Opening for both reading and writing keeps the existing file; writing alone would empty it
    // and lose its size. The block closes the stream, so the bytes are in the file before
    // DecodeFile opens it.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(kSize - 344));
    file << "LAST";
    ASSERT_TRUE(file.good());
  }
  RecordSource source;
  static_cast<void>(DecodeFile(FileKind::kMareas, path, std::nullopt, source));
  ASSERT_EQ(source.size(), kRecords);
  const auto last = source.Bytes(kRecords - 1);
  // Copied out before the next call, because the span is valid just until another record is asked
  // for.
  EXPECT_EQ(std::string(last.begin(), last.begin() + 4), "LAST");
  // Going back from the last record to the first forces a new window. All 344 bytes must be zero,
  // as in the unwritten part of a sparse file.
  const auto first = source.Bytes(0);
  EXPECT_EQ(std::count(first.begin(), first.end(), 0), 344);

  // A new source has no records in its window yet. It takes its count from the full file, so after
  // the shortening the last index is still in range and the refusal must come from the read
  // itself.
  RecordSource cut;
  static_cast<void>(DecodeFile(FileKind::kMareas, path, std::nullopt, cut));
  std::filesystem::resize_file(path, kSize - 344);
  EXPECT_EQ(RefusalOf([&] { cut.Bytes(kRecords - 1); }),
            path + " cannot be read: the file ends too soon (DOS error 100)");
}

}  // namespace
}  // namespace balvore::inspect
