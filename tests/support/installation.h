// Installation: the files of an IMAIL and CONCORD installation by relative
// path, for the tests that run the converter on one.
//
// The files are held in memory, so a test can state what a run should leave
// as "what was written, with these changes". The installation's own scratch
// directory is made, with every file, the first time it is asked for; later
// changes go to it as well. WriteTo puts the same files into another
// directory, for a test that runs the converter many times on fresh copies.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "support/file_tree.h"
#include "support/scratch_dir.h"

namespace balvore::test {

class Installation {
 public:
  void Write(std::string_view relative, const Bytes& bytes);
  void Write(std::string_view relative, std::string_view text);
  void Remove(std::string_view relative);

  const FileTree& written() const { return written_; }
  // The bytes written under `relative`; throws when nothing was.
  const Bytes& File(std::string_view relative) const;

  const ScratchDir& dir() const;
  const std::filesystem::path& path() const { return dir().path(); }
  // Writes every file into `target`, making its directories.
  void WriteTo(const ScratchDir& target) const;

 private:
  FileTree written_;
  mutable std::unique_ptr<ScratchDir> dir_;  // made by dir()
};

}  // namespace balvore::test
