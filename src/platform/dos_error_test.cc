#include "platform/dos_error.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include "platform/windows_errors.h"
#else
#include "platform/posix_errors.h"
#endif

namespace balvore {
namespace {

TEST(DosErrorTest, TextNamesTheReasonBesideTheNumber) {
  EXPECT_EQ(DosErrorText(dos::kFileNotFound), "no such file (DOS error 2)");
  EXPECT_EQ(DosErrorText(dos::kReadPastEnd),
            "the file ends too soon (DOS error 100)");
  EXPECT_EQ(DosErrorText(DosError(77)), "unknown error (DOS error 77)");
}

// Every number the host's table gives has a reason of its own.
TEST(DosErrorTest, EveryNumberOfTheHostTableHasAReason) {
#if defined(_WIN32)
  for (unsigned long code = 0; code < 2000; ++code) {
    const DosError error = DosErrorFromWindowsError(code);
#else
  for (int code = 0; code < 200; ++code) {
    const DosError error = DosErrorFromErrno(code, code % 2 == 0);
#endif
    if (!error) continue;
    EXPECT_NE(DosErrorReason(error), "unknown error") << code;
  }
  for (const DosError error :
       {dos::kInvalidHandle, dos::kSharingViolation, dos::kNotSupported,
        dos::kReadPastEnd, dos::kDiskFull, dos::kOutOfMemory}) {
    EXPECT_NE(DosErrorReason(error), "unknown error") << error;
  }
}

}  // namespace
}  // namespace balvore
