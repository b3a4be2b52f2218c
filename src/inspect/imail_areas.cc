#include "inspect/imail_areas.h"

#include <cstdint>
#include <span>
#include <vector>

namespace balvore::inspect {

bool ForEachImailArea(FileSystem& fs, const std::string& name,
                      const std::function<void(const ImailAreaView&)>& each) {
  constexpr size_t kSize = ImailAreaView::kSize;
  constexpr size_t kBatch = 256;
  FileHandle file;
  if (fs.OpenForReading(name, file)) return false;
  std::vector<uint8_t> buffer(kSize * kBatch);
  size_t moved = 0;
  while (!fs.ReadSome(file, buffer, moved) && moved >= kSize) {
    for (size_t offset = 0; offset + kSize <= moved; offset += kSize) {
      each(ImailAreaView(std::span<const uint8_t, kSize>(buffer.data() + offset, kSize)));
    }
    if (moved < buffer.size()) break;  // the end of the file
  }
  // Only read from: a failed close loses nothing.
  IgnoreDosError(fs.Close(file));
  return true;
}

}  // namespace balvore::inspect
