#include "process_state.h"

#include <sys/syscall.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace balvore::test {
namespace {

// The contents of a /proc file, or nothing when it cannot be read (some
// refuse the open, some the read) or is empty.
std::optional<std::string> ReadProcFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad() || text.str().empty()) return std::nullopt;
  return text.str();
}

// /proc/PID/stat: "PID (NAME) STATE PARENT ...", where NAME may hold
// blanks and parentheses.
struct Stat {
  std::string name;
  std::string rest;  // from the state on
};

std::optional<Stat> ReadStat(pid_t pid) {
  const auto stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return std::nullopt;
  const size_t open = stat->find('(');
  const size_t close = stat->rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open ||
      close + 2 > stat->size()) {
    return std::nullopt;
  }
  return Stat{stat->substr(open + 1, close - open - 1),
              stat->substr(close + 2)};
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
  const auto stat = ReadStat(pid);
  return stat && stat->rest.starts_with("S ");
}

std::optional<pid_t> ChildNamed(pid_t pid, std::string_view name) {
  name = name.substr(0, 15);
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/proc", error), end;
       !error && entry != end; entry.increment(error)) {
    const std::string number = entry->path().filename().string();
    if (number.empty() ||
        !std::isdigit(static_cast<unsigned char>(number[0]))) {
      continue;
    }
    const pid_t candidate = static_cast<pid_t>(std::stol(number));
    const auto stat = ReadStat(candidate);
    if (!stat || stat->name != name) continue;  // gone meanwhile, or another
    std::istringstream fields(stat->rest);
    std::string state;
    pid_t parent = 0;
    if (fields >> state >> parent && parent == pid) return candidate;
  }
  return std::nullopt;
}

}  // namespace balvore::test
