#include "reader/group_block.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "reader/config_file.h"
#include "settings/security_spec_parser.h"
#include "settings/words.h"

namespace balvore {
namespace {

constexpr std::string_view kBlockEnd = ":END";

bool Contains(const ConfigLine& line, std::string_view keyword) {
  return line.View().find(keyword) != std::string_view::npos;
}

// What the observer, when there is one, is told of a stored value.
void Tell(SettingsObserver* observer, std::string_view setting,
          std::string_view value) {
  if (observer != nullptr) observer->Stored(setting, value);
}

void TellNumber(SettingsObserver* observer, std::string_view setting,
                int64_t value) {
  if (observer != nullptr) observer->Stored(setting, std::to_string(value));
}

// A value word of STATUS, USERS or REPLY and the value it stands for.
struct ValueWord {
  std::string_view word;
  uint8_t value;
};
using ValueWords = std::array<ValueWord, 4>;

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

// Upper-cases the line, then the last value word found decides; none found
// leaves `field` unchanged.
void DecideByValueWord(ConfigLine& line, std::string_view keyword,
                       const ValueWords& words, uint8_t& field,
                       SettingsObserver* observer) {
  UppercaseLine(line);
  const ValueWord* decided = nullptr;
  for (const ValueWord& word : words) {
    if (Contains(line, word.word)) {
      field = word.value;
      decided = &word;
    }
  }
  if (decided != nullptr) Tell(observer, keyword, decided->word);
}

// The second word cut to 15 characters, then without its first and last
// character: a quoted password keeps at most 13.
CountedText<15> PasswordValue(const ConfigLine& line) {
  const CountedText<15> cut(SecondWord(line).View());
  if (cut.Length() <= 2) return {};
  return CountedText<15>(cut.View().substr(1, cut.Length() - 2));
}

void TellSecurity(SettingsObserver* observer, std::string_view keyword,
                  const SecuritySpec& spec, uint8_t from_imail) {
  if (observer == nullptr) return;
  std::string value = "level " + std::to_string(spec.Level());
  if (from_imail != 0) value += " (from IMAIL)";
  observer->Stored(keyword, value);
}

void ApplySecurityLines(const ConfigLine& line, GroupTemplate& working,
                        SettingsObserver* observer) {
  if (FindKeyword(line, "READSEC", observer)) {
    ParseSecuritySpec(line, working.read_sec, working.read_sec_from_imail);
    TellSecurity(observer, "READSEC", working.read_sec,
                 working.read_sec_from_imail);
  }
  if (FindKeyword(line, "WRITESEC", observer)) {
    ParseSecuritySpec(line, working.write_sec, working.write_sec_from_imail);
    TellSecurity(observer, "WRITESEC", working.write_sec,
                 working.write_sec_from_imail);
  }
  if (FindKeyword(line, "SYSOPSEC", observer)) {
    uint8_t not_kept = 0;
    ParseSecuritySpec(line, working.sysop_sec, not_kept);
    TellSecurity(observer, "SYSOPSEC", working.sysop_sec, 0);
  }
}

// A numeric keyword: its field takes the low bits of the second word's
// number that fit it.
template <typename Field>
void ApplyNumber(const ConfigLine& line, std::string_view keyword,
                 Field& field, SettingsObserver* observer) {
  if (!FindKeyword(line, keyword, observer)) return;
  field = static_cast<Field>(SecondWordNumber(line));
  TellNumber(observer, keyword, field);
}

void ApplyNumberLines(const ConfigLine& line, GroupTemplate& working,
                      SettingsObserver* observer) {
  ApplyNumber(line, "DAYSOLD", working.days_old, observer);
  ApplyNumber(line, "DAYSRCVD", working.days_rcvd, observer);
  ApplyNumber(line, "MAXMSGS", working.max_msgs, observer);
  ApplyNumber(line, "CHARTABLE", working.char_table, observer);
  ApplyNumber(line, "OPENFROM", working.open_from, observer);
  ApplyNumber(line, "OPENTO", working.open_to, observer);
}

void ApplyOptionLines(const ConfigLine& line, GroupTemplate& working,
                      SettingsObserver* observer) {
  for (size_t option = 0; option < kOptionCount; ++option) {
    const std::string_view keyword = kAreaOptions[option].keyword;
    if (FindKeyword(line, keyword, observer)) {
      working.options[option] = YesFlag(line);
      Tell(observer, keyword, working.options[option] != 0 ? "YES" : "NO");
    }
  }
}

}  // namespace

void ParseGroupList(const ConfigLine& line, SelectedGroups& selected) {
  selected.fill(false);
  const std::string_view text = line.View();
  size_t pos = SecondWordStart(text);
  do {
    const int32_t group = NumberFromText(NextWord(text, pos));
    selected[static_cast<uint8_t>(group)] = true;
    pos = SkipBlanks(text, pos);
  } while (pos < text.size());
}

void ApplyBlockLine(ConfigLine& line, GroupTemplate& working,
                    SettingsObserver* observer) {
  ApplySecurityLines(line, working, observer);
  if (FindKeyword(line, "PASSWORD", observer)) {
    working.password = PasswordValue(line);
    Tell(observer, "PASSWORD", working.password.View());
  }
  if (FindKeyword(line, "STATUS", observer)) {
    DecideByValueWord(line, "STATUS", kStatusWords, working.status, observer);
  }
  if (FindKeyword(line, "USERS", observer)) {
    DecideByValueWord(line, "USERS", kUsersWords, working.users, observer);
  }
  if (FindKeyword(line, "REPLY", observer)) {
    DecideByValueWord(line, "REPLY", kReplyWords, working.reply, observer);
  }
  ApplyNumberLines(line, working, observer);
  ApplyOptionLines(line, working, observer);
  ApplyNumber(line, "AKA", working.aka, observer);
  if (FindKeyword(line, "GROUP", observer)) {
    working.group = CountedText<3>(SecondWord(line).View());
    Tell(observer, "GROUP", working.group.View());
  }
  if (FindKeyword(line, "ORIGIN", observer)) {
    working.origin = QuotedText(line);
    Tell(observer, "ORIGIN", working.origin.View());
  }
}

void ReadGroupBlock(TextFile& file, ConfigLine& line,
                    GroupTemplateTable& templates,
                    SettingsObserver* observer) {
  SelectedGroups selected;
  ParseGroupList(line, selected);
  GroupTemplate working = templates[0];
  // The end of the file closes an unclosed block.
  bool closed = false;
  while (!file.AtEnd()) {
    ReadConfigLine(file, line, observer, LineContext::kBlock);
    ApplyBlockLine(line, working, observer);
    if (Contains(line, kBlockEnd)) {
      closed = true;
      break;
    }
  }
  if (observer != nullptr) observer->BlockEnded(selected, closed);
  for (size_t group = 0; group < templates.size(); ++group) {
    if (selected[group]) templates[group] = working;
  }
  // Entry 0 now equals the working template; it goes into every group.
  if (selected[0]) templates.fill(working);
}

}  // namespace balvore
