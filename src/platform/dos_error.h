// DOS error numbers: the numbering the program speaks for every failed file
// operation. The same number becomes the exit code of a run-time error.
#pragma once

namespace balvore::dos {

inline constexpr int kOk = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kReadPastEnd = 100;   // a read that meets the end of file
inline constexpr int kDiskFull = 101;      // a write that cannot store every byte
inline constexpr int kWriteProtected = 150;
inline constexpr int kGeneralFailure = 162;
inline constexpr int kOutOfMemory = 203;

// Longest full file name the program hands to the file system.
inline constexpr unsigned kMaxNameLength = 79;

}  // namespace balvore::dos
