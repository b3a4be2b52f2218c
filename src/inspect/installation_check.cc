/*
 * Finds the data files that the settings name and turns what it sees into warnings.
 * LookAtInstallation comes first: it looks up each file both through the run's file system and on
 * the host, and gathers the results in an Installation. InstallationWarnings then judges that
 * snapshot together with the checked settings, and can also take the overlay of a previewed run to
 * tell which backups really change. ExcludedAreaWarnings stands apart: it reads IMAIL.AR itself,
 * and its warnings carry the number of a settings line, while the others have none.
 */
#include "inspect/installation_check.h"

#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include <fmt/core.h>

#include "common/char_field.h"
#include "common/record_field.h"
#include "concord/concord_area.h"
#include "imail/imail_area.h"
#include "inspect/imail_areas.h"
#include "platform/file_presence.h"
#include "settings/run_files.h"

namespace balvore::inspect {
namespace {

using enum WarningCode;

std::string Quote(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Only a to z are changed, whatever the locale. Bytes above ASCII stay as they are, so two names
// that differ in the case of an accented letter are not seen as similar.
std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

void Add(std::vector<Warning>& out, WarningCode code, std::string message) {
  out.push_back({std::nullopt, code, std::move(message)});
}

// A DosError that tests true is a failure. Once the open succeeds the handle is closed whether or
// not the size could be had, and a failed size query gives nullopt, not 0.
std::optional<uint32_t> SizeOf(FileSystem& fs, const std::string& name) {
  FileHandle handle;
  uint32_t size = 0;
  if (fs.OpenForReading(name, handle)) return std::nullopt;
  const bool known = !fs.Size(handle, size);
  IgnoreDosError(fs.Close(handle));  // opened only for its size
  return known ? std::optional<uint32_t>(size) : std::nullopt;
}

// The path and the name are joined with no separator added, so the path must bring its own final
// backslash: "\" and "IMAIL.CF" give "\IMAIL.CF". The size is asked for only when the file is
// usable, and may still be missing then.
InstallationFile LookFor(const CountedText<79>& path, std::string_view file,
                         FileSystem& fs, const HostFileSystem& host) {
  InstallationFile found;
  found.role = std::string(file);
  found.dos_name = std::string(path.View()) + std::string(file);
  found.host = host.Describe(found.dos_name);
  found.open_error = DataFilePresence(fs, found.dos_name, found.usable);
  if (found.usable) found.size = SizeOf(fs, found.dos_name);
  return found;
}

}  // namespace

std::string DirectoryHostPath(const HostFileSystem& host,
                              std::string_view path) {
  std::string described = host.Describe(path).path;
  // A path that ends in "/." loses these two characters: "/srv/mail/." becomes "/srv/mail". For
  // "/." nothing would be left, so the root is put back as "/".
  if (described.ends_with("/.")) {
    described.resize(described.size() - 2);
    if (described.empty()) described = "/";
  }
  return described;
}

// Meant for an entry already found unusable, as the answer is always a reason against it. The
// switch has no default label, so a compiler can warn when a new Kind is not handled.
std::string_view EntryReason(const HostEntry& entry) {
  using Kind = HostEntry::Kind;
  switch (entry.kind) {
    case Kind::kNameTooLong:
      return "its name is over 79 characters";
    case Kind::kNoDirectory:
      return "its directory is not there";
    case Kind::kAbsent:
      return "it is not there";
    case Kind::kCaseAmbiguous:
      return "two or more names differ from it only in letter case";
    case Kind::kWriteProtected:
      return "it is write-protected";
    case Kind::kDirectory:
      return "it is a directory";
    case Kind::kLink:
      return "it is a symbolic link";
    case Kind::kOther:
      return "it is not a regular file";
    // A regular file has nothing wrong that its kind could tell, so what remains is that opening
    // it failed.
    case Kind::kFile:
      break;
  }
  return "it cannot be opened for reading and writing";
}

namespace {

// Directories, links, write-protected entries and ambiguous names count as present too: something
// stands under the name, even if the run could not use it.
bool Present(const InstallationFile& file) {
  using Kind = HostEntry::Kind;
  return file.host.kind != Kind::kAbsent &&
         file.host.kind != Kind::kNoDirectory &&
         file.host.kind != Kind::kNameTooLong;
}

bool StartsWithDriveLetter(const std::string& path) {
  // The cast matters: std::isalpha is undefined for a negative char, which a byte above ASCII can
  // be.
  return path.size() >= 2 && path[1] == ':' &&
         std::isalpha(static_cast<unsigned char>(path[0]));
}

// A keyword that was never written and one written with an empty value both lead to the root
// directory; the optional keeps them apart only for the wording. The two warnings exclude each
// other, since an empty path has no drive letter.
void PathWarning(std::string_view keyword, const SettingsCheck& check,
                 std::vector<Warning>& out) {
  const auto found = check.paths_written.find(keyword);
  const std::optional<std::string> written =
      found == check.paths_written.end()
          ? std::nullopt
          : std::optional<std::string>(found->second);
  if (!written || written->empty()) {
    Add(out, kRootPath,
        fmt::format("{} is {}: it means the root directory \\, not the "
                    "current directory",
                    keyword, written ? "empty" : "not set"));
  } else if (StartsWithDriveLetter(*written)) {
    // For "C:\MAIL\" the first two characters, "C:", are given as the name of the directory below
    // the current one.
    Add(out, kDriveLetter,
        fmt::format("{} {} starts with a drive letter, which names a "
                    "directory {} below the current one",
                    keyword, *written, written->substr(0, 2)));
  }
}

AreaLayout OtherLayout(AreaLayout layout) {
  return layout == AreaLayout::kGamma2 ? AreaLayout::kStandard
                                       : AreaLayout::kGamma2;
}

// A MAREAS.DAT that the chosen layout does not divide into records.
void LayoutWarning(AreaLayout layout, uint32_t size,
                   std::vector<Warning>& out) {
  // Only the remainder is tested, so an empty file, or one whose size both layouts divide, brings
  // no warning. If the records were 100 and 150 bytes long, 300 bytes would pass under either; 450
  // bytes under the 100-byte layout would warn and point to the other, while 470 would warn
  // without a hint.
  const size_t record_size = LayoutOf(layout).record_size;
  if (size % record_size == 0) return;
  const size_t other = LayoutOf(OtherLayout(layout)).record_size;
  const std::string fits =
      size % other != 0
          ? std::string()
          : fmt::format(" (it fits the {}-byte layout: {})", other,
                        layout == AreaLayout::kGamma2 ? "remove CREATEGAMMA2"
                                                      : "add CREATEGAMMA2");
  Add(out, kLayoutMismatch,
      fmt::format("MAREAS.DAT has {} bytes, no whole number of {}-byte "
                  "records{}",
                  size, record_size, fits));
}

void MareasWarnings(const ConverterSettings& settings,
                    const InstallationFile& mareas, std::vector<Warning>& out) {
  const uint16_t keep = settings.keep_area_count;
  // A count of 0 asks for nothing to be kept, so a missing MAREAS.DAT is then no matter for a
  // warning.
  if (keep != 0 && !mareas.usable) {
    Add(out, kKeepIgnored,
        fmt::format("KEEPAREA {} has no effect: {} cannot be used ({}), so "
                    "the run carries nothing over",
                    keep, mareas.dos_name, EntryReason(mareas.host)));
  }
  // The layout can be judged only from a known size, and a usable file may lack one when the size
  // query failed.
  if (!mareas.usable || !mareas.size) return;
  LayoutWarning(settings.layout, *mareas.size, out);
}

void BackupWarning(const InstallationFile& bak, const InstallationFile& data,
                   const OverlayFileSystem* after_run,
                   std::vector<Warning>& out) {
  constexpr std::string_view kAside =
      "copy it aside if it holds the files from before the migration";
  // Without a previewed run the result is unknown, so the warning can only say "would replace if".
  if (after_run == nullptr) {
    Add(out, kBackupReplaced,
        fmt::format("a run would replace the existing {} if its result "
                    "differs from {}: {}",
                    bak.dos_name, data.dos_name, kAside));
    return;
  }
  const std::optional<OverlayFileSystem::Action> change =
      after_run->ChangeOf(bak.dos_name);
  // The previewed run left this backup alone, so there is nothing to warn of.
  if (!change) return;
  // From here the optional holds a value. A delete is named as such; any other change is called a
  // replacement.
  Add(out, kBackupReplaced,
      fmt::format(
          "the run would {} the existing {}: {}",
          change == OverlayFileSystem::Action::kDelete ? "delete" : "replace",
          bak.dos_name, kAside));
}

// The backups a run would replace: MAREAS.BAK when there is a MAREAS.DAT to
// back up, CONFIG.BAK when the run imports addresses.
void BackupWarnings(const ConverterSettings& settings,
                    const Installation& installation,
                    const OverlayFileSystem* after_run,
                    std::vector<Warning>& out) {
  if (installation.mareas_dat.usable && Present(installation.mareas_bak)) {
    BackupWarning(installation.mareas_bak, installation.mareas_dat, after_run,
                  out);
  }
  if (settings.import_aka && Present(installation.config_bak)) {
    BackupWarning(installation.config_bak, installation.config_dat, after_run,
                  out);
  }
}

// Each EXCLUDEAREA line's number and the name it stored.
std::vector<std::pair<int, std::string>> ExcludedNames(
    const SettingsCheck& check) {
  std::vector<std::pair<int, std::string>> names;
  for (const SettingsLine& line : check.lines) {
    for (const KeywordSeen& keyword : line.keywords) {
      if (keyword.row->value != ValueKind::kName) continue;
      for (const ValueSeen& value : keyword.values) {
        // A value that was not stored has no effect on a run, so it is not looked up either. A
        // name given on two lines yields two pairs, and each line can get its own warning.
        if (value.fit != Fit::kNotStored) {
          names.emplace_back(line.number, value.text);
        }
      }
    }
  }
  return names;
}

// What IMAIL.AR tells of one EXCLUDEAREA name: whether an area has it, else
// the first area whose name differs from it only in letter case.
struct NameFound {
  bool exact = false;
  std::optional<std::string> similar;
};

// The areas read once, each looked up among the names (there are at most
// 255 of them), so that nothing grows with the number of areas.
std::optional<std::vector<NameFound>> FindNames(
    FileSystem& fs, const std::string& imail_ar,
    const std::vector<std::pair<int, std::string>>& names) {
  // Runs parallel to `names`: found[i] answers for names[i], which ExcludedAreaWarnings relies on.
  std::vector<NameFound> found(names.size());
  // Each key leads to a list of indices, because several lines may give the same name, or names
  // that become equal in capitals. std::less<> lets the lookup by string_view do without a
  // temporary string.
  std::map<std::string, std::vector<size_t>, std::less<>> exact, by_upper;
  for (size_t i = 0; i < names.size(); ++i) {
    exact[names[i].second].push_back(i);
    by_upper[Upper(names[i].second)].push_back(i);
  }
  const bool read =
      ForEachImailArea(fs, imail_ar, [&](const ImailAreaView& area) {
        const std::string_view name =
            CharFieldText(FieldBytes<ImailAreaView::kAreaName>(area.bytes));
        if (const auto same = exact.find(name); same != exact.end()) {
          for (const size_t i : same->second) found[i].exact = true;
        }
        // An exact match lands here as well and fills `similar`, which does no harm because
        // `exact` is tested first. For the line "Sysop" and the areas "SYSOP" and "sysop", in that
        // order, `exact` stays false and `similar` keeps "SYSOP".
        const auto similar = by_upper.find(Upper(name));
        if (similar == by_upper.end()) return;
        for (const size_t i : similar->second) {
          if (!found[i].similar) found[i].similar = std::string(name);
        }
      });
  // After a failed read the areas seen so far prove nothing about the rest, so partial findings
  // are dropped.
  if (!read) return std::nullopt;
  return found;
}

std::string MatchesNothing(const std::string& name, const NameFound& found) {
  if (!found.similar) {
    return fmt::format("no IMAIL area is named {}: the line excludes nothing",
                       Quote(name));
  }
  return fmt::format(
      "no IMAIL area is named {}; {} differs only in letter "
      "case, and letter case counts: nothing is excluded",
      Quote(name), Quote(*found.similar));
}

// What a run would do about one .ORG: one stands (of whatever kind, as the
// run's look at it finds it) and stays; or the first run that replaces the
// data file makes it, which `why_not` says a run would not do.
std::string OriginalStatement(const std::string& original,
                              std::string_view data, std::string_view why_not,
                              FileSystem& fs) {
  // Keeps what follows the last separator: "\FD\CONFIG.ORG" gives "CONFIG.ORG". With no separator,
  // npos + 1 wraps to 0 and the whole name stays.
  const std::string name = original.substr(original.find_last_of("\\/") + 1);
  EntryKind kind = EntryKind::kMissing;
  // A Probe that fails is treated like a missing entry, and the statement goes on to what a run
  // would do.
  if (!fs.Probe(original, kind) && kind != EntryKind::kMissing) {
    return name + " there, never replaced";
  }
  if (!why_not.empty()) return fmt::format("{}: none, {}", name, why_not);
  return fmt::format("{} made when a run replaces {}", name, data);
}

std::string Originals(const ConverterSettings& settings,
                      const Installation& installation, FileSystem& fs) {
  const RunFiles names = RunFilesOf(settings);
  const std::string_view no_backups = settings.no_backups ? "NOBACKUPS" : "";
  std::string_view config_why_not = no_backups;
  // The reason tied to the file itself takes the place of NOBACKUPS, so each statement gives one
  // reason even when both apply.
  if (!settings.import_aka) config_why_not = "IMPORTAKA is off";
  std::string_view mareas_why_not = no_backups;
  if (!installation.mareas_dat.usable)
    mareas_why_not = "no MAREAS.DAT to replace";
  return OriginalStatement(names.config.original, "CONFIG.DAT", config_why_not,
                           fs) +
         "; " +
         OriginalStatement(names.mareas.original, "MAREAS.DAT", mareas_why_not,
                           fs);
}

}  // namespace

Installation LookAtInstallation(const ConverterSettings& settings,
                                FileSystem& fs, const HostFileSystem& host) {
  // The initialisers follow the order in which Installation declares its members. All six have the
  // same type, so a swap on either side would still compile and put files under the wrong members.
  Installation installation{
      LookFor(settings.imail_path, "IMAIL.CF", fs, host),
      LookFor(settings.imail_path, "IMAIL.AR", fs, host),
      LookFor(settings.config_path, "CONFIG.DAT", fs, host),
      LookFor(settings.marea_path, "MAREAS.DAT", fs, host),
      LookFor(settings.marea_path, "MAREAS.BAK", fs, host),
      LookFor(settings.config_path, "CONFIG.BAK", fs, host),
      {}};
  // Filled in last, because Originals reads mareas_dat.usable from the same object.
  installation.originals = Originals(settings, installation, fs);
  return installation;
}

// The order of the warnings is fixed: paths in the order of the keyword table, then MAREAS.DAT,
// then the backups.
std::vector<Warning> InstallationWarnings(const SettingsCheck& check,
                                          const Installation& installation,
                                          const OverlayFileSystem* after_run) {
  std::vector<Warning> out;
  const ConverterSettings& settings = check.settings;
  for (const KeywordRow& row : KeywordsIn(LineContext::kGlobal)) {
    if (row.value == ValueKind::kPath) PathWarning(row.keyword, check, out);
  }
  MareasWarnings(settings, installation.mareas_dat, out);
  if (!settings.no_backups)
    BackupWarnings(settings, installation, after_run, out);
  return out;
}

std::vector<Warning> ExcludedAreaWarnings(const SettingsCheck& check,
                                          FileSystem& fs) {
  std::vector<Warning> out;
  const std::vector<std::pair<int, std::string>> excluded =
      ExcludedNames(check);
  // With no names to look up, IMAIL.AR is not opened at all.
  if (excluded.empty()) return out;
  const std::optional<std::vector<NameFound>> found = FindNames(
      fs, std::string(check.settings.imail_path.View()) + "IMAIL.AR", excluded);
  // If the areas could not be read, no line can be said to match nothing.
  if (!found) return out;
  for (size_t i = 0; i < excluded.size(); ++i) {
    if ((*found)[i].exact) continue;
    const auto& [line, name] = excluded[i];
    out.push_back(
        {line, kExcludeMatchesNothing, MatchesNothing(name, (*found)[i])});
  }
  return out;
}

}  // namespace balvore::inspect
