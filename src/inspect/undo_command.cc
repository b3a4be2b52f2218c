#include "inspect/undo_command.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "common/bytes.h"
#include "common/run_end.h"
#include "concord/aka_records.h"
#include "concord/concord_area.h"
#include "console/console.h"
#include "convert/import_addresses.h"
#include "driver/run.h"
#include "files/checked_files.h"
#include "imail/imail_cf.h"
#include "inspect/inspect_error.h"
#include "inspect/settings_check.h"
#include "inspect/text_output.h"
#include "platform/dos_error.h"
#include "platform/host_file_system.h"
#include "platform/overlay_file_system.h"
#include "settings/run_files.h"

namespace balvore::inspect {
namespace {

using Bytes = std::vector<uint8_t>;
using Layout = ConcordConfigLayout;

// A failed file operation ends undo with exit code 3, naming it.
void Check(DosError error, std::string_view what, std::string_view name) {
  if (!error) return;
  throw InspectError(
      kExitBadFile,
      fmt::format("cannot {} {}: {}", what, Utf8(name), DosErrorText(error)));
}

// The file name of a DOS name, without its directory.
std::string_view FileName(std::string_view name) {
  return name.substr(name.find_last_of('\\') + 1);
}

// STEM.EXTENSION beside `data`, STEM.DAT.
std::string Beside(const std::string& data, std::string_view extension) {
  return data.substr(0, data.size() - 3) + std::string(extension);
}

EntryKind KindOf(FileSystem& fs, const std::string& name) {
  EntryKind kind = EntryKind::kMissing;
  Check(fs.Probe(name, kind), "look at", name);
  return kind;
}

Bytes ReadAll(FileSystem& fs, const std::string& name) {
  FileHandle file;
  Check(fs.OpenForReading(name, file), "open", name);
  uint32_t size = 0;
  DosError error = fs.Size(file, size);
  Bytes bytes;
  if (!error) {
    bytes.resize(size);
    error = fs.Read(file, bytes);
  }
  const DosError closed = fs.Close(file);
  Check(error ? error : closed, "read", name);
  return bytes;
}

// Why `bytes` cannot be a MAREAS file a run left; empty when it can.
std::string NotAMareasFile(const Bytes& bytes) {
  const size_t standard = LayoutOf(AreaLayout::kStandard).record_size;
  const size_t gamma2 = LayoutOf(AreaLayout::kGamma2).record_size;
  if (bytes.size() % standard == 0 || bytes.size() % gamma2 == 0) return {};
  return fmt::format("has {} bytes, no whole number of {}- or {}-byte records",
                     bytes.size(), standard, gamma2);
}

// Why `bytes` cannot be a CONFIG.DAT that the address import reads, and so
// one a run took or left; empty when it can.
std::string NotAConfigFile(const Bytes& bytes) {
  constexpr size_t kBlockEnd = Layout::kBlockOffset + Layout::kBlockSize;
  if (bytes.size() < kBlockEnd) {
    return fmt::format(
        "has {} bytes, fewer than the {} of CONFIG.DAT's header and fixed block",
        bytes.size(), kBlockEnd);
  }
  const uint16_t fixed = Get16(bytes, Layout::kFixedBlockLength);
  if (fixed != Layout::kKnownFixedBlockLength) {
    return fmt::format(
        "is of another CONFIG.DAT layout (FixedBlockLength {}, "
        "not {})",
        fixed, Layout::kKnownFixedBlockLength);
  }
  const uint32_t start =
      Layout::AkaArrayStart(bytes[Layout::kLeadingArrayCount]);
  if (bytes.size() < start) {
    return fmt::format("ends at byte {}, before its address list at byte {}",
                       bytes.size(), start);
  }
  return {};
}

std::string WrongKind(const Bytes& bytes, bool config) {
  return config ? NotAConfigFile(bytes) : NotAMareasFile(bytes);
}

// One of the two data files, and what undo found around it.
struct Part {
  TargetFiles names;
  bool config = false;
  std::string source;     // the file undo puts back
  bool resuming = false;  // the source is STEM.UND an earlier undo left
  Bytes source_bytes;
  std::optional<Bytes> data;  // the data file, when it is a file
  // The files a run may have started from: the source, then the .ORG and
  // the .BAK, each when it is of the right kind.
  std::vector<std::pair<std::string, Bytes>> kept;
  std::vector<std::string> refusals;  // what --force does not override
  std::string changed;  // why the data file seems not a run's result
  // With --from bak: the data file is what the last run started from and
  // the .BAK that run's result, as an undo from the .BAK leaves them.
  bool swapped = false;

  std::string Copy() const { return Beside(names.data, "BK~"); }
  std::string Whole() const { return Beside(names.data, "UND"); }
  bool Done() const { return swapped || (data && *data == source_bytes); }
};

std::string Name(const std::string& name) { return Utf8(name); }

// Looks at the data file, the file to put back and the .BAK that will keep
// the data file; reads the first two when they can be used.
Part LookAt(FileSystem& fs, const TargetFiles& names, bool config,
            UndoSource from) {
  Part part;
  part.names = names;
  part.config = config;
  part.resuming = KindOf(fs, part.Whole()) != EntryKind::kMissing;
  part.source = part.resuming                 ? part.Whole()
                : from == UndoSource::kBackup ? names.backup
                                              : names.original;
  auto refuse = [&part](std::string reason) {
    part.refusals.push_back(std::move(reason));
  };
  switch (KindOf(fs, part.source)) {
    case EntryKind::kMissing:
      refuse(fmt::format("{} is missing", Name(part.source)));
      break;
    case EntryKind::kNotAFile:
      refuse(fmt::format("{} is not a regular file", Name(part.source)));
      break;
    case EntryKind::kWritableFile:
    case EntryKind::kReadOnlyFile: {
      part.source_bytes = ReadAll(fs, part.source);
      const std::string wrong = WrongKind(part.source_bytes, config);
      if (!wrong.empty()) refuse(Name(part.source) + " " + wrong);
      break;
    }
  }
  switch (KindOf(fs, names.data)) {
    case EntryKind::kMissing:
      part.changed = fmt::format("{} is missing", Name(names.data));
      break;
    case EntryKind::kReadOnlyFile:
      refuse(fmt::format("{} is write-protected", Name(names.data)));
      break;
    case EntryKind::kNotAFile:
      refuse(fmt::format("{} is not a regular file", Name(names.data)));
      break;
    case EntryKind::kWritableFile:
      part.data = ReadAll(fs, names.data);
      break;
  }
  if (part.data && !part.Done()) {
    part.kept.emplace_back(part.source, part.source_bytes);
    for (const std::string& other : {names.original, names.backup}) {
      if (other == part.source) continue;
      const EntryKind kind = KindOf(fs, other);
      if (kind != EntryKind::kWritableFile &&
          kind != EntryKind::kReadOnlyFile) {
        continue;
      }
      Bytes bytes = ReadAll(fs, other);
      if (WrongKind(bytes, config).empty()) {
        part.kept.emplace_back(other, std::move(bytes));
      }
    }
    const EntryKind backup = KindOf(fs, names.backup);
    if (backup != EntryKind::kMissing && backup != EntryKind::kWritableFile) {
      refuse(fmt::format(
          "{} is {}, so {} cannot be kept there", Name(names.backup),
          backup == EntryKind::kReadOnlyFile ? "write-protected"
                                             : "not a regular file",
          FileName(names.data)));
    }
  }
  return part;
}

// The files as the run would see them: read from `host`, every write kept
// in memory; the settings file given plays BALVORE.CFG. The directory locks
// are undo's own, taken already.
struct Scratch {
  Scratch(HostFileSystem& host, const std::string& settings_file)
      : overlay(host, {.test_lock = [](std::string_view) { return dos::kOk; },
                       .create_replaces =
                           [&host](std::string_view name) {
                             return host.Describe(name).replaceable;
                           },
                       .directory_refusal =
                           [&host](std::string_view name) {
                             return host.Describe(name).directory_refusal;
                           }}) {
    if (settings_file != "BALVORE.CFG") {
      overlay.MapName("BALVORE.CFG", settings_file);
    }
  }

  // Puts `bytes` in memory under `name`, in place of what stands there.
  void Stage(const std::string& name, const Bytes& bytes) {
    FileHandle file;
    Check(overlay.Create(name, file), "stage", name);
    Check(overlay.Write(file, bytes), "stage", name);
    Check(overlay.Close(file), "stage", name);
  }

  // What the run left under `name`, when it left a file there.
  std::optional<Bytes> Left(const std::string& name) const {
    return overlay.ChangedContents(name);
  }

  OverlayFileSystem overlay;
};

// What a run's result is to be compared with, or why there is none.
struct RunResult {
  std::optional<Bytes> bytes;
  std::string why_not;
};

// MAREAS.DAT as a run with the current settings leaves it when `start`
// stands in its place.
RunResult MareasResult(HostFileSystem& host, const std::string& settings_file,
                       const Part& mareas, const Bytes& start) {
  Scratch scratch(host, settings_file);
  scratch.Stage(mareas.names.data, start);
  Console console;
  const std::vector<std::string> arguments = {"BALVORE.CFG"};
  const int exit_code = Run(arguments, console, scratch.overlay);
  if (exit_code != 0) {
    return {std::nullopt,
            fmt::format("a run with the current settings would end with exit "
                        "code {} (balvore-inspect preview shows why)",
                        exit_code)};
  }
  return {scratch.Left(mareas.names.data), "the run left no MAREAS.DAT"};
}

// CONFIG.TMP as the address import writes it from `start` in place of
// CONFIG.DAT, with IMAIL.CF's addresses. The import does not depend
// on the settings, so also a CONFIG.DAT that an earlier run with IMPORTAKA
// wrote is told.
RunResult ConfigResult(HostFileSystem& host, const std::string& settings_file,
                       const RunFiles& names, const Part& part,
                       const Bytes& start) {
  Scratch scratch(host, settings_file);
  scratch.Stage(part.names.data, start);
  Console console;
  CheckedFiles files(scratch.overlay, console);
  try {
    if (!files.Exists(names.imail_cf)) {
      return {std::nullopt,
              fmt::format("{} cannot be used", Name(names.imail_cf))};
    }
    ImailCfImage image;
    File imail_cf = files.Open(names.imail_cf);
    imail_cf.Read(image.bytes);
    imail_cf.Close();
    if (image.bytes[ImailCfHeader::kConfigRevision] !=
        ImailCfHeader::kSupportedRevision) {
      return {std::nullopt,
              fmt::format("{} is not of revision 5", Name(names.imail_cf))};
    }
    ImportAddresses(console, files, names, image);
  } catch (const RunEnd& end) {
    return {std::nullopt, fmt::format("the address import would end with exit "
                                      "code {}",
                                      end.exit_code)};
  }
  return {scratch.Left(part.names.temporary), "the import left no CONFIG.TMP"};
}

// Says, for a data file undo would replace, why it seems not to be what a
// run wrote, when it does not: it is what a run makes of none of the files a
// run may have started from. (A run after one whose KEEPAREA was smaller
// carries over records that file does not hold, but the .BAK it left does.)
void CompareWithRuns(HostFileSystem& host, const std::string& settings_file,
                     const RunFiles& names, Part& part) {
  std::string why_not;
  std::string made_of;
  for (const auto& [name, bytes] : part.kept) {
    const RunResult result =
        part.config ? ConfigResult(host, settings_file, names, part, bytes)
                    : MareasResult(host, settings_file, part, bytes);
    if (result.bytes == part.data) return;
    if (!result.bytes && why_not.empty()) why_not = result.why_not;
    made_of += std::string(made_of.empty() ? "" : " or ") +
               std::string(FileName(name));
  }
  const std::string data = Name(part.names.data);
  if (!why_not.empty()) {
    part.changed = fmt::format(
        "undo cannot tell whether {} is what a run "
        "wrote: {}",
        data, why_not);
  } else if (part.config) {
    part.changed = fmt::format(
        "{} is not what the address import makes of "
        "{} with IMAIL.CF's addresses: it was changed "
        "after the run (by CONCORD, say), or IMAIL.CF "
        "was",
        data, made_of);
  } else {
    part.changed = fmt::format(
        "{} is not what a run with the current "
        "BALVORE.CFG makes of {}: it was changed after "
        "the run (by CONCORD, say), or BALVORE.CFG or "
        "IMAIL.AR was",
        data, made_of);
  }
}

// With --from bak, whether the data file and its .BAK stand as an undo from
// the .BAK leaves them: the .BAK is what a run makes of the data file. Then
// an undo that stopped after this file is not undone twice.
bool Swapped(HostFileSystem& host, const std::string& settings_file,
             const RunFiles& names, const Part& part) {
  const RunResult result =
      part.config ? ConfigResult(host, settings_file, names, part, *part.data)
                  : MareasResult(host, settings_file, part, *part.data);
  return result.bytes == part.source_bytes;
}

// Takes the lock a run takes on the directory of `name`, held until undo
// ends.
void Lock(HostFileSystem& host, const std::string& name) {
  const DosError error = host.LockDirectory(name);
  const std::string directory =
      name.substr(0, name.size() - FileName(name).size());
  if (error == dos::kSharingViolation) {
    throw InspectError(kExitBadFile,
                       fmt::format("another run of balvore is busy in {} (it "
                                   "holds the lock); nothing was changed",
                                   Name(directory)));
  }
  Check(error, "lock the directory", directory);
}

// Writes `bytes` as the new file `name`, with the owner and mode of
// `model`, and flushes it.
void WriteFile(FileSystem& fs, const std::string& name,
               const std::string& model, const Bytes& bytes) {
  FileHandle file;
  Check(fs.Create(name, file), "create", name);
  DosError error = fs.TakeOwnerAndMode(file, model);
  if (!error) error = fs.Write(file, bytes);
  if (!error) error = fs.Flush(file);
  const DosError closed = fs.Close(file);
  Check(error ? error : closed, "write", name);
}

void RenameTo(FileSystem& fs, const std::string& from, const std::string& to) {
  Check(fs.Rename(from, to), "rename " + Name(from) + " to", to);
}

// The data file becomes the .BAK, as a run keeps it: an old .BAK deleted,
// then a hard link, or a copy written as STEM.BK~ and renamed.
void KeepAsBackup(FileSystem& fs, const Part& part) {
  const std::string& data = part.names.data;
  const std::string& backup = part.names.backup;
  if (KindOf(fs, backup) == EntryKind::kWritableFile) {
    Check(fs.Delete(backup), "delete", backup);
  }
  const DosError linked = fs.Link(data, backup);
  if (linked == dos::kNotSupported) {
    WriteFile(fs, part.Copy(), data, *part.data);
    RenameTo(fs, part.Copy(), backup);
  } else {
    Check(linked, "link " + Name(data) + " as", backup);
  }
  Check(fs.FlushDirectory(backup), "flush the directory of", backup);
}

// Puts the source back as the data file. The copy is written as STEM.BK~,
// flushed, and renamed to STEM.UND, whole, before anything else changes;
// then the data file is kept as .BAK and STEM.UND renamed over it. The
// copy, not a link, so that the data file and the .ORG are never one file
// that a program writing the data file in place would change both of.
void PutBack(FileSystem& fs, const Part& part) {
  const std::string& data = part.names.data;
  if (part.resuming) {
    // At most a copy cut short, or where a rename is a link and an unlink,
    // a second name of STEM.UND.
    if (KindOf(fs, part.Copy()) == EntryKind::kWritableFile) {
      Check(fs.Delete(part.Copy()), "delete", part.Copy());
    }
  } else {
    WriteFile(fs, part.Copy(), part.data ? data : part.source,
              part.source_bytes);
    RenameTo(fs, part.Copy(), part.Whole());
    Check(fs.FlushDirectory(part.Whole()), "flush the directory of",
          part.Whole());
  }
  if (part.data) {
    KeepAsBackup(fs, part);
    Check(fs.RenameOver(part.Whole(), data),
          "rename " + Name(part.Whole()) + " over", data);
  } else {
    RenameTo(fs, part.Whole(), data);
  }
  Check(fs.FlushDirectory(data), "flush the directory of", data);
}

// What undo does or would do to one part, in one line.
std::string Told(const Part& part, bool dry_run) {
  const std::string data = Name(part.names.data);
  const std::string_view source = FileName(part.source);
  if (part.swapped) {
    return fmt::format(
        "{} already holds the file from before the last run, "
        "and {} that run's result: left as they are",
        data, FileName(part.names.backup));
  }
  if (part.Done()) {
    return fmt::format("{} already holds {}: left as it is", data, source);
  }
  std::string line =
      part.resuming
          ? fmt::format(
                "{} {} back, from an undo that did not "
                "finish",
                dry_run ? "would put" : "put", source)
          : fmt::format("{} {} back", dry_run ? "would put" : "put", source);
  line = data + ": " + line;
  if (part.data) {
    line += fmt::format(
        "; the {} it replaces {} as {}", FileName(part.names.data),
        dry_run ? "would be kept" : "is kept", FileName(part.names.backup));
  }
  if (!part.changed.empty()) line += " (--force: " + part.changed + ")";
  return line;
}

// Every reason to refuse, of every part; without --force a data file that
// seems not a run's result is one.
std::vector<std::string> Refusals(const std::vector<Part>& parts, bool force) {
  std::vector<std::string> refusals;
  for (const Part& part : parts) {
    for (const std::string& reason : part.refusals) refusals.push_back(reason);
    if (!part.changed.empty() && !force && part.refusals.empty()) {
      refusals.push_back(part.changed + "; --force puts " +
                         std::string(FileName(part.source)) +
                         " back all the same");
    }
  }
  return refusals;
}

}  // namespace

int UndoCommand(const UndoOptions& options, Output& output) {
  HostFileSystem host;
  ConverterSettings settings;
  {
    Scratch scratch(host, options.config);
    settings =
        std::move(CheckSettings(scratch.overlay, options.config).settings);
  }
  const RunFiles names = RunFilesOf(settings);
  // CONFIG.DAT takes part when the run imports addresses or there is a file
  // to put back in its place; MAREAS.DAT always does.
  const std::string config_source = options.from == UndoSource::kBackup
                                        ? names.config.backup
                                        : names.config.original;
  const bool with_config =
      settings.import_aka ||
      KindOf(host, Beside(names.config.data, "UND")) != EntryKind::kMissing ||
      KindOf(host, config_source) != EntryKind::kMissing;
  if (with_config) Lock(host, names.config.data);
  Lock(host, names.mareas.data);

  std::vector<Part> parts;
  if (with_config) {
    parts.push_back(LookAt(host, names.config, true, options.from));
  }
  parts.push_back(LookAt(host, names.mareas, false, options.from));
  for (Part& part : parts) {
    if (!part.refusals.empty() || !part.data || part.Done()) continue;
    part.swapped = options.from == UndoSource::kBackup && !part.resuming &&
                   Swapped(host, options.config, names, part);
    if (!part.Done()) CompareWithRuns(host, options.config, names, part);
  }

  const std::vector<std::string> refusals = Refusals(parts, options.force);
  std::ostream& out = output.out;
  if (!refusals.empty()) {
    out << output.style.Paint(
               Tone::kBad, options.dry_run ? "undo would refuse:"
                                           : "undo refused, nothing changed:")
        << '\n';
    for (const std::string& reason : refusals) {
      out << "  " << Printable(reason) << '\n';
    }
    return kExitFindings;
  }
  for (const Part& part : parts) {
    if (!options.dry_run && !part.Done()) PutBack(host, part);
    out << Printable(Told(part, options.dry_run)) << '\n';
  }
  return kExitClean;
}

}  // namespace balvore::inspect
