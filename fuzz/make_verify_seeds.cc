// Writes the seeds of the verify target into DIRECTORY/inspect_verify: real
// plans, each made by balvore-inspect's preview of an installation in a
// scratch directory, and the files of that installation after the real run
// (or before it, or with a record changed), in the target's chunks.
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "driver/run.h"
#include "inspect/inspect_error.h"
#include "inspect/json_output.h"
#include "inspect/preview_command.h"
#include "inspect/text_output.h"
#include "platform/host_file_system.h"
#include "sample/config_dat_writer.h"
#include "sample/imail_ar_writer.h"
#include "sample/imail_cf_writer.h"
#include "sample/mareas_writer.h"
#include "support/scratch_dir.h"

namespace balvore::fuzz {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// The target's files by chunk id (1 to 9), as DOS names.
constexpr const char* kFiles[] = {
    "BALVORE.CFG",    "IM\\IMAIL.CF",   "IM\\IMAIL.AR",
    "MA\\MAREAS.DAT", "MA\\MAREAS.BAK", "MA\\MAREAS.ORG",
    "CF\\CONFIG.DAT", "CF\\CONFIG.BAK", "CF\\CONFIG.ORG"};

fs::path HostPath(const fs::path& dir, std::string name) {
  for (char& c : name) c = c == '\\' ? '/' : c;
  return dir / name;
}

void Chunk(Bytes& seed, uint8_t id, const Bytes& bytes) {
  seed.push_back(id);
  seed.push_back(static_cast<uint8_t>(bytes.size()));
  seed.push_back(static_cast<uint8_t>(bytes.size() >> 8));
  seed.insert(seed.end(), bytes.begin(), bytes.end());
}

// The plan alone, as a document: the rest of a preview is passed over by
// verify and would only make the seed long.
Bytes PlanOfPreview(const fs::path& dir) {
  std::ostringstream out, err;
  inspect::Output output{out, err, inspect::Style(false)};
  inspect::PreviewOptions options;
  options.json = true;
  fs::current_path(dir);
  if (inspect::PreviewCommand(options, output) == inspect::kExitBadFile) {
    std::fprintf(stderr, "the preview failed: %s", err.str().c_str());
  }
  const inspect::Json plan = {
      {"schema", inspect::kJsonSchema},
      {"plan", inspect::Json::parse(out.str())["plan"]}};
  const std::string text = plan.dump();
  return Bytes(text.begin(), text.end());
}

void Write(const fs::path& dir, std::string_view lines) {
  sample::ImailCf cf;
  cf.addresses = {{1, {2, 280, 5555, 0}}, {2, {2, 280, 5555, 1}}};
  cf.names = {{1, "Home", {1, 2}}};
  sample::ConfigDat config;
  config.leading_count = 1;
  config.akas = {{"Old", {1, 2, 3, 0}}};
  const std::string settings =
      "IMAILPATH IM\r\nMAREAPATH MA\r\nCONFIGPATH CF\r\n" + std::string(lines);
  test::WriteFileBytes(dir / "BALVORE.CFG",
                       Bytes(settings.begin(), settings.end()));
  fs::create_directories(dir / "IM");
  fs::create_directories(dir / "MA");
  fs::create_directories(dir / "CF");
  test::WriteFileBytes(dir / "IM" / "IMAIL.CF", sample::ImailCfFile(cf));
  test::WriteFileBytes(
      dir / "IM" / "IMAIL.AR",
      sample::ImailArFile(
          {{.name = "LOCAL.CHAT", .attributes = 0x91},
           {.name = "FIDO.ECHO", .group = 2, .attributes = 0x81},
           {.name = "NET.MAIL", .attributes = 0xA1}}));
  test::WriteFileBytes(dir / "CF" / "CONFIG.DAT",
                       sample::ConfigDatFile(config));
  const AreaLayout layout = lines.find("CREATEGAMMA2") != std::string_view::npos
                                ? AreaLayout::kGamma2
                                : AreaLayout::kStandard;
  test::WriteFileBytes(dir / "MA" / "MAREAS.DAT",
                       sample::MareasFile(2, layout, 7));
}

// `edit`: 0 the files after the run, 1 before it, 2 after it with a byte of
// MAREAS.DAT's last record changed.
Bytes Seed(std::string_view lines, int edit) {
  test::ScratchDir dir;
  Write(dir.path(), lines);
  Bytes seed;
  Chunk(seed, 0, PlanOfPreview(dir.path()));
  if (edit != 1) {
    Console console;
    HostFileSystem host(dir.path().string());
    const std::vector<std::string> arguments = {"BALVORE.CFG"};
    if (Run(arguments, console, host) != 0)
      std::fprintf(stderr, "the run failed\n");
  }
  for (uint8_t id = 1; id <= std::size(kFiles); ++id) {
    const fs::path path = HostPath(dir.path(), kFiles[id - 1]);
    if (!fs::exists(path)) continue;
    Bytes bytes = test::ReadFileBytes(path);
    if (edit == 2 && id == 4 && !bytes.empty())
      bytes[bytes.size() - 100] ^= 0x5A;
    Chunk(seed, id, bytes);
  }
  fs::current_path(fs::temp_directory_path());  // out of the scratch directory
  return seed;
}

}  // namespace
}  // namespace balvore::fuzz

int main(int argc, char** argv) {
  using balvore::fuzz::Seed;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SEED-DIRECTORY\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir =
      std::filesystem::absolute(argv[1]) / "inspect_verify";
  std::filesystem::create_directories(dir);
  const struct {
    const char* name;
    const char* lines;
    int edit;
  } seeds[] = {
      {"plain", "", 0},
      {"import-keep", "IMPORTAKA\r\nKEEPAREA 1\r\n", 0},
      {"no-backups", "IMPORTAKA\r\nNOBACKUPS\r\n", 0},
      {"gamma2", "CREATEGAMMA2\r\nKEEPAREA 1\r\nNOECHO\r\n", 0},
      {"before-the-run", "IMPORTAKA\r\n", 1},
      {"edited", "KEEPAREA 2\r\n", 2},
      {"failing-run", "KEEPAREA 1\r\nIMAILPATH NONE\r\n", 1},
  };
  for (const auto& seed : seeds) {
    balvore::test::WriteFileBytes(dir / seed.name, Seed(seed.lines, seed.edit));
  }
  return 0;
}
