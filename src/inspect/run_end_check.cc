#include "inspect/run_end_check.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include <fmt/core.h>

#include "concord/aka_records.h"
#include "concord/concord_area.h"
#include "imail/imail_area.h"
#include "imail/imail_cf.h"
#include "inspect/inspection_files.h"
#include "inspect/run_end_text.h"
#include "platform/dos_error.h"
#include "platform/file_presence.h"
#include "settings/run_files.h"

namespace balvore::inspect {
namespace {

using enum WarningCode;

constexpr RunEnd Fatal(uint8_t code) { return {code, RunEndKind::kFatalError}; }
constexpr RunEnd RunTime(DosError error) {
  return {error.number(), RunEndKind::kRunTimeError};
}

std::string Quote(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto upper = [](char c) {
      return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// The first `most` bytes of a file, or all of a shorter one; nothing when
// it cannot be read.
std::optional<std::vector<uint8_t>> ReadHead(FileSystem& fs,
                                             const std::string& name,
                                             size_t most) {
  FileHandle file;
  if (fs.OpenForReading(name, file)) return std::nullopt;
  std::vector<uint8_t> bytes(most);
  size_t moved = 0;
  const DosError error = fs.ReadSome(file, bytes, moved);
  IgnoreDosError(fs.Close(file));  // only read from: nothing to lose
  if (error) return std::nullopt;
  bytes.resize(moved);
  return bytes;
}

class Forecaster {
 public:
  Forecaster(const SettingsCheck& check, const Installation& installation,
             InspectionFiles& files)
      : check_(check),
        settings_(check.settings),
        installation_(installation),
        names_(RunFilesOf(check.settings)),
        files_(files),
        fs_(files.overlay()) {}

  // The stages in the run's order.
  void Argument(const std::string& argument, const std::string& config);
  void Presence();
  void ImailCf();
  void Locks();
  void AddressImport();
  void AreaImport();
  void Replacement();

  RunEndForecast Result() && { return std::move(forecast_); }

 private:
  void Add(std::optional<int> line, WarningCode code, RunEnd end,
           const std::string& what);
  // The last line where `keyword` acted; none when no line did.
  std::optional<int> LineOf(std::string_view keyword) const;
  void Present(const InstallationFile& file, std::string_view path_keyword,
               std::optional<uint8_t> fatal);
  // The lock a run takes on the directory of `name`, only tested; false
  // when it fails.
  [[nodiscard]] bool Lock(const std::string& name,
                          std::string_view path_keyword);
  // The first file a run creates in a directory, made in memory only.
  void Create(const std::string& name, std::string_view path_keyword);
  std::string DirectoryText(std::string_view path_keyword) const;

  const SettingsCheck& check_;
  const ConverterSettings& settings_;
  const Installation& installation_;
  const RunFiles names_;
  InspectionFiles& files_;
  FileSystem& fs_;
  bool config_locked_ = false;
  bool mareas_locked_ = false;
  RunEndForecast forecast_;
};

void Forecaster::Add(std::optional<int> line, WarningCode code, RunEnd end,
                     const std::string& what) {
  if (forecast_.warnings.empty()) forecast_.end = end;
  forecast_.warnings.push_back(
      {line, code,
       fmt::format("{}; the run would end with {}", what, RunEndName(end))});
}

std::optional<int> Forecaster::LineOf(std::string_view keyword) const {
  for (auto line = check_.lines.rbegin(); line != check_.lines.rend(); ++line) {
    for (const KeywordSeen& seen : line->keywords) {
      if (seen.row->keyword == keyword) return line->number;
    }
  }
  return std::nullopt;
}

std::string Forecaster::DirectoryText(std::string_view path_keyword) const {
  const std::string_view path = path_keyword == "MAREAPATH"
                                    ? settings_.marea_path.View()
                                    : settings_.config_path.View();
  return fmt::format("{} {} ({})", path_keyword, path,
                     DirectoryHostPath(files_.host(), path));
}

// The argument check: the file must open for reading and writing; a
// symbolic link to one will do. BALVORE.CFG is the settings file given.
void Forecaster::Argument(const std::string& argument,
                          const std::string& config) {
  if (OpensForReadWriteFollowingLink(fs_, argument)) return;
  if (argument.empty()) {
    Add(std::nullopt, kArgumentUnusable, Fatal(exit_codes::kArgumentRefused),
        "balvore is given no argument");
    return;
  }
  const HostEntry entry = files_.host().Describe(
      SameLetters(argument, "BALVORE.CFG") ? config : argument);
  const std::string why =
      entry.kind == HostEntry::Kind::kLink
          ? "it is a symbolic link to no writable regular file"
          : std::string(EntryReason(entry));
  Add(std::nullopt, kArgumentUnusable, Fatal(exit_codes::kArgumentRefused),
      fmt::format("the argument {} ({}) names no file that opens for reading "
                  "and writing: {}",
                  Quote(argument), entry.path, why));
}

void Forecaster::Present(const InstallationFile& file,
                         std::string_view path_keyword,
                         std::optional<uint8_t> fatal) {
  if (file.open_error) {
    Add(LineOf(path_keyword), kOpenFails, RunTime(file.open_error),
        fmt::format("{} ({}) is there but fails to open: {}", file.dos_name,
                    file.host.path, DosErrorText(file.open_error)));
  } else if (!file.usable && fatal) {
    Add(LineOf(path_keyword), kMissingFile, Fatal(*fatal),
        fmt::format("{} ({}) cannot be used: {}", file.dos_name, file.host.path,
                    EntryReason(file.host)));
  }
}

// In the driver's order; MAREAS.DAT only settles whether there is one to
// carry records over from, unless it fails to open.
void Forecaster::Presence() {
  Present(installation_.config_dat, "CONFIGPATH",
          exit_codes::kConfigDatMissing);
  Present(installation_.imail_cf, "IMAILPATH", exit_codes::kImailCfMissing);
  Present(installation_.imail_ar, "IMAILPATH", exit_codes::kImailArMissing);
  Present(installation_.mareas_dat, "MAREAPATH", std::nullopt);
}

// The driver reads the header, applies the revision gate, then reads the
// image: each read of a file too short fails with 100.
void Forecaster::ImailCf() {
  const InstallationFile& cf = installation_.imail_cf;
  if (!cf.usable || !cf.size) return;
  const std::optional<int> line = LineOf("IMAILPATH");
  if (*cf.size < ImailCfHeader::kSize) {
    Add(line, kImailCfShort, RunTime(dos::kReadPastEnd),
        fmt::format("{} has {} bytes, fewer than its {}-byte header",
                    cf.dos_name, *cf.size, ImailCfHeader::kSize));
    return;
  }
  const auto head = ReadHead(fs_, cf.dos_name, ImailCfHeader::kSize);
  if (!head || head->size() < ImailCfHeader::kSize) return;
  ImailCfHeader header;
  std::copy(head->begin(), head->end(), header.bytes.begin());
  if (!header.RevisionSupported()) {
    Add(line, kRevisionGate,
        {exit_codes::kRevisionGate, RunEndKind::kRevisionGate},
        fmt::format("{} is of configuration revision {} (IMAIL {}.{}); "
                    "balvore reads only revision {}",
                    cf.dos_name, header.ConfigRevision(), header.VersionMajor(),
                    header.VersionMinor(), ImailCfHeader::kSupportedRevision));
    return;
  }
  if (*cf.size < ImailCfImage::kSize) {
    Add(line, kImailCfShort, RunTime(dos::kReadPastEnd),
        fmt::format("{} has {} bytes, fewer than the {} that balvore reads",
                    cf.dos_name, *cf.size, ImailCfImage::kSize));
  }
}

bool Forecaster::Lock(const std::string& name, std::string_view path_keyword) {
  const DosError error = fs_.LockDirectory(name);
  if (!error) return true;
  if (error == dos::kSharingViolation) {
    Add(LineOf(path_keyword), kLockHeld, RunTime(error),
        fmt::format("another run of balvore holds the lock of {}",
                    DirectoryText(path_keyword)));
  } else {
    Add(LineOf(path_keyword), kDirectoryUnusable, RunTime(error),
        fmt::format("{} cannot be locked: {}", DirectoryText(path_keyword),
                    DosErrorText(error)));
  }
  return false;
}

// The directories the run writes, CONFIGPATH first; a CONFIGPATH that is
// not there has already failed CONFIG.DAT's presence check.
void Forecaster::Locks() {
  if (settings_.import_aka &&
      installation_.config_dat.host.kind != HostEntry::Kind::kNoDirectory) {
    config_locked_ = Lock(names_.config.data, "CONFIGPATH");
  }
  mareas_locked_ = Lock(names_.mareas.data, "MAREAPATH");
}

// What the run's create would meet: an entry in the way that it cannot
// replace, or a directory it may not make files in.
void Forecaster::Create(const std::string& name,
                        std::string_view path_keyword) {
  FileHandle file;
  const DosError error = fs_.Create(name, file);
  if (!error) {
    IgnoreDosError(fs_.Close(file));  // a file in memory only
    return;
  }
  const HostEntry entry = files_.host().Describe(name);
  if (entry.kind != HostEntry::Kind::kAbsent && !entry.replaceable) {
    Add(LineOf(path_keyword), kTemporaryInTheWay, RunTime(error),
        fmt::format("{} ({}) is in the way of the file the run writes "
                    "there: {}",
                    name, entry.path, EntryReason(entry)));
  } else {
    Add(LineOf(path_keyword), kDirectoryUnusable, RunTime(error),
        fmt::format("{} takes no new file: {}", DirectoryText(path_keyword),
                    DosErrorText(error)));
  }
}

// With IMPORTAKA: the layout check, CONFIG.TMP, then the reads of
// CONFIG.DAT's header, fixed block and leading array, which must all be
// there before the address records.
void Forecaster::AddressImport() {
  const InstallationFile& dat = installation_.config_dat;
  if (!settings_.import_aka || !dat.usable || !dat.size) return;
  using Layout = ConcordConfigLayout;
  const std::optional<int> line = LineOf("IMPORTAKA");
  const auto head = ReadHead(fs_, dat.dos_name, Layout::kLeadingArrayCount + 1);
  if (!head) return;
  const bool other_layout = Layout::OtherLayout(*head);
  if (other_layout) {
    Add(line, kConfigDatLayout, Fatal(exit_codes::kConfigDatLayout),
        fmt::format("{} has a fixed block length of {}, not {}: it is of "
                    "another layout",
                    dat.dos_name, Get16(*head, Layout::kFixedBlockLength),
                    Layout::kKnownFixedBlockLength));
  }
  if (config_locked_) Create(names_.config.temporary, "CONFIGPATH");
  if (other_layout) return;
  // A file too short to hold the count is too short for the block.
  const uint32_t needed =
      head->size() > Layout::kLeadingArrayCount
          ? Layout::AkaArrayStart((*head)[Layout::kLeadingArrayCount])
          : Layout::AkaArrayStart(0);
  if (*dat.size < needed) {
    Add(line, kConfigDatShort, RunTime(dos::kReadPastEnd),
        fmt::format("{} has {} bytes and ends before its list of addresses, "
                    "at byte {}",
                    dat.dos_name, *dat.size, needed));
  }
}

// MAREAS.TMP, the records carried over, then every record of IMAIL.AR.
void Forecaster::AreaImport() {
  if (mareas_locked_) Create(names_.mareas.temporary, "MAREAPATH");
  const InstallationFile& mareas = installation_.mareas_dat;
  // The driver carries nothing over when MAREAS.DAT is not there.
  const uint16_t keep = mareas.usable ? settings_.keep_area_count : 0;
  if (keep != 0 && mareas.size) {
    const uint32_t records =
        *mareas.size / LayoutOf(settings_.layout).record_size;
    if (keep > records) {
      Add(LineOf("KEEPAREA"), kKeepTooMany, RunTime(dos::kReadPastEnd),
          fmt::format("KEEPAREA {} is more than the {} records of {}", keep,
                      records, mareas.dos_name));
    }
  }
  const InstallationFile& ar = installation_.imail_ar;
  if (!ar.usable || !ar.size) return;
  constexpr size_t kRecord = ImailAreaRecord::kSize;
  if (*ar.size == 0) {
    Add(LineOf("IMAILPATH"), kImailArPartial, RunTime(dos::kReadPastEnd),
        fmt::format("{} is empty, and the run reads at least one record",
                    ar.dos_name));
  } else if (*ar.size % kRecord != 0) {
    Add(LineOf("IMAILPATH"), kImailArPartial, RunTime(dos::kReadPastEnd),
        fmt::format("{} has {} bytes: {} whole records of {} bytes and {} "
                    "bytes more",
                    ar.dos_name, *ar.size, *ar.size / kRecord, kRecord,
                    *ar.size % kRecord));
  }
}

// A MAREAS.DAT that the presence check took as missing is renamed onto by
// a rename that never replaces a name: whatever stands there blocks it.
void Forecaster::Replacement() {
  const InstallationFile& mareas = installation_.mareas_dat;
  if (mareas.usable || mareas.open_error) return;
  EntryKind kind = EntryKind::kMissing;
  if (fs_.Probe(mareas.dos_name, kind) || kind == EntryKind::kMissing) return;
  Add(LineOf("MAREAPATH"), kMareasDatInTheWay, Fatal(exit_codes::kRenameFailed),
      fmt::format("{} ({}) is there, but {}: the run takes it as missing, and "
                  "its last rename, of MAREAS.TMP onto it, fails",
                  mareas.dos_name, mareas.host.path, EntryReason(mareas.host)));
}

}  // namespace

RunEndForecast ForecastRunEnd(const SettingsCheck& check,
                              const Installation& installation,
                              const std::string& config,
                              const std::string& argument,
                              const std::string& directory) {
  // Files of its own, whose memory of what was made the forecast drops.
  InspectionFiles files(config, directory);
  Forecaster forecaster(check, installation, files);
  forecaster.Argument(argument, config);
  forecaster.Presence();
  forecaster.ImailCf();
  forecaster.Locks();
  forecaster.AddressImport();
  forecaster.AreaImport();
  forecaster.Replacement();
  return std::move(forecaster).Result();
}

}  // namespace balvore::inspect
