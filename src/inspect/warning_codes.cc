/*
 * Holds the one table that ties each warning code to its name, meaning and sentence, and turns it
 * into lookups and help text. RowOf uses a code as an index, so the rows must stand in the order
 * of the enumerators; a check at compile time holds them to that. The help goes through the table
 * once for each meaning, wraps the sentences into a column beside the names, and lets the longest
 * name set where that column begins. The table is constant, so views and references into it stay
 * valid for the whole program.
 */
#include "inspect/warning_codes.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace balvore::inspect {
namespace {

using enum WarningCode;
using enum WarningMeaning;

// The names must equal the tags of the manual page, and the page's paragraph for a code must begin
// with the sentence given here, so a reworded sentence needs the same change there or the test
// fails. Neighbouring literals join without a separator, so each piece that goes on in the next
// ends in its own blank. to_array takes the size from the rows, so there is no count to update.
constexpr auto kWarnings = std::to_array<WarningRow>({
    {kArgumentUnusable, "argument-unusable", kRunFails,
     "The argument balvore is given (BALVORE.CFG unless --argument says "
     "otherwise) names no file that opens for reading and writing: fatal "
     "error 255."},
    {kMissingFile, "missing-file", kRunFails,
     "IMAIL.CF, IMAIL.AR or CONFIG.DAT is not there or is no writable "
     "regular file (absent, write-protected, a directory, a link, a name over "
     "79 characters, letter case ambiguous): fatal error 2, 3 or 1."},
    {kOpenFails, "open-fails", kRunFails,
     "A data file is there but fails to open for another reason (an I/O "
     "error, no free handle, a refusal that is not the write protection): "
     "the run-time error of that failure."},
    {kImailCfShort, "imail-cf-short", kRunFails,
     "IMAIL.CF is shorter than its 4-byte header, or, of revision 5, than "
     "the 12632 bytes balvore reads: run-time error 100."},
    {kRevisionGate, "revision-gate", kRunFails,
     "IMAIL.CF is of a configuration revision other than 5: the revision "
     "gate (254)."},
    {kDirectoryUnusable, "directory-unusable", kRunFails,
     "MAREAPATH, or with IMPORTAKA CONFIGPATH, is no directory the run can "
     "lock and make files in (missing, no directory, no write permission, a "
     "read-only file system): the run-time error of the lock or of the first "
     "file made there."},
    {kLockHeld, "lock-held", kRunFails,
     "Another run of balvore holds the lock of MAREAPATH or CONFIGPATH: "
     "run-time error 32."},
    {kConfigDatLayout, "config-dat-layout", kRunFails,
     "With IMPORTAKA, CONFIG.DAT is of another layout (its fixed block length "
     "is not 10369): fatal error 253."},
    {kConfigDatShort, "config-dat-short", kRunFails,
     "With IMPORTAKA, CONFIG.DAT ends before its list of addresses: run-time "
     "error 100."},
    {kTemporaryInTheWay, "temporary-in-the-way", kRunFails,
     "MAREAS.TMP, or with IMPORTAKA CONFIG.TMP, is an entry the run cannot "
     "replace (a directory, a write-protected file): run-time error 5."},
    {kKeepTooMany, "keep-too-many", kRunFails,
     "KEEPAREA is larger than the number of records of MAREAS.DAT: run-time "
     "error 100."},
    {kImailArPartial, "imail-ar-partial", kRunFails,
     "IMAIL.AR is empty or no whole number of 2228-byte records: run-time "
     "error 100."},
    {kMareasDatInTheWay, "mareas-dat-in-the-way", kRunFails,
     "MAREAS.DAT is there but no writable regular file (write-protected, a "
     "directory, a link): the run takes it as missing, and its last rename, "
     "onto it, fails: fatal error 4."},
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
    {kDuplicateName, "duplicate-name", kNotWhatItSeems,
     "Two records of the new MAREAS.DAT have the same name or short name: a "
     "kept record and a converted one, or two IMAIL areas."},
    {kNameCutEqual, "name-cut-equal", kNotWhatItSeems,
     "Two records of the new MAREAS.DAT get the same name or short name "
     "because what they are made from differs only after the characters "
     "their field holds (60 of a name or description, 12 of a short name)."},
    {kDuplicatePath, "duplicate-path", kNotWhatItSeems,
     "Two records of the new MAREAS.DAT have the same message base: the same "
     "path (letter case aside) and board number."},
    {kPathCut, "path-cut", kNotWhatItSeems,
     "An area's path, or IMAIL.CF's shared base path, is longer than the 79 "
     "characters of the record's Path field, which keeps the first 79."},
});

// Row i holds code i, and every code that means the run would fail comes
// before the others.
constexpr bool TableInOrder() {
  for (size_t i = 0; i < kWarnings.size(); ++i) {
    // RowOf depends on this: kMissingFile has the value 1, so its row must be kWarnings[1].
    if (static_cast<size_t>(kWarnings[i].code) != i) return false;
    // Comparing neighbours is enough, since the first misplaced kRunFails row would have a row of
    // the other meaning right before it. Row 0 has no row before it, hence the test of i.
    if (i > 0 && kWarnings[i].meaning == kRunFails &&
        kWarnings[i - 1].meaning != kRunFails) {
      return false;
    }
  }
  return true;
}
// Evaluated by the compiler, so a misplaced row stops the build instead of giving a code the name
// and sentence of another.
static_assert(TableInOrder());

// Counted without the line break. The test holds the lines of the help to the same 79.
constexpr size_t kHelpWidth = 79;
constexpr size_t kNameColumn = 2;

// `text` in lines of at most kHelpWidth characters, each but the first
// indented by `indent`.
std::string Wrapped(std::string_view text, size_t indent) {
  // The first line is taken to be filled up to `indent` already, as HelpGroup does it, so only the
  // later lines get their blanks here.
  std::string out;
  size_t column = indent;
  while (!text.empty()) {
    const size_t space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    // The 1 is the blank before the word. At column 70 a word of 8 characters still fits (70 + 1 +
    // 8 = 79), while one of 9 starts a new line. A word at the start of a line is put out whole
    // whatever its length, since a break there would only add an empty line.
    if (column > indent && column + 1 + word.size() > kHelpWidth) {
      out += '\n' + std::string(indent, ' ');
      column = indent;
    } else if (column > indent) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    // The last word has no blank after it. npos + 1 would wrap to 0 and take the same text again
    // without end, so an empty text ends the loop instead.
    text = space == std::string_view::npos ? "" : text.substr(space + 1);
  }
  return out;
}

std::string HelpGroup(WarningMeaning meaning, size_t sentence_column) {
  std::string out = std::string(MeaningHeading(meaning)) + ":\n";
  for (const WarningRow& row : kWarnings) {
    if (row.meaning != meaning) continue;
    std::string line = std::string(kNameColumn, ' ') + std::string(row.name);
    // Pads the name with blanks up to the sentence column. resize would cut a longer line, but the
    // column lies two past the end of the longest name.
    line.resize(sentence_column, ' ');
    out += line + Wrapped(row.sentence, sentence_column) + '\n';
  }
  return out;
}

}  // namespace

// The test compares the subsection headings of the manual page with these texts, so both must
// change together.
std::string_view MeaningHeading(WarningMeaning meaning) {
  return meaning == kRunFails ? "The run would fail"
                              : "Does not do what it seems";
}

std::span<const WarningRow> WarningTable() { return kWarnings; }

// The code must be an enumerator that has a row, for its value is the index itself: kRevisionGate
// is 4 and gives the fifth row.
const WarningRow& RowOf(WarningCode code) {
  return kWarnings[static_cast<size_t>(code)];
}

std::string WarningCodesHelp() {
  size_t longest = 0;
  for (const WarningRow& row : kWarnings) {
    longest = std::max(longest, row.name.size());
  }
  // The longest names have 23 characters (value-not-after-keyword), so the sentences begin at
  // column 2 + 23 + 2 = 27 and have 79 - 27 = 52 characters a line. Both groups get the same
  // column, so that they line up.
  const size_t sentence_column = kNameColumn + longest + 2;
  return "Warning codes (balvore-inspect(1) explains each):\n" +
         HelpGroup(kRunFails, sentence_column) +
         HelpGroup(kNotWhatItSeems, sentence_column);
}

}  // namespace balvore::inspect
