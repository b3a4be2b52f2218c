// InspectError: how a command of balvore-inspect gives up. It carries the
// exit code (2 wrong usage, 3 a file that cannot be read or is not of the
// kind given) and the one line written to standard error.
#pragma once

#include <stdexcept>
#include <string>

namespace balvore::inspect {

inline constexpr int kExitClean = 0;
inline constexpr int kExitFindings = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitBadFile = 3;

class InspectError : public std::runtime_error {
 public:
  InspectError(int exit_code, const std::string& message)
      : std::runtime_error(message), exit_code_(exit_code) {}
  int exit_code() const { return exit_code_; }

 private:
  int exit_code_;
};

}  // namespace balvore::inspect
