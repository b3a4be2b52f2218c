/*
 * Turns DOS error numbers into message text by a linear search of one constant table. DosErrorText
 * builds on DosErrorReason and adds the number, so a number without an entry can still be told
 * from the message.
 */
#include "platform/dos_error.h"

#include <array>

namespace balvore {
namespace {

struct Reason {
  uint8_t number;
  std::string_view text;
};

// Every number the host tables (posix_errors.h, windows_errors.h) and the
// file systems give.
constexpr auto kReasons = std::to_array<Reason>({
    {2, "no such file"},
    {3, "no such directory, or a name over 79 characters"},
    {4, "too many open files"},
    {5, "access denied"},
    {6, "no such open file"},
    {32, "in use by another program"},
    {33, "locked by another program"},
    {50, "not supported by the file system"},
    {100, "the file ends too soon"},
    {101, "the disk is full"},
    {150, "the disk or file system is write-protected"},
    {162, "a device or input/output error"},
    {203, "out of memory"},
});

}  // namespace

// The view returned points to a string literal, so it stays valid for the whole run.
std::string_view DosErrorReason(DosError error) {
  for (const Reason& reason : kReasons) {
    if (reason.number == error.number()) return reason.text;
  }
  // Number 0, success, has no entry and gets this text too.
  return "unknown error";
}

std::string DosErrorText(DosError error) {
  return std::string(DosErrorReason(error)) + " (DOS error " +
         std::to_string(error.number()) + ")";
}

}  // namespace balvore
