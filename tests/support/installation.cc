/*
 * Keeps the map of files and, once it exists, the scratch directory in step. Write and Remove
 * change the map first and then the directory; dir() fills a new directory from the map, so
 * earlier changes are not lost.
 */
#include "support/installation.h"

#include <string>

namespace balvore::test {

void Installation::Write(std::string_view relative, const Bytes& bytes) {
  // A second write to the same path replaces the first.
  written_[std::string(relative)] = bytes;
  if (dir_) dir_->Write(relative, bytes);
}

void Installation::Write(std::string_view relative, std::string_view text) {
  Write(relative, Bytes(text.begin(), text.end()));
}

void Installation::Remove(std::string_view relative) {
  written_.erase(std::string(relative));
  if (dir_) std::filesystem::remove(*dir_ / relative);
}

const Bytes& Installation::File(std::string_view relative) const {
  return written_.at(std::string(relative));
}

const ScratchDir& Installation::dir() const {
  if (!dir_) {
    dir_ = std::make_unique<ScratchDir>();
    WriteTo(*dir_);
  }
  return *dir_;
}

void Installation::WriteTo(const ScratchDir& target) const {
  for (const auto& [relative, bytes] : written_) target.Write(relative, bytes);
}

}  // namespace balvore::test
