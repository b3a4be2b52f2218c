#include "scratch_dir.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <stdlib.h>

namespace balvore::test {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "balvore-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a scratch directory");
  }
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void ScratchDir::Write(std::string_view relative, const Bytes& bytes) const {
  const fs::path target = path_ / relative;
  fs::create_directories(target.parent_path());
  WriteFileBytes(target, bytes);
}

void ScratchDir::Write(std::string_view relative, std::string_view text) const {
  Write(relative, Bytes(text.begin(), text.end()));
}

void ScratchDir::MakeDirectory(std::string_view relative) const {
  fs::create_directories(path_ / relative);
}

void ScratchDir::MakeReadOnly(std::string_view relative) const {
  fs::permissions(path_ / relative,
                  fs::perms::owner_write | fs::perms::group_write |
                      fs::perms::others_write,
                  fs::perm_options::remove);
}

bool ScratchDir::Exists(std::string_view relative) const {
  return fs::exists(path_ / relative);
}

Bytes ScratchDir::Read(std::string_view relative) const {
  return ReadFileBytes(path_ / relative);
}

std::vector<std::string> ScratchDir::List(std::string_view relative) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_ / relative)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

Bytes ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace balvore::test
