// InputFile: a file named on balvore-inspect's command line (a file to list
// or compare, a plan to verify), open for reading through the host layer's
// HostFileReader. A file that cannot be opened or read is an InspectError
// (exit code 3) that names it as it was given and says why in DOS terms:
// "MAREAS.BAK cannot be read: no such file (DOS error 2)".
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <streambuf>
#include <string>
#include <vector>

#include "platform/host_file_reader.h"

namespace balvore::inspect {

class InputFile {
 public:
  explicit InputFile(std::string path);

  const std::string& path() const { return path_; }
  uint64_t size() const { return file_.size(); }

  // The bytes from `offset` on that fill `bytes`; they lie within the file.
  void Read(uint64_t offset, std::span<uint8_t> bytes);
  // The first `most` bytes, or the whole file when it is shorter.
  std::vector<uint8_t> Head(size_t most);

 private:
  std::string path_;
  HostFileReader file_;
};

// The bytes of an InputFile as a stream buffer, read a piece at a time, for
// a reader that takes a std::istream; it can be told where to read from
// (seekg) and where it stands (tellg). A failed read throws the InputFile's
// InspectError out of the reader. A reader that asks for many bytes at once
// (sgetn) gets them read straight into its own buffer.
class InputFileBuffer : public std::streambuf {
 public:
  explicit InputFileBuffer(InputFile& file, size_t piece = 64 * 1024)
      : file_(file), piece_size_(piece > 0 ? piece : 1) {}

 protected:
  int_type underflow() override;
  std::streamsize xsgetn(char_type* bytes, std::streamsize count) override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir from,
                   std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

 private:
  InputFile& file_;
  size_t piece_size_;
  std::vector<char> piece_;
  uint64_t next_ = 0;  // the offset of the next piece
};

}  // namespace balvore::inspect
