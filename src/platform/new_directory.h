// The directory a command writes new files into, such as the files of a
// staged run: one that is made for them, or one that stands empty, so that
// nothing of the sysop's is replaced or mixed in.
#pragma once

#include <cstdint>
#include <string>

namespace balvore {

struct NewDirectory {
  enum class State : uint8_t {
    kMissing,        // nothing stands there, and the directory above is there
    kEmpty,          // an empty directory (a symbolic link to one counts)
    kNotEmpty,       // a directory that holds entries
    kNotADirectory,  // a file, a FIFO, a link to no directory, ...
    kNoParent,       // the directory that would hold it is missing
    kUnreadable,     // it cannot be looked at; `error` says why
  };
  State state = State::kMissing;
  std::string error;  // the host's words, for kUnreadable
};

// What stands at the host path `path`, looked at without changing a thing.
NewDirectory LookAtNewDirectory(const std::string& path);

// Makes the directory `path`, not the directories above it; an entry that
// stands there already fails. Empty on success, else the host's words.
std::string MakeNewDirectory(const std::string& path);

}  // namespace balvore
