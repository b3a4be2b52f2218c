#include "process_state.h"

#include <sys/syscall.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace balvore::test {
namespace {

// The contents of a /proc file, or nothing when it cannot be read.
std::optional<std::string> ReadProcFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

// The fields of /proc/PID/stat after the command name, which is in
// parentheses and may hold blanks: field 3 (the state) comes first.
std::optional<std::string> StatAfterName(pid_t pid) {
  const auto stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return std::nullopt;
  const size_t close = stat->rfind(')');
  if (close == std::string::npos || close + 2 > stat->size()) {
    return std::nullopt;
  }
  return stat->substr(close + 2);
}

}  // namespace

bool WaitsInOutputWrite(pid_t pid) {
  // /proc/PID/syscall: the number of the system call the process is blocked
  // in and its arguments in hexadecimal, or "running".
  const std::string prefix = std::to_string(SYS_write) + " 0x1 ";
  if (const auto call =
          ReadProcFile("/proc/" + std::to_string(pid) + "/syscall")) {
    return call->starts_with(prefix);
  }
  // Reading it needs the right to trace the process, which a hardened
  // kernel grants only for descendants; then a process asleep is taken as
  // waiting in the write, which holds where the program has no other wait.
  const auto rest = StatAfterName(pid);
  return rest && rest->starts_with("S ");
}

std::optional<pid_t> ChildOf(pid_t pid) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/proc", error), end;
       !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) {
      continue;
    }
    const pid_t candidate = static_cast<pid_t>(std::stol(name));
    const auto rest = StatAfterName(candidate);
    if (!rest) continue;  // ended meanwhile
    std::istringstream fields(*rest);
    std::string state;
    pid_t parent = 0;
    if (fields >> state >> parent && parent == pid) return candidate;
  }
  return std::nullopt;
}

}  // namespace balvore::test
