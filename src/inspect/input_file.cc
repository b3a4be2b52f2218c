/*
 * Reads a host file by offset and offers the same bytes as a seekable stream buffer. InputFile
 * turns a failed open or read into an InspectError that names the path. InputFileBuffer fetches
 * pieces through InputFile::Read and keeps next_ at the offset just behind the piece in memory;
 * underflow, large reads and seeks all depend on that.
 */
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

// The smaller size is chosen in 64 bits before the cast, so a huge file cannot wrap the length; an
// empty file gives an empty vector.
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
  // Read may throw, so next_ moves on only after the piece has arrived.
  file_.Read(next_,
             std::span(reinterpret_cast<uint8_t*>(piece_.data()), length));
  next_ += length;
  setg(piece_.data(), piece_.data(), piece_.data() + length);
  // to_int_type keeps a byte of 0xFF distinct from the end-of-file value.
  return traits_type::to_int_type(*gptr());
}

std::streamsize InputFileBuffer::xsgetn(char_type* bytes,
                                        std::streamsize count) {
  if (count <= 0) return 0;
  // What is left of the piece first, then the rest from the file.
  const auto wanted = static_cast<uint64_t>(count);
  const auto left = static_cast<uint64_t>(egptr() - gptr());
  const uint64_t from_piece = std::min(left, wanted);
  std::copy_n(gptr(), from_piece, bytes);
  gbump(static_cast<int>(from_piece));
  // The inner min keeps the subtraction from wrapping below zero. With pieces of 4 in a 20-byte
  // file and one byte taken, a request for 10 gets 3 from the piece and 7 from offset 4, leaving
  // next_ at 11.
  const uint64_t from_file = std::min(
      wanted - from_piece, file_.size() - std::min(next_, file_.size()));
  if (from_file > 0) {
    file_.Read(next_, std::span(reinterpret_cast<uint8_t*>(bytes + from_piece),
                                static_cast<size_t>(from_file)));
    next_ += from_file;
  }
  return static_cast<std::streamsize>(from_piece + from_file);
}

InputFileBuffer::pos_type InputFileBuffer::seekoff(
    off_type offset, std::ios_base::seekdir from,
    std::ios_base::openmode which) {
  // Where the reader stands: behind the piece, less what it has not taken.
  const auto here =
      static_cast<off_type>(next_ - static_cast<uint64_t>(egptr() - gptr()));
  const off_type base = from == std::ios_base::beg ? 0
                        : from == std::ios_base::cur
                            ? here
                            : static_cast<off_type>(file_.size());
  // Asking for the position comes this way too, so it drops the piece and the next read fetches
  // from the file again.
  return seekpos(pos_type(base + offset), which);
}

InputFileBuffer::pos_type InputFileBuffer::seekpos(
    pos_type position, std::ios_base::openmode which) {
  const auto at = static_cast<off_type>(position);
  // The end itself is a valid position; one beyond it fails and leaves the reader where it was.
  if (!(which & std::ios_base::in) || at < 0 ||
      static_cast<uint64_t>(at) > file_.size()) {
    return pos_type(off_type(-1));
  }
  next_ = static_cast<uint64_t>(at);
  // With no piece left, the next read has to start from next_.
  setg(nullptr, nullptr, nullptr);
  return position;
}

}  // namespace balvore::inspect
