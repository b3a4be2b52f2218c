#include "inspect/warning_codes.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace balvore::inspect {
namespace {

using enum WarningCode;
using enum WarningMeaning;

constexpr auto kWarnings = std::to_array<WarningRow>({
    {kMissingFile, "missing-file", kRunFails,
     "IMAIL.CF, IMAIL.AR or CONFIG.DAT cannot be used (absent, "
     "write-protected, a directory, a link, a name over 79 characters, letter "
     "case ambiguous): fatal error 2, 3 or 1."},
    {kKeepTooMany, "keep-too-many", kRunFails,
     "KEEPAREA is larger than the number of records of MAREAS.DAT: run-time "
     "error 100."},
    {kNoKeyword, "no-keyword", kNotWhatItSeems,
     "A line without any keyword has no effect (a typo such as IMAILPTH)."},
    {kKeywordInValue, "keyword-in-value", kNotWhatItSeems,
     "A keyword inside a value or a longer word acts too "
     "(MAREAPATH C:\\NONET\\MSG, :ENDGROUP)."},
    {kValueNotAfterKeyword, "value-not-after-keyword", kNotWhatItSeems,
     "A keyword that takes a value is not the first word, so its value is "
     "the line's second word (NONET KEEPAREA 5)."},
    {kLowercaseIgnored, "lowercase-ignored", kNotWhatItSeems,
     "A keyword in lower case after the first word does not count "
     "(nonet nolocal)."},
    {kTabInWord, "tab-in-word", kNotWhatItSeems,
     "A tab joins two words into one."},
    {kBadNumber, "bad-number", kNotWhatItSeems,
     "A number that is missing or malformed reads as 0 (KEEPAREA=5)."},
    {kNumberCut, "number-cut", kNotWhatItSeems,
     "A number out of its field's range keeps its low bits, or has no effect "
     "(EXCLUDEGROUP 300)."},
    {kSwitchValue, "switch-value", kNotWhatItSeems,
     "A switch given a value such as NO is still turned on."},
    {kFlagNotYes, "flag-not-yes", kNotWhatItSeems,
     "A YES flag line without YES turns the flag off (ACTIVE Y)."},
    {kPasswordUnquoted, "password-unquoted", kNotWhatItSeems,
     "A PASSWORD without double quotes loses its first and last character."},
    {kTextCut, "text-cut", kNotWhatItSeems,
     "A text longer than its field keeps only its first characters."},
    {kNoEffectHere, "no-effect-here", kNotWhatItSeems,
     "A global keyword inside a group block, or a block keyword outside one, "
     "has no effect."},
    {kGroup0NotFirst, "group0-not-first", kNotWhatItSeems,
     "A block for group 0 after other blocks overwrites what they set."},
    {kGroupRedefined, "group-redefined", kNotWhatItSeems,
     "A group named by a second block loses what the first set."},
    {kBlockNotClosed, "block-not-closed", kNotWhatItSeems,
     "The file ends inside a block."},
    {kLineTooLong, "line-too-long", kNotWhatItSeems,
     "A line over 255 characters is read only up to its 255th; the rest is "
     "skipped."},
    {kRootPath, "root-path", kNotWhatItSeems,
     "An empty or missing path means the root directory."},
    {kDriveLetter, "drive-letter", kNotWhatItSeems,
     "A path with a drive letter names a directory below the current one."},
    {kKeepIgnored, "keep-ignored", kNotWhatItSeems,
     "KEEPAREA is set but MAREAS.DAT cannot be used, so the run carries "
     "nothing over."},
    {kLayoutMismatch, "layout-mismatch", kNotWhatItSeems,
     "MAREAS.DAT is no whole number of records of the chosen layout."},
    {kBackupReplaced, "backup-replaced", kNotWhatItSeems,
     "A run would replace an existing MAREAS.BAK or CONFIG.BAK."},
    {kExcludeMatchesNothing, "exclude-matches-nothing", kNotWhatItSeems,
     "No IMAIL area has the name of an EXCLUDEAREA line (letter case "
     "counts)."},
});

// Row i holds code i, and every code that means the run would fail comes
// before the others.
constexpr bool TableInOrder() {
  for (size_t i = 0; i < kWarnings.size(); ++i) {
    if (static_cast<size_t>(kWarnings[i].code) != i) return false;
    if (i > 0 && kWarnings[i].meaning == kRunFails &&
        kWarnings[i - 1].meaning != kRunFails) {
      return false;
    }
  }
  return true;
}
static_assert(TableInOrder());

constexpr size_t kHelpWidth = 79;
constexpr size_t kNameColumn = 2;

// `text` in lines of at most kHelpWidth characters, each but the first
// indented by `indent`.
std::string Wrapped(std::string_view text, size_t indent) {
  std::string out;
  size_t column = indent;
  while (!text.empty()) {
    const size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    if (column > indent && column + 1 + word.size() > kHelpWidth) {
      out += '\n' + std::string(indent, ' ');
      column = indent;
    } else if (column > indent) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    text = space == std::string_view::npos ? "" : text.substr(space + 1);
  }
  return out;
}

std::string HelpGroup(WarningMeaning meaning, size_t sentence_column) {
  std::string out = std::string(MeaningHeading(meaning)) + ":\n";
  for (const WarningRow& row : kWarnings) {
    if (row.meaning != meaning) continue;
    std::string line = std::string(kNameColumn, ' ') + std::string(row.name);
    line.resize(sentence_column, ' ');
    out += line + Wrapped(row.sentence, sentence_column) + '\n';
  }
  return out;
}

}  // namespace

std::string_view MeaningHeading(WarningMeaning meaning) {
  return meaning == kRunFails ? "The run would fail"
                              : "Does not do what it seems";
}

std::span<const WarningRow> WarningTable() { return kWarnings; }

const WarningRow& RowOf(WarningCode code) {
  return kWarnings[static_cast<size_t>(code)];
}

std::string WarningCodesHelp() {
  size_t longest = 0;
  for (const WarningRow& row : kWarnings) {
    longest = std::max(longest, row.name.size());
  }
  const size_t sentence_column = kNameColumn + longest + 2;
  return "Warning codes (balvore-inspect(1) explains each):\n" +
         HelpGroup(kRunFails, sentence_column) +
         HelpGroup(kNotWhatItSeems, sentence_column);
}

}  // namespace balvore::inspect
