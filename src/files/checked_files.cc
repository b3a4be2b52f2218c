/*
 * Passes each FileSystem result to CheckedFiles::Check, where a non-zero DosError ends the run
 * with the caller's location in the message. CheckedFiles opens files by name and hands out File
 * and TextFile objects; these reach the file system and Check through a pointer back to it, so it
 * has to outlive them. Each object owns one handle, and open_ says whether its destructor still
 * has to close it. TextFile also keeps a 512-byte buffer, from which ReadLine cuts its lines.
 */
#include "files/checked_files.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "console/errors.h"
#include "platform/file_presence.h"

namespace balvore {

// Clearing open_ in the source leaves one owner of the handle; otherwise both destructors would
// close the same id.
File::File(File&& other) noexcept
    : files_(other.files_),
      id_(other.id_),
      open_(std::exchange(other.open_, false)) {}

// The run is ending early: a failed close has no one left to tell.
File::~File() {
  if (open_) IgnoreDosError(files_->file_system().Close(id_));
}

void File::Read(std::span<uint8_t> buffer, Where where) {
  files_->Check(files_->file_system().Read(id_, buffer), where);
}

size_t File::ReadSome(std::span<uint8_t> buffer, Where where) {
  size_t moved = 0;
  files_->Check(files_->file_system().ReadSome(id_, buffer, moved), where);
  return moved;
}

void File::Write(std::span<const uint8_t> data, Where where) {
  files_->Check(files_->file_system().Write(id_, data), where);
}

void File::Seek(uint32_t position, Where where) {
  files_->Check(files_->file_system().Seek(id_, position), where);
}

uint32_t File::Size(Where where) {
  uint32_t size = 0;
  files_->Check(files_->file_system().Size(id_, size), where);
  return size;
}

bool File::AtEnd(Where where) {
  bool at_end = false;
  files_->Check(files_->file_system().AtEnd(id_, at_end), where);
  return at_end;
}

// A flush can take a while: the screen is shown first.
void File::Flush(Where where) {
  files_->console_.ShowNow();
  files_->Check(files_->file_system().Flush(id_), where);
}

void File::StartWriteback(Where where) {
  files_->Check(files_->file_system().StartWriteback(id_), where);
}

void File::Close(Where where) {
  // Cleared before the close is tried: a failure leaves by an exception, and the destructor would
  // otherwise close the handle a second time while the stack unwinds.
  open_ = false;
  files_->Check(files_->file_system().Close(id_), where);
}

TextFile::TextFile(TextFile&& other) noexcept
    : files_(other.files_),
      id_(other.id_),
      open_(std::exchange(other.open_, false)),
      ended_(other.ended_),
      begin_(other.begin_),
      end_(other.end_) {
  // Bytes read from the file but not yet handed out live only in this buffer. Each keeps its
  // index, so begin_ and end_ still fit.
  std::copy(std::begin(other.buffer_), std::end(other.buffer_), buffer_);
}

// As File's destructor: only an early end leaves the file open.
TextFile::~TextFile() {
  if (open_) IgnoreDosError(files_->file_system().Close(id_));
}

// Byte 26 marks the end of a text file: nothing from it on is read.
bool TextFile::Fill(Where where) {
  constexpr uint8_t kEndOfFileMark = 26;
  if (ended_) return false;
  // Refilled only when used up, so a byte that was looked at but not taken is still at begin_ on
  // the next call.
  if (begin_ == end_) {
    size_t moved = 0;
    files_->Check(files_->file_system().ReadSome(id_, buffer_, moved), where);
    begin_ = 0;
    end_ = moved;
    if (moved == 0) ended_ = true;
  }
  // Tested on every call, not just after a refill, as the mark can stand anywhere in the buffer.
  if (!ended_ && buffer_[begin_] == kEndOfFileMark) ended_ = true;
  return !ended_;
}

bool TextFile::AtEnd(Where where) { return !Fill(where); }

// A last line without a line end is returned like the others, since Fill also stops the loop. An
// empty line and the end of the file both give empty text and 0; only AtEnd tells them apart.
size_t TextFile::ReadLine(CountedText<255>& line, Where where) {
  std::string text;
  size_t length = 0;
  while (Fill(where)) {
    const uint8_t ch = buffer_[begin_++];
    if (ch == '\r') {
      // The CR may be the last byte buffered, with its LF in the next block, hence the Fill before
      // the look. Any other byte stays for the next line.
      if (Fill(where) && buffer_[begin_] == '\n') ++begin_;
      break;
    }
    if (ch == '\n') break;
    if (text.size() < CountedText<255>::kCapacity)
      text.push_back(static_cast<char>(ch));
    // Counts dropped characters too: a line of 300 keeps 255 and returns 300.
    ++length;
  }
  line.Assign(text);
  return length;
}

void TextFile::Close(Where where) {
  open_ = false;
  files_->Check(files_->file_system().Close(id_), where);
}

File CheckedFiles::Open(std::string_view name, Where where) {
  FileHandle id;
  Check(fs_.OpenExisting(name, id), where);
  return File(*this, id);
}

File CheckedFiles::Create(std::string_view name, Where where) {
  FileHandle id;
  Check(fs_.Create(name, id), where);
  return File(*this, id);
}

File CheckedFiles::CreateInPlaceOf(std::string_view name,
                                   std::string_view replaced, Where where) {
  // If taking over the owner and mode fails, the destructor of `file` closes the new handle, but
  // the new file itself is not deleted here.
  File file = Create(name, where);
  // Before the first byte is written, so the data is never readable by
  // anyone the old file kept out.
  Check(fs_.TakeOwnerAndMode(file.id_, replaced), where);
  return file;
}

TextFile CheckedFiles::OpenText(std::string_view name, Where where) {
  FileHandle id;
  Check(fs_.OpenForReadingFollowingLink(name, id), where);
  return TextFile(*this, id);
}

bool CheckedFiles::Exists(std::string_view name, Where where) {
  bool present = false;
  Check(DataFilePresence(fs_, name, present), where);
  return present;
}

EntryKind CheckedFiles::Probe(std::string_view name, Where where) {
  EntryKind kind = EntryKind::kMissing;
  Check(fs_.Probe(name, kind), where);
  return kind;
}

void CheckedFiles::Delete(std::string_view name, Where where) {
  Check(fs_.Delete(name), where);
}

void CheckedFiles::Rename(std::string_view from, std::string_view to,
                          Where where) {
  Check(fs_.Rename(from, to), where);
}

DosError CheckedFiles::TryRename(std::string_view from, std::string_view to) {
  return fs_.Rename(from, to);
}

bool CheckedFiles::TryLink(std::string_view from, std::string_view to,
                           Where where) {
  const DosError error = fs_.Link(from, to);
  // Only this number is an answer; any other failure ends the run in Check, so false cannot hide
  // one.
  if (error == dos::kNotSupported) return false;
  Check(error, where);
  return true;
}

void CheckedFiles::RenameOver(std::string_view from, std::string_view to,
                              Where where) {
  Check(fs_.RenameOver(from, to), where);
}

DosError CheckedFiles::TryRenameOver(std::string_view from,
                                     std::string_view to) {
  return fs_.RenameOver(from, to);
}

void CheckedFiles::LockDirectory(std::string_view name, Where where) {
  Check(fs_.LockDirectory(name), where);
}

void CheckedFiles::FlushDirectory(std::string_view name, Where where) {
  console_.ShowNow();
  Check(fs_.FlushDirectory(name), where);
}

// Coming back from here means success, so callers use values such as `moved` or `size` without a
// further test.
void CheckedFiles::Check(DosError error, Where where) {
  if (error) RunTimeError(console_, error, CodeLocation::From(where));
}

}  // namespace balvore
