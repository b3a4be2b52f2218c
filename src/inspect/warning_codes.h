// The warnings of check and preview: one table of codes, each with what it
// means (the run would fail, or something does not do what it seems) and one
// sentence. The table feeds `check --help`, the JSON and the manual page's
// WARNINGS section; a test holds the page against it. A new code is one
// enumerator, one row and its entry in the manual page.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace balvore::inspect {

enum class WarningCode : uint8_t {
  // The run would fail, in the order the run meets them.
  kArgumentUnusable,
  kMissingFile,
  kOpenFails,
  kImailCfShort,
  kRevisionGate,
  kDirectoryUnusable,
  kLockHeld,
  kConfigDatLayout,
  kConfigDatShort,
  kTemporaryInTheWay,
  kKeepTooMany,
  kImailArPartial,
  kMareasDatInTheWay,
  // A line or a setting does not do what it seems.
  kNoKeyword,
  kKeywordInValue,
  kValueNotAfterKeyword,
  kLowercaseIgnored,
  kTabInWord,
  kBadNumber,
  kNumberCut,
  kSwitchValue,
  kFlagNotYes,
  kPasswordUnquoted,
  kTextCut,
  kNoEffectHere,
  kGroup0NotFirst,
  kGroupRedefined,
  kBlockNotClosed,
  kLineTooLong,
  kRootPath,
  kDriveLetter,
  kKeepIgnored,
  kLayoutMismatch,
  kBackupReplaced,
  kExcludeMatchesNothing,
  // The new MAREAS.DAT holds what a CONCORD installation may not expect.
  kDuplicateName,
  kNameCutEqual,
  kDuplicatePath,
  kPathCut,
};

enum class WarningMeaning : uint8_t {
  kRunFails,        // a run with these settings and files would fail
  kNotWhatItSeems,  // a line or a setting does not do what it seems to
};

struct WarningRow {
  WarningCode code;
  std::string_view name;  // stable, as the JSON and the manual give it
  WarningMeaning meaning;
  std::string_view sentence;
};

// The heading of the codes of one meaning, as help and manual give it.
std::string_view MeaningHeading(WarningMeaning meaning);

// Every code, those that mean the run would fail first.
std::span<const WarningRow> WarningTable();
const WarningRow& RowOf(WarningCode code);

// One finding: the line of BALVORE.CFG it is about (none for the
// installation), its code and one sentence about this case.
struct Warning {
  std::optional<int> line;
  WarningCode code;
  std::string message;

  std::string_view Name() const { return RowOf(code).name; }
  bool RunFails() const {
    return RowOf(code).meaning == WarningMeaning::kRunFails;
  }
};

// The codes with their sentences, grouped by meaning, for `check --help`.
std::string WarningCodesHelp();

}  // namespace balvore::inspect
