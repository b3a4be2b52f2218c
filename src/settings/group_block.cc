/*
 * Reads one group block of the configuration and stores the result in the template table.
 * ReadGroupBlock takes the group numbers from the opening line, copies entry 0 as a working
 * template, and lets ApplyBlockLine change that copy line by line. The table is written only after
 * the block has ended, so settings the block does not mention keep their values from entry 0.
 * Keywords are found by substring search, and one line may set several fields.
 */
#include "settings/group_block.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/config_file.h"
#include "settings/security_spec_parser.h"
#include "settings/words.h"

namespace balvore {
namespace {

constexpr std::string_view kBlockEnd = ":END";

// Matches the exact bytes anywhere in the line, even inside a longer word or a value.
bool Contains(const ConfigLine& line, std::string_view keyword) {
  return line.View().find(keyword) != std::string_view::npos;
}

// A value word of STATUS, USERS or REPLY and the value it stands for.
struct ValueWord {
  std::string_view word;
  uint8_t value;
};
using ValueWords = std::array<ValueWord, 4>;

// Row order matters in these three tables, because a later row overrides an earlier one. BOTH
// stands first, so a more specific word on the same line wins over it.
constexpr ValueWords kStatusWords{{{"BOTH", kStatusBoth},
                                   {"PRIVATE", kStatusPrivate},
                                   {"PUBLIC", kStatusPublic},
                                   {"RONLY", kStatusReadOnly}}};
constexpr ValueWords kUsersWords{{{"BOTH", kUsersBoth},
                                  {"ALIAS", kUsersAlias},
                                  {"REALNAME", kUsersRealName},
                                  {"ASK", kUsersAsk}}};
constexpr ValueWords kReplyWords{{{"BOTH", kReplyBoth},
                                  {"NET", kReplyNet},
                                  {"NORMAL", kReplyNormal},
                                  {"NONE", kReplyNone}}};

struct OptionKeyword {
  std::string_view keyword;
  AreaOption option;
};
constexpr std::array<OptionKeyword, kOptionCount> kOptionKeywords{{
    {"ACTIVE", kOptionActive},
    {"DELETE", kOptionDelete},
    {"TAGLINE", kOptionTagline},
    {"ATTACHES", kOptionAttaches},
    {"SELECT", kOptionSelect},
    {"CTRLCHAR", kOptionCtrlChar},
    {"DEFAULT", kOptionDefault},
    {"FORCE", kOptionForce},
    {"FOLLOW", kOptionFollow},
    {"RECEIPT", kOptionReceipt},
}};

// Upper-cases the line, then the last value word found decides; none found
// leaves `field` unchanged.
void DecideByValueWord(ConfigLine& line, const ValueWords& words,
                       uint8_t& field) {
  UppercaseLine(line);
  // Last means last in the table, not in the line: "STATUS PUBLIC PRIVATE" stores kStatusPublic,
  // since PUBLIC is tested after PRIVATE.
  for (const ValueWord& word : words) {
    if (Contains(line, word.word)) field = word.value;
  }
}

// The second word cut to 15 characters, then without its first and last
// character: a quoted password keeps at most 13.
CountedText<15> PasswordValue(const ConfigLine& line) {
  // The cut comes before the quotes are removed. With an opening quote and 18 letters, the cut
  // keeps the quote and 14 letters, and dropping both ends leaves 13 letters.
  const CountedText<15> cut(SecondWord(line).View());
  // Nothing lies between the two ends here, so the result is empty and replaces any password
  // inherited from entry 0.
  if (cut.Length() <= 2) return {};
  return CountedText<15>(cut.View().substr(1, cut.Length() - 2));
}

void ApplySecurityLines(const ConfigLine& line, GroupTemplate& working) {
  if (Contains(line, "READSEC")) {
    ParseSecuritySpec(line, working.read_sec, working.read_sec_from_imail);
  }
  if (Contains(line, "WRITESEC")) {
    ParseSecuritySpec(line, working.write_sec, working.write_sec_from_imail);
  }
  if (Contains(line, "SYSOPSEC")) {
    // The parser needs somewhere to report a level taken from IMAIL, but the template has no such
    // field for SYSOPSEC.
    uint8_t not_kept = 0;
    ParseSecuritySpec(line, working.sysop_sec, not_kept);
  }
}

void ApplyNumberLines(const ConfigLine& line, GroupTemplate& working) {
  // Each takes the low bits that fit its field.
  if (Contains(line, "DAYSOLD")) {
    working.days_old = static_cast<int16_t>(SecondWordNumber(line));
  }
  if (Contains(line, "DAYSRCVD")) {
    // A value of 300 is stored as 44 (300 - 256).
    working.days_rcvd = static_cast<uint8_t>(SecondWordNumber(line));
  }
  if (Contains(line, "MAXMSGS")) working.max_msgs = SecondWordNumber(line);
  if (Contains(line, "CHARTABLE")) {
    working.char_table = static_cast<uint8_t>(SecondWordNumber(line));
  }
  if (Contains(line, "OPENFROM")) {
    working.open_from = static_cast<uint16_t>(SecondWordNumber(line));
  }
  if (Contains(line, "OPENTO")) {
    working.open_to = static_cast<uint16_t>(SecondWordNumber(line));
  }
}

void ApplyOptionLines(const ConfigLine& line, GroupTemplate& working) {
  for (const OptionKeyword& entry : kOptionKeywords) {
    if (Contains(line, entry.keyword)) {
      // YesFlag judges the whole line, so if several option keywords stand in it, they all get the
      // same flag.
      working.options[entry.option] = YesFlag(line);
    }
  }
}

}  // namespace

void ParseGroupList(const ConfigLine& line, SelectedGroups& selected) {
  // The caller passes an uninitialized array, so each entry must be cleared first.
  selected.fill(false);
  const std::string_view text = line.View();
  size_t pos = SecondWordStart(text);
  // The body runs before the test, so at least one group is selected whatever the line holds.
  do {
    const int32_t group = NumberFromText(NextWord(text, pos));
    // The cast keeps the index within the 256 entries: group 260 selects entry 4. Naming a group
    // twice changes nothing.
    selected[static_cast<uint8_t>(group)] = true;
    pos = SkipBlanks(text, pos);
  } while (pos < text.size());
}

// The tests are independent and their order counts. The password is taken before STATUS, USERS or
// REPLY can upper-case the line; the steps after those, down to ORIGIN, see the changed text.
void ApplyBlockLine(ConfigLine& line, GroupTemplate& working) {
  ApplySecurityLines(line, working);
  if (Contains(line, "PASSWORD")) working.password = PasswordValue(line);
  if (Contains(line, "STATUS")) {
    DecideByValueWord(line, kStatusWords, working.status);
  }
  if (Contains(line, "USERS")) {
    DecideByValueWord(line, kUsersWords, working.users);
  }
  if (Contains(line, "REPLY")) {
    DecideByValueWord(line, kReplyWords, working.reply);
  }
  ApplyNumberLines(line, working);
  ApplyOptionLines(line, working);
  if (Contains(line, "AKA")) {
    working.aka = static_cast<int16_t>(SecondWordNumber(line));
  }
  if (Contains(line, "GROUP")) {
    working.group = CountedText<3>(SecondWord(line).View());
  }
  if (Contains(line, "ORIGIN")) working.origin = QuotedText(line);
}

void ReadGroupBlock(TextFile& file, ConfigLine& line,
                    GroupTemplateTable& templates) {
  SelectedGroups selected;
  // The groups must be taken now, because the loop reads the following lines into the same object.
  ParseGroupList(line, selected);
  GroupTemplate working = templates[0];
  // The end of the file closes an unclosed block.
  while (!file.AtEnd()) {
    ReadConfigLine(file, line);
    ApplyBlockLine(line, working);
    // Tested after the line has been applied, so keywords on the closing line still take effect.
    if (Contains(line, kBlockEnd)) break;
  }
  // The order of blocks matters: one that selects group 0 replaces the templates stored by earlier
  // blocks, and later blocks start from the new entry 0.
  for (size_t group = 0; group < templates.size(); ++group) {
    if (selected[group]) templates[group] = working;
  }
  // Entry 0 now equals the working template; it goes into every group.
  if (selected[0]) templates.fill(working);
}

}  // namespace balvore
