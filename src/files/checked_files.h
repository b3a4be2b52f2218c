// The checked file layer: every file operation of a stage, followed at once
// by the one check.
//
// A failed operation ends the run with a run-time error carrying its DOS
// error number and the location of the call site (each call takes its
// std::source_location). Only the existence test of the argument
// (platform/file_presence.h) and the final rename of MAREAS.TMP
// (CheckedFiles::TryRename, CheckedFiles::TryRenameOver) take failures up
// themselves and so talk to the FileSystem directly or through those two;
// CheckedFiles::TryLink takes up only the answer that the file system has no
// hard links, and CheckedFiles::Exists only the answers that mean "no such
// file".
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <span>
#include <string>
#include <string_view>

#include "common/counted_text.h"
#include "console/console.h"
#include "platform/file_system.h"

namespace balvore {

using Where = std::source_location;

class CheckedFiles;

// An open binary file. Its destructor closes it when the run ends early,
// ignoring the outcome; a stage closes its files itself with Close.
class File {
 public:
  File(File&& other) noexcept;
  File& operator=(File&&) = delete;
  ~File();

  void Read(std::span<uint8_t> buffer, Where where = Where::current());
  // Reads up to buffer.size() bytes; returns the count moved.
  [[nodiscard]] size_t ReadSome(std::span<uint8_t> buffer,
                                Where where = Where::current());
  void Write(std::span<const uint8_t> data, Where where = Where::current());
  void Seek(uint32_t position, Where where = Where::current());
  [[nodiscard]] uint32_t Size(Where where = Where::current());
  [[nodiscard]] bool AtEnd(Where where = Where::current());
  void Flush(Where where = Where::current());
  // Starts the writing of the file's data to stable storage (a hint).
  void StartWriteback(Where where = Where::current());
  void Close(Where where = Where::current());

 private:
  friend class CheckedFiles;
  File(CheckedFiles& files, FileHandle id) : files_(&files), id_(id) {}

  CheckedFiles* files_;
  FileHandle id_;
  bool open_ = true;
};

// BALVORE.CFG, read line by line. A line ends at CR, CR LF or a lone LF;
// byte 26 ends the file; a line keeps at most its first 255 characters and
// the rest of it is skipped.
class TextFile {
 public:
  TextFile(TextFile&& other) noexcept;
  TextFile& operator=(TextFile&&) = delete;
  ~TextFile();

  // True when nothing is left to read or the next character is 26.
  [[nodiscard]] bool AtEnd(Where where = Where::current());
  // Reads the next line; at the end of the file, empty text. Returns the
  // number of characters the line had: past 255, the rest was skipped.
  size_t ReadLine(CountedText<255>& line, Where where = Where::current());
  void Close(Where where = Where::current());

 private:
  friend class CheckedFiles;
  TextFile(CheckedFiles& files, FileHandle id) : files_(&files), id_(id) {}
  // Makes sure a byte is buffered unless the file is at its end.
  bool Fill(Where where);

  CheckedFiles* files_;
  FileHandle id_;
  bool open_ = true;
  bool ended_ = false;  // byte 26 seen, or nothing left
  uint8_t buffer_[512];
  size_t begin_ = 0;
  size_t end_ = 0;
};

class CheckedFiles {
 public:
  CheckedFiles(FileSystem& fs, Console& console) : fs_(fs), console_(console) {}

  [[nodiscard]] File Open(std::string_view name,
                          Where where = Where::current());
  [[nodiscard]] File Create(std::string_view name,
                            Where where = Where::current());
  // Creates the file `name` that is to replace `replaced`, with the
  // permission bits, owner and group of `replaced` (when it is a file).
  [[nodiscard]] File CreateInPlaceOf(std::string_view name,
                                     std::string_view replaced,
                                     Where where = Where::current());
  // Opens the settings file for reading; it may be a symbolic link to a
  // regular file, as the sysop keeps it where he likes.
  [[nodiscard]] TextFile OpenText(std::string_view name,
                                  Where where = Where::current());
  // The presence check of a data file: true when it opens for reading and
  // writing; false when nothing of that name is there or it is no writable
  // regular file (write-protected, a directory, a symbolic link, ...). Any
  // other failure to open it ends the run with its run-time error.
  [[nodiscard]] bool Exists(std::string_view name,
                            Where where = Where::current());
  // What `name` names, told without opening it (FileSystem::Probe).
  [[nodiscard]] EntryKind Probe(std::string_view name,
                                Where where = Where::current());
  void Delete(std::string_view name, Where where = Where::current());
  void Rename(std::string_view from, std::string_view to,
              Where where = Where::current());
  // The final rename: returns the DOS error number instead of checking it.
  DosError TryRename(std::string_view from, std::string_view to);
  // Makes `to` a hard link of `from`; false, and nothing done, where the
  // file system has no hard links.
  [[nodiscard]] bool TryLink(std::string_view from, std::string_view to,
                             Where where = Where::current());
  void RenameOver(std::string_view from, std::string_view to,
                  Where where = Where::current());
  // The final rename over an old MAREAS.DAT: returns the DOS error number
  // instead of checking it.
  DosError TryRenameOver(std::string_view from, std::string_view to);
  // Locks the directory that holds `name` for the rest of the run; one held
  // by another run is run-time error 32.
  void LockDirectory(std::string_view name, Where where = Where::current());
  void FlushDirectory(std::string_view name, Where where = Where::current());

  // The one check: a non-zero error ends the run with a run-time error.
  void Check(DosError error, Where where);

  FileSystem& file_system() { return fs_; }

 private:
  friend class File;
  FileSystem& fs_;
  Console& console_;
};

}  // namespace balvore
