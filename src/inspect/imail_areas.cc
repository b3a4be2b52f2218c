/*
 * Walks files of fixed-size records through a FileSystem in two ways. ForEachImailArea pushes
 * whole IMAIL area records to a callback, batch by batch, while RecordWindow answers for one
 * record by index from a window it keeps in memory. Both leave out a partial record at the end.
 * Once the file is open, a failure makes the walk throw InspectError, whereas the window gives an
 * empty span.
 */
#include "inspect/imail_areas.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include <fmt/core.h>

#include "inspect/inspect_error.h"
#include "platform/dos_error.h"

namespace balvore::inspect {
namespace {

constexpr size_t kSize = ImailAreaView::kSize;

// Passes every whole record from the file's position on to `each`.
DosError ReadAreas(FileSystem& fs, FileHandle file,
                   const std::function<void(const ImailAreaView&)>& each) {
  constexpr size_t kBatch = 256;
  std::vector<uint8_t> buffer(kSize * kBatch);
  size_t moved = 0;
  DosError error;
  while (!(error = fs.ReadSome(file, buffer, moved)) && moved >= kSize) {
    for (size_t offset = 0; offset + kSize <= moved; offset += kSize) {
      each(ImailAreaView(
          std::span<const uint8_t, kSize>(buffer.data() + offset, kSize)));
    }
    // A batch that is not full ends the walk without another read: 300 records come as 256 and
    // then 44.
    if (moved < buffer.size()) break;  // the end of the file
  }
  return error;
}

}  // namespace

bool ForEachImailArea(FileSystem& fs, const std::string& name,
                      const std::function<void(const ImailAreaView&)>& each,
                      size_t first) {
  FileHandle file;
  if (fs.OpenForReading(name, file)) return false;
  DosError error = first == 0
                       ? dos::kOk
                       : fs.Seek(file, static_cast<uint32_t>(first * kSize));
  if (!error) error = ReadAreas(fs, file, each);
  // Only read from: a failed close loses nothing.
  IgnoreDosError(fs.Close(file));
  // The areas seen so far are not all of them; none is passed off as all.
  if (error) {
    throw InspectError(kExitBadFile, fmt::format("{} cannot be read: {}", name,
                                                 DosErrorText(error)));
  }
  return true;
}

RecordWindow::RecordWindow(FileSystem& fs, const std::string& name,
                           size_t record_size)
    : record_size_(record_size) {
  // At divides by the record size, so zero leaves the window unopened, just as a failed open does.
  if (record_size == 0 || fs.OpenForReading(name, file_)) return;
  uint32_t size = 0;
  if (fs.Size(file_, size)) {
    IgnoreDosError(fs.Close(file_));  // only read from: nothing to lose
    return;
  }
  // Set last, so a non-null fs_ means that the size is known and the destructor has a handle to
  // close.
  fs_ = &fs;
  size_ = size;
}

RecordWindow::~RecordWindow() {
  if (fs_ != nullptr) IgnoreDosError(fs_->Close(file_));  // only read from
}

std::span<const uint8_t> RecordWindow::At(size_t index) {
  // With 10-byte records in a file of 25 bytes, index 1 needs 20 bytes and passes; index 2 needs
  // 30 and gives an empty span.
  if (fs_ == nullptr ||
      (static_cast<uint64_t>(index) + 1) * record_size_ > size_) {
    return {};
  }
  // A miss starts the new window at the index asked for, so a step back before first_ reads again.
  if (index < first_ || index >= first_ + window_.size() / record_size_) {
    const uint64_t start = static_cast<uint64_t>(index) * record_size_;
    window_.resize(static_cast<size_t>(
        std::min<uint64_t>(kWindow * record_size_,
                           (size_ - start) / record_size_ * record_size_)));
    first_ = index;
    if (fs_->Seek(file_, static_cast<uint32_t>(start)) ||
        fs_->Read(file_, window_)) {
      // Emptied, the window matches no index, so the next call reads again instead of serving
      // bytes of a failed read.
      window_.clear();
      return {};
    }
  }
  return std::span<const uint8_t>(window_).subspan(
      (index - first_) * record_size_, record_size_);
}

}  // namespace balvore::inspect
