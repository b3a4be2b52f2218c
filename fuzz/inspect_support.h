// What the inspector's fuzz targets share: files in a scratch directory of
// the process (list and compare read files named on the command line), a
// command run in-process, and the checks that its output is fit for a
// terminal.
#pragma once

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuzz/invariant.h"
#include "inspect/inspect.h"
#include "inspect/inspect_error.h"
#include "inspect/text_output.h"

namespace balvore::fuzz {

// A directory of this process's own, removed when the process ends.
inline const std::filesystem::path& ScratchDirectory() {
  struct Directory {
    Directory() {
      std::random_device random;
      path = std::filesystem::temp_directory_path() /
             ("balvore-fuzz-" + std::to_string(random()) +
              std::to_string(random()));
      std::filesystem::create_directories(path);
    }
    ~Directory() {
      std::error_code ignored;  // a leftover scratch directory harms no one
      std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
  };
  static const Directory directory;
  return directory.path;
}

// Writes `bytes` to `name` in the scratch directory; its path.
inline std::string PutFile(std::string_view name,
                           std::span<const uint8_t> bytes) {
  const std::filesystem::path path = ScratchDirectory() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  Require(static_cast<bool>(out), "the scratch file is written");
  return path.string();
}

struct InspectRun {
  int exit_code;
  std::string out;
  std::string err;
};

// Runs one command as Inspect() runs it after its command line, without
// the cost of parsing one: a refusal is its exit code and one line.
inline InspectRun RunCommand(
    const std::function<int(inspect::Output&)>& command, bool colour) {
  std::ostringstream out, err;
  inspect::Output output{out, err, inspect::Style(colour)};
  int exit_code;
  try {
    exit_code = command(output);
  } catch (const inspect::InspectError& error) {
    err << "balvore-inspect: " << inspect::Printable(error.what()) << '\n';
    exit_code = error.exit_code();
  }
  return {exit_code, out.str(), err.str()};
}

// Valid UTF-8 with no control character but `allowed` (a terminal would act
// on one); with `sgr`, the SGR sequences of colour are allowed too.
inline bool FitForTerminal(std::string_view text, std::string_view allowed,
                           bool sgr) {
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if (byte == 0x1B && sgr && text.substr(i, 2) == "\x1b[") {
      size_t end = i + 2;
      while (
          end < text.size() &&
          (std::isdigit(static_cast<uint8_t>(text[end])) || text[end] == ';')) {
        ++end;
      }
      if (end == text.size() || text[end] != 'm') return false;
      i = end + 1;
      continue;
    }
    if (byte < 0x20 || byte == 0x7F) {
      if (allowed.find(text[i]) == std::string_view::npos) return false;
      ++i;
      continue;
    }
    if (byte < 0x80) {
      ++i;
      continue;
    }
    size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 0;
    if (length == 0 || byte > 0xF4 || i + length > text.size()) return false;
    uint32_t code = byte & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF) || (code >= 0x80 && code < 0xA0)) {
      return false;
    }
    i += length;
  }
  return true;
}

// A failed command: nothing on standard output, one line on standard error.
inline void RequireOneMessage(const InspectRun& run) {
  Require(run.out.empty(), "a failed command prints no result");
  Require(run.err.starts_with("balvore-inspect: ") && run.err.ends_with("\n") &&
              run.err.find('\n') == run.err.size() - 1,
          "a failed command says why in one line");
  Require(FitForTerminal(run.err, "\n", false),
          "the message is fit for a terminal");
}

inline uint16_t Get16At(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

}  // namespace balvore::fuzz
