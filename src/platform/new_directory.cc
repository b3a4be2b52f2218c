/*
 * Sorts what stands at a host path into one of the states of NewDirectory, and makes a single
 * directory level. The two calls share nothing, so an entry that appears between them shows up as
 * a failure of the second.
 */
#include "platform/new_directory.h"

#include <filesystem>
#include <system_error>

namespace balvore {

namespace fs = std::filesystem;

NewDirectory LookAtNewDirectory(const std::string& path) {
  using State = NewDirectory::State;
  std::error_code error;
  const fs::path place(path);
  // status follows links, so a link to nowhere looks missing here. A missing path may set `error`
  // too, so that case comes before the error check.
  const fs::file_status status = fs::status(place, error);
  if (status.type() == fs::file_type::not_found) {
    // A dangling symbolic link is an entry all the same.
    if (fs::symlink_status(place, error).type() != fs::file_type::not_found) {
      return {State::kNotADirectory, {}};
    }
    fs::path parent = place.parent_path();
    // A bare name such as "OUT" has no parent part; it would stand in the current directory.
    if (parent.empty()) parent = ".";
    return {
        fs::is_directory(parent, error) ? State::kMissing : State::kNoParent,
        {}};
  }
  if (error) return {State::kUnreadable, error.message()};
  if (status.type() != fs::file_type::directory)
    return {State::kNotADirectory, {}};
  const fs::directory_iterator entries(place, error);
  if (error) return {State::kUnreadable, error.message()};
  return {
      entries == fs::directory_iterator() ? State::kEmpty : State::kNotEmpty,
      {}};
}

std::string MakeNewDirectory(const std::string& path) {
  std::error_code error;
  if (fs::create_directory(fs::path(path), error)) return {};
  // create_directory returns false without an error when a directory is there already.
  return error ? error.message() : "it exists already";
}

}  // namespace balvore
