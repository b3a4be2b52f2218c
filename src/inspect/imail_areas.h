// Reading IMAIL.AR record by record, for the inspector's own look at the
// areas (the EXCLUDEAREA names, the areas a previewed run never reached).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "imail/imail_area.h"
#include "platform/file_system.h"

namespace balvore::inspect {

// Calls `each` with every whole record of the file `name` of `fs` from the
// one at index `first` (from 0) on, in file order, reading a batch of
// records at a time; a partial record at the end is passed over. False when
// the file cannot be opened; a seek or read that fails after it opened
// throws InspectError (exit code 3).
[[nodiscard]] bool ForEachImailArea(
    FileSystem& fs, const std::string& name,
    const std::function<void(const ImailAreaView&)>& each, size_t first = 0);

// The records of one file, read a window of records at a time for one who
// asks for them mostly in order, so that the file never stands in memory
// whole.
class RecordWindow {
 public:
  static constexpr size_t kWindow = 256;  // records

  RecordWindow() = default;
  // Opens `name` of `fs`; a file that cannot be opened holds no record.
  RecordWindow(FileSystem& fs, const std::string& name, size_t record_size);
  ~RecordWindow();
  RecordWindow(const RecordWindow&) = delete;
  RecordWindow& operator=(const RecordWindow&) = delete;

  bool opened() const { return fs_ != nullptr; }
  // Record `index` (from 0), valid until the next call; empty when the
  // file does not hold it whole or cannot be read.
  std::span<const uint8_t> At(size_t index);

 private:
  FileSystem* fs_ = nullptr;
  FileHandle file_;
  size_t record_size_ = 0;
  uint64_t size_ = 0;
  size_t first_ = 0;  // the index of the window's first record
  std::vector<uint8_t> window_;
};

}  // namespace balvore::inspect
