#include "inspect/input_file.h"

#include <algorithm>

#include <fmt/core.h>

#include "inspect/inspect_error.h"
#include "platform/dos_error.h"

namespace balvore::inspect {
namespace {

[[noreturn]] void Refuse(const std::string& path, std::string_view why) {
  throw InspectError(kExitBadFile,
                     fmt::format("{} cannot be read: {}", path, why));
}

}  // namespace

InputFile::InputFile(std::string path) : path_(std::move(path)) {
  if (const DosError error = file_.Open(path_)) {
    Refuse(path_, file_.not_a_file() ? "it is not a regular file"
                                     : DosErrorText(error));
  }
}

void InputFile::Read(uint64_t offset, std::span<uint8_t> bytes) {
  if (const DosError error = file_.ReadAt(offset, bytes)) {
    Refuse(path_, DosErrorText(error));
  }
}

std::vector<uint8_t> InputFile::Head(size_t most) {
  std::vector<uint8_t> bytes(
      static_cast<size_t>(std::min<uint64_t>(size(), most)));
  Read(0, bytes);
  return bytes;
}

InputFileBuffer::int_type InputFileBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (next_ >= file_.size()) return traits_type::eof();
  const size_t length = static_cast<size_t>(
      std::min<uint64_t>(piece_size_, file_.size() - next_));
  piece_.resize(length);
  file_.Read(next_,
             std::span(reinterpret_cast<uint8_t*>(piece_.data()), length));
  next_ += length;
  setg(piece_.data(), piece_.data(), piece_.data() + length);
  return traits_type::to_int_type(*gptr());
}

}  // namespace balvore::inspect
