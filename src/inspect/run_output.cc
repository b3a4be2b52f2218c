/*
 * Lists the data files a run leaves and reads such a file in pieces through the file system it is
 * given, turning DOS errors into InspectError. Two helpers convert between bytes and hexadecimal
 * text.
 */
#include "inspect/run_output.h"

#include <fmt/core.h>

#include "inspect/inspect_error.h"
#include "inspect/text_output.h"

namespace balvore::inspect {

std::vector<RunOutput> RunOutputs(const ConverterSettings& settings) {
  const RunFiles names = RunFilesOf(settings);
  std::vector<RunOutput> outputs;
  if (settings.import_aka)
    outputs.push_back({names.config, "CONFIG.DAT", true});
  outputs.push_back({names.mareas, "MAREAS.DAT", false});
  return outputs;
}

void ReadPieces(FileSystem& fs, const std::string& name, size_t piece,
                const std::function<void(std::span<const uint8_t>)>& take) {
  const auto fail = [&name](DosError error) {
    throw InspectError(
        kExitBadFile,
        fmt::format("cannot read {}: {}", Utf8(name), DosErrorText(error)));
  };
  FileHandle file;
  if (const DosError error = fs.OpenForReading(name, file)) fail(error);
  std::vector<uint8_t> buffer(piece);
  DosError error;
  // Starting at a full piece forces the first read, and a short piece ends the loop. With pieces
  // of 100 bytes, a file of 250 arrives as 100, 100 and 50; one of 200 needs a third read, whose 0
  // bytes are not passed on.
  for (size_t moved = piece; moved == piece && !error;) {
    error = fs.ReadSome(file, buffer, moved);
    if (!error && moved > 0) take(std::span(buffer).first(moved));
  }
  // Closed before a read error is reported, because fail throws; the read error wins over one from
  // closing.
  const DosError closed = fs.Close(file);
  if (error || closed) fail(error ? error : closed);
}

std::string ToHex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * bytes.size());
  for (const uint8_t byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xf];
  }
  return hex;
}

bool FromHex(std::string_view hex, std::vector<uint8_t>& bytes) {
  const auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.size() % 2 != 0) return false;
  // An odd length leaves the caller's bytes untouched, while a bad digit leaves those decoded
  // before it.
  bytes.clear();
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  return true;
}

}  // namespace balvore::inspect
