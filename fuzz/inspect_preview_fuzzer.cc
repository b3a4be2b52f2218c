// A mutated installation, run twice: once for real on an in-memory file
// system, once as balvore-inspect previews it, on an OverlayFileSystem over
// a second copy. The preview ends with the real run's exit code and screen,
// sees every file as the real run left it, names exactly the files the run
// created, replaced or deleted, and leaves its base as it was.
//
// The input is a sequence of chunks, each an id byte, a length (two bytes,
// little-endian, cut to what is there) and that many bytes. Id mod 11:
//   0       lines appended to BALVORE.CFG, whose first lines name the
//           directories IM, MA and CF (upper-cased, "/" read as "\", as
//           the host finds names in any letter case)
//   1 to 8  IM\IMAIL.CF, IM\IMAIL.AR, CF\CONFIG.DAT, MA\MAREAS.DAT,
//           MA\MAREAS.BAK, CF\CONFIG.BAK, MA\MAREAS.TMP, CF\CONFIG.TMP
//   9       two bytes: bit i makes file i (0 BALVORE.CFG) read-only
//   10      two bytes: bit i puts a directory at the name of file i
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/plain_rendering.h"
#include "driver/run.h"
#include "fuzz/invariant.h"
#include "platform/overlay_file_system.h"
#include "support/memory_file_system.h"

namespace balvore::fuzz {
namespace {

using Bytes = std::vector<uint8_t>;
using Action = OverlayFileSystem::Action;

constexpr const char* kNames[] = {
    "BALVORE.CFG",    "IM\\IMAIL.CF",   "IM\\IMAIL.AR",
    "CF\\CONFIG.DAT", "MA\\MAREAS.DAT", "MA\\MAREAS.BAK",
    "CF\\CONFIG.BAK", "MA\\MAREAS.TMP", "CF\\CONFIG.TMP"};
constexpr size_t kFiles = std::size(kNames);
constexpr char kPaths[] = "IMAILPATH IM\r\nMAREAPATH MA\r\nCONFIGPATH CF\r\n";

struct Installation {
  std::optional<Bytes> files[kFiles];
  uint16_t read_only = 0;
  uint16_t directories = 0;
};

Installation Decode(std::span<const uint8_t> data) {
  Installation installation;
  installation.files[0] = Bytes(kPaths, kPaths + sizeof(kPaths) - 1);
  while (data.size() >= 3) {
    const size_t id = data[0] % 11;
    const size_t length =
        std::min<size_t>(data[1] | (data[2] << 8), data.size() - 3);
    const std::span<const uint8_t> bytes = data.subspan(3, length);
    data = data.subspan(3 + length);
    const uint16_t mask =
        bytes.size() >= 2 ? static_cast<uint16_t>(bytes[0] | (bytes[1] << 8))
                          : 0;
    if (id == 9) {
      installation.read_only = mask;
    } else if (id == 10) {
      installation.directories = mask;
    } else if (id == 0) {
      for (uint8_t byte : bytes) {
        if (byte >= 'a' && byte <= 'z')
          byte = static_cast<uint8_t>(byte - 'a' + 'A');
        installation.files[0]->push_back(byte == '/' ? '\\' : byte);
      }
    } else {
      installation.files[id] = Bytes(bytes.begin(), bytes.end());
    }
  }
  return installation;
}

void Build(const Installation& installation, test::MemoryFileSystem& fs) {
  for (const char* directory : {"IM", "MA", "CF"}) fs.MakeDirectory(directory);
  for (size_t i = 0; i < kFiles; ++i) {
    if (i != 0 && (installation.directories >> i) & 1) {
      fs.MakeDirectory(kNames[i]);
    } else if (installation.files[i]) {
      fs.Write(kNames[i], *installation.files[i]);
      if ((installation.read_only >> i) & 1) fs.MakeReadOnly(kNames[i]);
    }
  }
}

// A name as a run would find it: what it is, and its bytes when it opens.
struct View {
  EntryKind kind = EntryKind::kMissing;
  DosError opened;
  Bytes bytes;
  friend bool operator==(const View&, const View&) = default;
};

View Look(FileSystem& fs, const std::string& name) {
  View view;
  Require(!fs.Probe(name, view.kind), "a name can be probed");
  FileHandle file;
  view.opened = fs.OpenForReading(name, file);
  if (view.opened) return view;
  uint32_t size = 0;
  Require(!fs.Size(file, size), "an open file has a size");
  view.bytes.resize(size);
  Require(!fs.Read(file, view.bytes), "an open file reads whole");
  Require(!fs.Close(file), "an open file closes");
  return view;
}

// Every name below `directory` ("" for the top), directories too.
void AddNames(test::MemoryFileSystem& fs, const std::string& directory,
              std::set<std::string>& names) {
  for (const std::string& entry : fs.List(directory)) {
    const std::string name =
        directory.empty() ? entry : directory + "\\" + entry;
    names.insert(name);
    EntryKind kind;
    if (!fs.Probe(name, kind) && kind == EntryKind::kNotAFile)
      AddNames(fs, name, names);
  }
}

std::string ScreenText(Console& console) {
  const std::string& message = console.run_time_message();
  return PlainRendering::Render(console.screen(), !message.empty(), message);
}

}  // namespace
}  // namespace balvore::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace balvore;
  using namespace balvore::fuzz;
  const Installation installation = Decode({data, size});
  // `pristine` stays as the installation was.
  test::MemoryFileSystem real, base, pristine;
  Build(installation, real);
  Build(installation, base);
  Build(installation, pristine);

  const std::vector<std::string> arguments = {"BALVORE.CFG"};
  Console real_console, preview_console;
  const int real_exit = Run(arguments, real_console, real);
  OverlayFileSystem overlay(base);
  const int preview_exit = Run(arguments, preview_console, overlay);
  Require(preview_exit == real_exit, "the preview ends as the run does");
  Require(ScreenText(preview_console) == ScreenText(real_console),
          "the preview shows the run's screen");

  // The files of the installation, every name the real run left, and any
  // other the preview names (a path the settings lines changed). The memory
  // file system takes "\X" for "X" (its top is the root), a host does not:
  // a name is looked at as the run spelt it.
  const std::vector<OverlayFileSystem::Change> changes = overlay.Changes();
  std::set<std::string> listed(std::begin(kNames), std::end(kNames));
  AddNames(real, "", listed);
  std::map<std::string, std::string> spelt;  // without leading "\" -> as spelt
  for (const std::string& name : listed) spelt[name] = name;
  for (const auto& change : changes) {
    const size_t start = change.name.find_first_not_of('\\');
    spelt[start == std::string::npos ? "" : change.name.substr(start)] =
        change.name;
  }
  for (const auto& entry : spelt) {
    const std::string& name = entry.second;
    const View old_view = Look(pristine, name);
    const View after = Look(real, name);
    Require(Look(overlay, name) == after,
            "the preview sees a file as the run left it");
    Require(Look(base, name) == old_view,
            "the preview changes nothing of its base");
    const bool was = old_view.kind != EntryKind::kMissing;
    const bool is = after.kind != EntryKind::kMissing;
    const auto change =
        std::find_if(changes.begin(), changes.end(),
                     [&name](const auto& c) { return c.name == name; });
    if (change == changes.end()) {
      Require(after == old_view,
              "a file the preview names no change of is unchanged");
    } else if (change->action == Action::kCreate) {
      Require(!was && is, "a created file is new");
    } else if (change->action == Action::kDelete) {
      Require(was && !is, "a deleted file is gone");
    } else {
      Require(was && is, "a replaced file was there and is there");
    }
  }
  return 0;
}
