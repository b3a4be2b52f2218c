/*
 * Checks the conversion of single area records and the filters that decide which areas are
 * converted. The first half turns an ImailArea and a GroupTemplate into record bytes through Build
 * and looks at them by offset, in both layouts; the builder for a whole run is then held against
 * that one-record form. The second half uses a fixture with its own settings, changes them step by
 * step and asks whether an area is accepted, or which filter stops it. Filters hash the excluded
 * names when they are made, so a test that changes the names needs new filters afterwards.
 */
#include "concord/area_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/bytes.h"
#include "sample/imail_ar_writer.h"
#include "support/imail_area_record.h"

namespace balvore {
namespace {

using sample::Bytes;
using sample::ImailArea;
using test::RecordOf;
using R = ConcordAreaRecord;

constexpr std::string_view kSharedBase = "D:\\IMAIL\\SHARED\\";

// The field starts as 80 zero bytes, so a shorter text is followed by NULs. A text of 80
// characters fills it with no NUL at all, and a longer one is cut to stay inside the array.
std::array<uint8_t, 80> SharedBasePath(std::string_view text) {
  std::array<uint8_t, 80> field{};
  std::copy_n(text.begin(), std::min(text.size(), field.size()), field.begin());
  return field;
}

// The defaults let a test name only the option it is about, as in {.layout = AreaLayout::kGamma2}.
struct Options {
  bool use_description = false;
  AreaLayout layout = AreaLayout::kStandard;
  std::string_view shared_base = kSharedBase;
};

// Builds into a record full of 0xEE, so a byte left unwritten shows.
Bytes Build(const ImailArea& area, const GroupTemplate& t = {},
            Options options = {}) {
  ConcordAreaRecord record(LayoutOf(options.layout));
  std::fill(record.bytes.begin(), record.bytes.end(), 0xEE);
  const auto shared = SharedBasePath(options.shared_base);
  BuildAreaRecord(RecordOf(area), t, shared, options.use_description, record);
  return record.bytes;
}

// The text of the CountedText<capacity> at offset; also checks that the
// bytes behind it are zero.
std::string TextAt(const Bytes& record, size_t offset, size_t capacity) {
  const size_t length = record[offset];
  EXPECT_LE(length, capacity);
  // The text takes offset + 1 to offset + length, and the field ends at offset + capacity. For
  // "FIVE5" in the 12-character field at 150, the text is in 151 to 155 and the loop checks 156 to
  // 162.
  for (size_t i = offset + 1 + length; i <= offset + capacity; ++i) {
    EXPECT_EQ(record[i], 0) << "stale byte at " << i;
  }
  return std::string(
      record.begin() + static_cast<std::ptrdiff_t>(offset) + 1,
      record.begin() + static_cast<std::ptrdiff_t>(offset + 1 + length));
}

// Makes a template that defers to IMAIL in group, origin, both limits and AKA: the two texts by
// "-1", the numbers by being negative. The security levels have switches of their own, which stay
// at their defaults here.
GroupTemplate FromImail() {
  GroupTemplate t;
  t.group.Assign("-1");
  t.origin.Assign("-1");
  t.days_old = -1;
  t.max_msgs = -1;
  t.aka = -1;
  return t;
}

// Every offset, written out on its own: the whole record of one area with
// every field set, byte for byte.
TEST(BuildAreaRecordTest, WholeRecordByteForByte) {
  GroupTemplate t;
  // Options 0, 2, 7 and 8 are YES, and the flags word expected below is 0x0885, with bits 0, 2, 7
  // and 11 set. An option's bit therefore comes from kYesOptions and is not simply its index.
  t.options = {1, 0, 1, 0, 0, 0, 0, 1, 1, 0};
  t.group.Assign("SYS");
  t.password.Assign("SECRET");
  t.status = kStatusPublic;
  t.users = kUsersRealName;
  t.reply = kReplyNone;
  // Three different fill bytes, so that two security fields written in each other's place would
  // show.
  t.read_sec.bytes.fill(0x11);
  t.write_sec.bytes.fill(0x22);
  t.sysop_sec.bytes.fill(0x33);
  // The two bytes of each of these words differ, so the byte order is tested too: 0x0102 must be
  // stored as 02 01 at offset 263, and 0x0405 as 05 04 at 267.
  t.days_old = 0x0102;
  t.days_rcvd = 0x03;
  t.max_msgs = 0x0405;
  t.aka = 0x06;
  t.char_table = 0x07;
  t.origin.Assign("Origin");
  t.open_from = 0x0809;
  t.open_to = 0x0A0B;
  // Attributes 0x81 mean an echo area of IMAIL base type 1, which becomes CONCORD base type 2 at
  // offset 8. The path is thus the area's own, not the shared one.
  const Bytes record = Build(
      {.name = "ECHO.NAME.LONGER", .path = "C:\\MSG\\", .attributes = 0x81}, t);

  Bytes expected(344, 0);
  auto place = [&](size_t offset, std::initializer_list<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), expected.begin() + offset);
  };
  // Writes the length byte and the text without cutting, so the caller passes the text as the
  // field should hold it. Bytes behind the text keep the zeros that expected starts with.
  auto place_text = [&](size_t offset, std::string_view text) {
    expected[offset] = static_cast<uint8_t>(text.size());
    std::copy(text.begin(), text.end(), expected.begin() + offset + 1);
  };
  place(0, {0x9E, 0x1A, 0x03, 0x05});
  place(4, {0x85, 0x08, 0x00, 0x00});
  place(8, {2});
  place_text(9, "C:\\MSG\\");
  place_text(89, "ECHO.NAME.LONGER");
  // The short name holds 12 characters, so the 16 of the area name are cut after "LO", while the
  // longer name field at 89 keeps them all.
  place_text(150, "ECHO.NAME.LO");
  place_text(163, "SYS");
  place_text(167, "SECRET");
  place(183, {0, 1, 2, 3, 2});
  // The three security fields of 25 bytes follow each other without a gap: 188 to 212, 213 to 237
  // and 238 to 262.
  std::fill_n(expected.begin() + 188, 25, 0x11);
  std::fill_n(expected.begin() + 213, 25, 0x22);
  std::fill_n(expected.begin() + 238, 25, 0x33);
  place(263, {0x02, 0x01, 0x03, 0x00, 0x05, 0x04});
  place(271, {0x06, 0x07});
  place_text(273, "Origin");
  place(334, {0x09, 0x08, 0x0B, 0x0A});
  EXPECT_EQ(record, expected);
}

TEST(BuildAreaRecordTest, BothLayoutsShareTheFirst338BytesAndEndInZeros) {
  GroupTemplate t = FromImail();
  t.options.fill(1);
  // kOpenTo lies at 336 and 337, the last bytes the layouts share. Setting it to 0xFFFF proves
  // that the shorter record holds its final field whole and that the zeros begin right behind it.
  t.open_to = 0xFFFF;
  const ImailArea area{
      .name = "AREA", .path = "P", .attributes = 0xB3, .board = 9};
  const Bytes standard = Build(area, t);
  const Bytes gamma2 = Build(area, t, {.layout = AreaLayout::kGamma2});
  ASSERT_EQ(standard.size(), 344u);
  ASSERT_EQ(gamma2.size(), 340u);
  EXPECT_TRUE(
      std::equal(standard.begin(), standard.begin() + 338, gamma2.begin()));
  EXPECT_EQ(Bytes(standard.begin() + 338, standard.end()), Bytes(6, 0));
  EXPECT_EQ(Bytes(gamma2.begin() + 338, gamma2.end()), Bytes(2, 0));
  // Bytes 269 and 270 lie between the message limit and the AKA number. Nothing is stored there,
  // so they must be zero even though Build fills the record with 0xEE first.
  for (const Bytes* record : {&standard, &gamma2}) {
    EXPECT_EQ((*record)[269], 0);
    EXPECT_EQ((*record)[270], 0);
  }
}

// Types 2 and 15 are left out of the table because the filters turn such areas away before a
// record is built. Only type 3 takes the shared path and keeps its board number; for the others
// the board stays 0, although the area has 77.
TEST(BuildAreaRecordTest, BaseTypePathAndBoard) {
  struct Case {
    uint8_t imail_base_type;
    uint8_t base_type;
    bool shared;  // Path is the shared base path and the board is kept
  };
  const Case cases[] = {
      {0, 0, false},  {1, 2, false},  {3, 0, true},   {4, 1, false},
      {5, 0, false},  {6, 0, false},  {7, 0, false},  {8, 0, false},
      {9, 0, false},  {10, 0, false}, {11, 0, false}, {12, 0, false},
      {13, 0, false}, {14, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "IMAIL base type " << int{c.imail_base_type});
    const Bytes record = Build({.path = "C:\\AREAS\\ONE\\",
                                .attributes = c.imail_base_type,
                                .board = 77});
    EXPECT_EQ(record[R::kBaseType.offset], c.base_type);
    EXPECT_EQ(TextAt(record, R::kPath.offset, 79),
              c.shared ? kSharedBase : "C:\\AREAS\\ONE\\");
    EXPECT_EQ(record[R::kBoardNumber.offset], c.shared ? 77 : 0);
  }
}

// The 80 bytes of Path are a length byte and 79 characters. Both sources are tested because they
// are cut in different places: the area's own path when its field is read, the shared one when it
// is put into a CountedText<79>.
TEST(BuildAreaRecordTest, PathsAreCutTo79) {
  const std::string full(80, 'p');
  EXPECT_EQ(TextAt(Build({.path = full}), R::kPath.offset, 79),
            full.substr(0, 79));
  const std::string shared(80, 's');
  EXPECT_EQ(TextAt(Build({.attributes = 3}, {}, {.shared_base = shared}),
                   R::kPath.offset, 79),
            shared.substr(0, 79));
}

TEST(BuildAreaRecordTest, AreaKind) {
  // The expected kinds are 0 for local, 1 for echo and 2 for net. 0xB3 matches the net, local and
  // echo patterns at once and must come out as net, the first one tested. 0x03 and 0x30 lack bit
  // 7, match no pattern and fall back to local.
  const std::pair<uint8_t, uint8_t> cases[] = {
      {0x90, 0}, {0x80, 1}, {0xB3, 2}, {0x95, 0},
      {0x03, 0}, {0xA0, 2}, {0x30, 0}, {0xFF, 2},
  };
  for (const auto& [attributes, kind] : cases) {
    SCOPED_TRACE(testing::Message()
                 << "attributes 0x" << std::hex << int{attributes});
    EXPECT_EQ(Build({.attributes = attributes})[R::kAreaKind.offset], kind);
  }
}

TEST(BuildAreaRecordTest, NameAndShortName) {
  const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
  const std::string fifty_one(51, 'n');
  const std::string sixty_one(61, 'd');
  struct Case {
    ImailArea area;
    bool use_description;
    std::string name, short_name;
  };
  // The description replaces only the long name; the short name comes from the area name in each
  // case. An empty description is taken as it is and gives an empty name, with no return to the
  // area name.
  const Case cases[] = {
      {{.name = "FIVE5"}, false, "FIVE5", "FIVE5"},
      {{.name = twenty}, false, twenty, twenty.substr(0, 12)},
      {{.name = fifty_one}, false, fifty_one, fifty_one.substr(0, 12)},
      {{.name = twenty, .description = "About it"},
       true,
       "About it",
       twenty.substr(0, 12)},
      {{.name = twenty, .description = ""}, true, "", twenty.substr(0, 12)},
      {{.name = "X", .description = sixty_one},
       true,
       sixty_one.substr(0, 60),
       "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area.name + " / " + c.area.description);
    const Bytes record =
        Build(c.area, {}, {.use_description = c.use_description});
    EXPECT_EQ(TextAt(record, R::kName.offset, 60), c.name);
    EXPECT_EQ(TextAt(record, R::kShortName.offset, 12), c.short_name);
  }
}

TEST(BuildAreaRecordTest, GroupTextFromTheTemplateOrTheImailGroup) {
  const GroupTemplate from_imail = FromImail();
  // The number has three digits with leading zeros: 42 gives 42 / 100 = 0, 42 / 10 % 10 = 4 and 42
  // % 10 = 2, so "042".
  const std::pair<uint8_t, std::string> numbers[] = {
      {0, "000"}, {7, "007"}, {42, "042"}, {255, "255"}};
  for (const auto& [group, text] : numbers) {
    EXPECT_EQ(
        TextAt(Build({.group = group}, from_imail), R::kGroupText.offset, 3),
        text);
  }
  GroupTemplate own;
  own.group.Assign("A");
  EXPECT_EQ(TextAt(Build({.group = 7}, own), R::kGroupText.offset, 3), "A");
  // The default template's group is not "-1", so the IMAIL group 7 must not appear in the record.
  EXPECT_EQ(TextAt(Build({.group = 7}), R::kGroupText.offset, 3), "");
}

TEST(BuildAreaRecordTest, OriginFromTheTemplateOrTheImailOrigin) {
  const std::string thirty(30, 'o');
  // The origin field of the record holds 60 characters, so the last 4 of these 64 are lost.
  const std::string sixty_four(64, 'O');
  EXPECT_EQ(
      TextAt(Build({.origin = thirty}, FromImail()), R::kOrigin.offset, 60),
      thirty);
  EXPECT_EQ(
      TextAt(Build({.origin = sixty_four}, FromImail()), R::kOrigin.offset, 60),
      sixty_four.substr(0, 60));
  GroupTemplate own;
  own.origin.Assign("Our own BBS");
  EXPECT_EQ(TextAt(Build({.origin = thirty}, own), R::kOrigin.offset, 60),
            "Our own BBS");
}

TEST(BuildAreaRecordTest, LimitsAndAkaFromTheTemplateOrImail) {
  // The area's own values differ from those the templates give, so each result tells which side it
  // came from.
  const ImailArea area{.aka = 12, .day_limit = 200, .message_limit = 0xBEEF};
  struct Case {
    int16_t days_old;
    int32_t max_msgs;
    int16_t aka;
    uint16_t want_days, want_max;
    uint8_t want_aka;
  };
  // A negative value of whatever size defers to IMAIL, while 0 is a template value like others.
  // Values too large for the field lose their high bits: 70000 - 65536 = 4464 messages and 300 -
  // 256 = 44 for the AKA. 65535 is stored unchanged, because max_msgs has 32 bits and does not
  // turn negative.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0},
      {-1, -1, -1, 200, 0xBEEF, 12},
      {-300, -70000, -2, 200, 0xBEEF, 12},
      {14, 70000, 300, 14, 4464, 44},
      {32767, 65535, 255, 32767, 65535, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.days_old << " " << c.max_msgs << " " << c.aka);
    GroupTemplate t;
    t.days_old = c.days_old;
    t.max_msgs = c.max_msgs;
    t.aka = c.aka;
    const Bytes record = Build(area, t);
    EXPECT_EQ(Get16(record, R::kDaysOld.offset), c.want_days);
    EXPECT_EQ(Get16(record, R::kMaxMessages.offset), c.want_max);
    EXPECT_EQ(record[R::kAkaNumber.offset], c.want_aka);
  }
  // The days for received messages always come from the template; there is no value that defers to
  // IMAIL.
  GroupTemplate t;
  t.days_rcvd = 250;
  EXPECT_EQ(Get16(Build(area, t), R::kDaysReceived.offset), 250);
}

TEST(BuildAreaRecordTest, SecurityLevelsFromImailReplaceOnlyTheLevelWord) {
  GroupTemplate t;
  // Each byte holds 0x40 plus its index, so a byte that was moved or overwritten can be
  // recognised. All three fields are equal, which lets one copy, as_template, serve as the
  // expected value for each of them.
  for (SecuritySpec* spec : {&t.read_sec, &t.write_sec, &t.sysop_sec}) {
    for (size_t i = 0; i < SecuritySpec::kSize; ++i) {
      spec->bytes[i] = static_cast<uint8_t>(0x40 + i);
    }
  }
  const ImailArea area{.read_level = 0x1234, .write_level = 0x5678};
  auto security = [](const Bytes& record, size_t offset) {
    return Bytes(record.begin() + static_cast<std::ptrdiff_t>(offset),
                 record.begin() + static_cast<std::ptrdiff_t>(offset) + 25);
  };
  // The spec is passed by value, so setting the level here leaves the template under test
  // unchanged.
  auto with_level = [](SecuritySpec spec, uint16_t level) {
    spec.SetLevel(level);
    return Bytes(spec.bytes.begin(), spec.bytes.end());
  };
  const Bytes as_template(t.read_sec.bytes.begin(), t.read_sec.bytes.end());

  Bytes record = Build(area, t);
  EXPECT_EQ(security(record, R::kReadSecurity.offset), as_template);
  EXPECT_EQ(security(record, R::kWriteSecurity.offset), as_template);

  // The switches are turned on one at a time, to show that the read switch leaves the write field
  // alone and the other way round. The sysop field has no switch and stays as the template gives
  // it.
  t.read_sec_from_imail = 1;
  record = Build(area, t);
  EXPECT_EQ(security(record, R::kReadSecurity.offset),
            with_level(t.read_sec, 0x1234));
  EXPECT_EQ(security(record, R::kWriteSecurity.offset), as_template);

  t.read_sec_from_imail = 0;
  t.write_sec_from_imail = 1;
  record = Build(area, t);
  EXPECT_EQ(security(record, R::kReadSecurity.offset), as_template);
  EXPECT_EQ(security(record, R::kWriteSecurity.offset),
            with_level(t.write_sec, 0x5678));
  EXPECT_EQ(security(record, R::kSysopSecurity.offset), as_template);
}

// A run's builder makes each group's record once and patches it for every
// area: areas of one group in turn, long texts before short ones and the
// other way round, come out as each would alone, in both layouts.
TEST(AreaRecordBuilderTest, EveryAreaAsIfBuiltAlone) {
  GroupTemplateTable templates{};
  // Group 0 takes all it can from IMAIL, and group 5 has its own texts. The two use different
  // branches of the same builder, and a mix-up of their images would show.
  templates[0] = FromImail();
  templates[0].read_sec_from_imail = 1;
  templates[0].write_sec_from_imail = 1;
  templates[5].group.Assign("NET");
  templates[5].origin.Assign("Own origin");
  templates[5].password.Assign("PW");
  const std::string long_text(80, 'x');
  // The order matters: the longest texts come first, so that anything left over from them would
  // show in the short records after them. The last area returns to group 0 after two of group 5,
  // which uses the image kept from the start.
  const ImailArea areas[] = {
      {.name = long_text,
       .description = long_text,
       .origin = long_text,
       .path = long_text,
       .group = 0,
       .aka = 3,
       .attributes = 0x91,
       .day_limit = 9,
       .message_limit = 700,
       .read_level = 10,
       .write_level = 20},
      {.name = "S", .path = "P", .group = 0, .attributes = 0xA4},
      {.name = "SHARED", .group = 0, .attributes = 0x03, .board = 4},
      {.name = long_text, .path = long_text, .group = 5, .attributes = 0x80},
      {.name = "", .group = 5, .attributes = 0x03, .board = 200},
      {.name = "T", .origin = "o", .group = 0, .aka = 1},
  };
  const auto shared = SharedBasePath(kSharedBase);
  for (const AreaLayout layout : {AreaLayout::kStandard, AreaLayout::kGamma2}) {
    for (const bool use_description : {false, true}) {
      // The builder is made anew for each layout and description setting, but serves all six areas
      // in turn, so its kept images are used again within the loop.
      AreaRecordBuilder builder(templates, shared, use_description);
      for (const ImailArea& area : areas) {
        SCOPED_TRACE(testing::Message()
                     << "group " << int{area.group} << " name " << area.name
                     << " description " << use_description);
        ConcordAreaRecord record(LayoutOf(layout));
        std::fill(record.bytes.begin(), record.bytes.end(), 0xEE);
        builder.Build(RecordOf(area), record.bytes);
        EXPECT_EQ(record.bytes, Build(area, templates[area.group],
                                      {.use_description = use_description,
                                       .layout = layout}));
      }
    }
  }
}

// Holds the settings that a test changes before it asks about an area. Accepted makes new filters
// at each call and so sees the latest settings; an AreaFilters object kept by a test knows only
// the names present when it was made.
class AreaAcceptedTest : public ::testing::Test {
 protected:
  AreaAcceptedTest() {
    // Exclude writes through this pointer, so the entries must exist before the first name is
    // added.
    settings_.excluded_areas.entries =
        std::make_unique<ExcludedAreas::Entries>();
  }

  // Fills the next entry and counts it. Setting count back to 0 is enough to start a new list,
  // since later calls overwrite the entries from the first one on.
  void Exclude(std::string_view name) {
    ExcludedAreas& areas = settings_.excluded_areas;
    (*areas.entries)[areas.count++].Assign(name);
  }

  bool Accepted(const ImailArea& area) const {
    return AreaAccepted(RecordOf(area), settings_);
  }

  ConverterSettings settings_;
};

TEST_F(AreaAcceptedTest, ExcludedGroups) {
  settings_.excluded_groups[0] = true;
  settings_.excluded_groups[42] = true;
  EXPECT_FALSE(Accepted({.name = "A", .group = 0}));
  EXPECT_FALSE(Accepted({.name = "A", .group = 42}));
  EXPECT_TRUE(Accepted({.name = "A", .group = 1}));
  EXPECT_TRUE(Accepted({.name = "A", .group = 255}));
}

TEST_F(AreaAcceptedTest, ExcludedAreasMatchWholeNamesWithTheirCase) {
  const std::string fifty_one(51, 'L');
  Exclude("FIDO");
  Exclude("LINUX.GER");
  Exclude(fifty_one);
  EXPECT_FALSE(Accepted({.name = "FIDO"}));
  EXPECT_FALSE(Accepted({.name = "LINUX.GER"}));  // not only the first entry
  EXPECT_FALSE(Accepted({.name = fifty_one}));
  EXPECT_TRUE(Accepted({.name = "fido"}));
  EXPECT_TRUE(Accepted({.name = "FIDO.SYSOP"}));  // the entry is a prefix
  EXPECT_TRUE(Accepted({.name = "FID"}));         // the name is a prefix
  EXPECT_TRUE(Accepted({.name = fifty_one.substr(0, 50)}));
}

TEST_F(AreaAcceptedTest, AllOf255ExcludedNamesAndTheEmptyOne) {
  // These are 254 names, and the one added after them makes 255. The set then has 512 slots, the
  // next power of two from 2 * 255 = 510.
  for (int i = 1; i < 255; ++i) Exclude("AREA." + std::to_string(i));
  Exclude("");
  const AreaFilters filters(settings_);
  for (const std::string name : {"AREA.1", "AREA.128", "AREA.254", ""}) {
    EXPECT_FALSE(filters.Accept(RecordOf({.name = name}))) << name;
  }
  EXPECT_TRUE(filters.Accept(RecordOf({.name = "AREA.255"})));
  // The trailing space makes this another name: the whole text is compared, without trimming.
  EXPECT_TRUE(filters.Accept(RecordOf({.name = "AREA.1 "})));
}

// Names of every length from 1 to 51, the same letter throughout, and 255
// names that differ in one middle letter only: each is excluded by its own
// entry alone.
TEST_F(AreaAcceptedTest, ExcludedNamesOfOneLetterOrOneLengthApart) {
  const std::string full(51, 'n');
  // Only odd lengths are excluded, so each even length lies between two excluded neighbours and
  // must still be accepted.
  for (size_t length = 1; length <= 51; length += 2) {
    Exclude(full.substr(0, length));
  }
  const AreaFilters filters(settings_);
  for (size_t length = 1; length <= 51; ++length) {
    EXPECT_EQ(filters.Accept(RecordOf({.name = full.substr(0, length)})),
              length % 2 == 0)
        << length;
  }

  // The filters made above still hold the old names in their table, so they must not be asked
  // again from here on; the new names get an object of their own.
  settings_.excluded_areas.count = 0;
  auto middle = [](int i) {
    return "FIDONET." + std::string(1, static_cast<char>(i)) + ".REGIONAL.CHAT";
  };
  // The count starts at 1 because a middle byte of 0 would be a NUL and end the name there. The
  // changing letter is the ninth byte, the first of the second group of eight that NameHash reads.
  for (int i = 1; i < 256; ++i) Exclude(middle(i));
  const AreaFilters many(settings_);
  for (int i = 1; i < 256; ++i) {
    EXPECT_FALSE(many.Accept(RecordOf({.name = middle(i)}))) << i;
  }
  // The first name lacks the middle letter, and the second differs from an excluded one only in
  // the case of its last letter.
  EXPECT_TRUE(many.Accept(RecordOf({.name = "FIDONET..REGIONAL.CHAT"})));
  EXPECT_TRUE(many.Accept(RecordOf({.name = "FIDONET.A.REGIONAL.CHAt"})));
}

TEST_F(AreaAcceptedTest, TheSameExcludedNameTwice) {
  Exclude("TWICE");
  Exclude("TWICE");
  // Added after the repeated name, to show that skipping the duplicate does not lose the entries
  // behind it.
  Exclude("ONCE");
  const AreaFilters filters(settings_);
  EXPECT_FALSE(filters.Accept(RecordOf({.name = "TWICE"})));
  EXPECT_FALSE(filters.Accept(RecordOf({.name = "ONCE"})));
  EXPECT_TRUE(filters.Accept(RecordOf({.name = "THRICE"})));

  // The name ends at its NUL, whatever the field holds behind it.
  ImailAreaRecord record = RecordOf({.name = "ONCE"});
  // "ONCE" takes bytes 0 to 3 and its NUL byte 4, so the fill from 5 to 50 leaves the end of the
  // name in place.
  std::fill(record.bytes.begin() + 5, record.bytes.begin() + 51, 'x');
  EXPECT_FALSE(filters.Accept(record));
}

TEST_F(AreaAcceptedTest, KindSwitchesAreMaskTests) {
  enum Switch { kNone, kNoEcho, kNoLocal, kNoNet };
  struct Case {
    uint8_t attributes;
    std::array<bool, 4> accepted;  // by Switch
  };
  // The patterns overlap, unlike the kinds of AreaKind: NOECHO also stops 0x90 and 0xA0, which are
  // local and net, because both have bit 7 set. Without that bit, as in 0x30, no switch holds. The
  // low four bits make no difference, as 0x90 and 0x95 show.
  const Case cases[] = {
      {0x90, {true, false, false, true}},  {0x80, {true, false, true, true}},
      {0xB3, {true, false, false, false}}, {0xA0, {true, false, true, false}},
      {0x95, {true, false, false, true}},  {0x30, {true, true, true, true}},
      {0x10, {true, true, true, true}},    {0x00, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    for (int s = kNone; s <= kNoNet; ++s) {
      SCOPED_TRACE(testing::Message() << "attributes 0x" << std::hex
                                      << int{c.attributes} << " switch " << s);
      // All three switches are assigned in each round, so at most one is on and none is left over
      // from the round before.
      settings_.no_echo = s == kNoEcho;
      settings_.no_local = s == kNoLocal;
      settings_.no_net = s == kNoNet;
      EXPECT_EQ(Accepted({.attributes = c.attributes}), c.accepted[s]);
    }
  }
}

TEST_F(AreaAcceptedTest, NoHidden) {
  EXPECT_TRUE(Accepted({.options = 0x08}));
  settings_.no_hidden = true;
  EXPECT_FALSE(Accepted({.options = 0x08}));
  EXPECT_FALSE(Accepted({.options = 0xFF}));
  // 0xF7 has every bit but 0x08, so only that bit makes an area hidden.
  EXPECT_TRUE(Accepted({.options = 0xF7}));
}

TEST_F(AreaAcceptedTest, BaseTypesTwoAndFifteenAreNeverConverted) {
  for (uint8_t attributes = 0; attributes < 16; ++attributes) {
    const bool skipped = attributes == 2 || attributes == 15;
    EXPECT_EQ(Accepted({.attributes = attributes}), !skipped)
        << "base type " << int{attributes};
  }
  // The base type is in the low four bits; 0xB2 and 0x8F are types 2 and 15 with kind bits added,
  // and are turned away just the same.
  EXPECT_FALSE(Accepted({.attributes = 0xB2}));
  EXPECT_FALSE(Accepted({.attributes = 0x8F}));
}

}  // namespace
// An area that every filter catches is named by the first one; switching
// that one off names the next, in the converter's order.
TEST_F(AreaAcceptedTest, TheFirstFilterThatHoldsIsNamed) {
  // 0xB2 matches the echo, local and net patterns and has base type 2, and option bit 0x08 makes
  // the area hidden. With its group and name excluded as well, all seven filters hold at the
  // start.
  const ImailArea area{
      .name = "ALL", .group = 7, .attributes = 0xB2, .options = 0x08};
  settings_.excluded_groups[7] = true;
  Exclude("ALL");
  settings_.no_echo = settings_.no_local = settings_.no_net = true;
  settings_.no_hidden = true;
  const ImailAreaRecord record = RecordOf(area);
  EXPECT_EQ(FirstFilterHolding(record, settings_), AreaFilter::kExcludedGroup);
  settings_.excluded_groups[7] = false;
  EXPECT_EQ(FirstFilterHolding(record, settings_), AreaFilter::kExcludedArea);
  settings_.excluded_areas.count = 0;
  EXPECT_EQ(FirstFilterHolding(record, settings_), AreaFilter::kNoEcho);
  settings_.no_echo = false;
  EXPECT_EQ(FirstFilterHolding(record, settings_), AreaFilter::kNoLocal);
  settings_.no_local = false;
  EXPECT_EQ(FirstFilterHolding(record, settings_), AreaFilter::kNoNet);
  settings_.no_net = false;
  EXPECT_EQ(FirstFilterHolding(record, settings_), AreaFilter::kNoHidden);
  settings_.no_hidden = false;
  // The base type filter has no switch, so it is what remains when all the settings are off.
  EXPECT_EQ(FirstFilterHolding(record, settings_), AreaFilter::kBaseType);
  EXPECT_EQ(FirstFilterHolding(RecordOf({.name = "ALL"}), settings_),
            AreaFilter::kNone);
}

}  // namespace balvore
