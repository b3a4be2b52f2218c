// DosError: the DOS error number of a file operation, 0 for success. The
// program speaks these numbers for every failed file operation, and the same
// number becomes the exit code of a run-time error.
//
// The type is [[nodiscard]]: a result that is dropped without a look is a
// compile-time warning. A result dropped on purpose goes through
// IgnoreDosError, with a comment that says why.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace balvore {

class [[nodiscard]] DosError {
 public:
  constexpr DosError() = default;
  constexpr explicit DosError(uint8_t number) : number_(number) {}

  constexpr uint8_t number() const { return number_; }
  // True for a failure, so `if (const DosError error = ...) return error;`.
  constexpr explicit operator bool() const { return number_ != 0; }

  friend constexpr bool operator==(DosError, DosError) = default;
  friend std::ostream& operator<<(std::ostream& out, DosError error) {
    return out << "DOS error " << static_cast<int>(error.number_);
  }

 private:
  uint8_t number_ = 0;
};

// Drops a result on purpose. Every call says, beside it, why the outcome
// does not matter there.
constexpr void IgnoreDosError(DosError) {}

namespace dos {

inline constexpr DosError kOk{0};
inline constexpr DosError kFileNotFound{2};
inline constexpr DosError kPathNotFound{3};
inline constexpr DosError kTooManyOpenFiles{4};
inline constexpr DosError kAccessDenied{5};
inline constexpr DosError kInvalidHandle{6};  // an unknown or closed handle
// A lock held by another process.
inline constexpr DosError kSharingViolation{32};
// An operation the file system does not offer (a hard link on a file system
// without them).
inline constexpr DosError kNotSupported{50};
// A read that meets the end of the file.
inline constexpr DosError kReadPastEnd{100};
// A write that cannot store every byte.
inline constexpr DosError kDiskFull{101};
inline constexpr DosError kWriteProtected{150};
inline constexpr DosError kGeneralFailure{162};
inline constexpr DosError kOutOfMemory{203};

// Longest full file name the program hands to the file system.
inline constexpr unsigned kMaxNameLength = 79;

}  // namespace dos

// What a DOS error number means on this host, in a few words for a message
// ("no such file" for 2): one entry for each number the host layer gives,
// and "unknown error" for any other.
std::string_view DosErrorReason(DosError error);

// The reason and the number, as messages show them: "no such file (DOS
// error 2)".
std::string DosErrorText(DosError error);
}  // namespace balvore
