/*
 * Saves the JSON output of a command-line run to a file when an environment variable names a
 * directory. JsonCommandOf picks the command that starts the file's name, and an empty answer
 * means there is nothing to keep.
 */
#include "support/json_documents.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace balvore::test {

std::string JsonCommandOf(const std::vector<std::string>& arguments) {
  if (std::find(arguments.begin(), arguments.end(), "--json") ==
      arguments.end()) {
    return "";
  }
  for (const std::string& argument : arguments) {
    for (const char* command : {"check", "preview", "list", "compare"}) {
      // The earliest matching argument wins, whatever the order of the command list.
      if (argument == command) return command;
    }
  }
  return "";
}

void KeepJsonDocument(const std::vector<std::string>& arguments,
                      const std::string& out) {
  const char* directory = std::getenv(kKeepJsonVariable);
  if (directory == nullptr || *directory == '\0' || out.empty()) return;
  const std::string command = JsonCommandOf(arguments);
  if (command.empty()) return;
  // Test programs run side by side: a random stem of this process and a
  // count within it name each document once.
  static const unsigned long long stem =
      std::random_device{}() * 65536ULL + std::random_device{}();
  // Atomic, so that threads of one process cannot draw the same number.
  static std::atomic<unsigned> count{0};
  const std::filesystem::path dir(directory);
  const std::filesystem::path file =
      dir / (command + "-" + std::to_string(stem) + "-" +
             std::to_string(++count) + ".json");
  std::error_code error;
  // The error is not looked at here: without the directory the stream fails to open, and the check
  // below catches that.
  std::filesystem::create_directories(dir, error);
  std::ofstream stream(file, std::ios::binary);
  stream.write(out.data(), static_cast<std::streamsize>(out.size()));
  // Closing writes out what is still buffered, so the check must come after it to notice a full
  // disk.
  stream.close();
  if (!stream) {
    std::fprintf(stderr, "cannot keep a JSON document as %s\n",
                 file.string().c_str());
    std::abort();
  }
}

}  // namespace balvore::test
