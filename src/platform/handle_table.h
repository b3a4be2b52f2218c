// HandleTable: a host file system's open files by DOS handle number. DOS
// hands out the numbers after its five standard devices, and a closed
// handle's number is given out again first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace balvore {

// `HostFile` is the host's own reference to an open file (a descriptor, a
// handle); `kClosed` is the value that stands for none.
template <typename HostFile, HostFile kClosed>
class HandleTable {
 public:
  // Takes `file` in and returns its handle number.
  [[nodiscard]] uint64_t Issue(HostFile file) {
    size_t index = 0;
    while (index < files_.size() && files_[index] != kClosed) ++index;
    if (index == files_.size()) {
      files_.push_back(file);
    } else {
      files_[index] = file;
    }
    return kFirst + index;
  }

  // The file of handle `number`, or kClosed when it is not open.
  HostFile At(uint64_t number) const {
    return Issued(number) ? files_[number - kFirst] : kClosed;
  }

  // Frees handle `number` and returns its file (kClosed when not open).
  HostFile Release(uint64_t number) {
    if (!Issued(number)) return kClosed;
    const HostFile file = files_[number - kFirst];
    files_[number - kFirst] = kClosed;
    return file;
  }

  // The files still open, for closing them at the end.
  template <typename Function>
  void ForEachOpen(Function function) const {
    for (const HostFile file : files_) {
      if (file != kClosed) function(file);
    }
  }

 private:
  static constexpr uint64_t kFirst = 5;

  bool Issued(uint64_t number) const {
    return number >= kFirst && number - kFirst < files_.size();
  }

  std::vector<HostFile> files_;
};

}  // namespace balvore
