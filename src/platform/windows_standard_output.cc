// Windows implementation of StandardOutput: the standard output handle,
// written with WriteFile, so the bytes go out as they are (no text mode
// turns "\n" into "\r\n"). A console takes the text, which is UTF-8, as
// UTF-16 through WriteConsoleW: it would read the bytes in its own code page.
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/standard_output.h"

namespace balvore {
namespace {

class HandleOutput : public StandardOutput {
 public:
  explicit HandleOutput(HANDLE handle) : handle_(handle) {
    DWORD mode = 0;
    console_ = GetConsoleMode(handle_, &mode) != 0;
  }

  bool IsTerminal() const override { return console_; }

  std::optional<TerminalSize> Size() const override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(handle_, &info)) return std::nullopt;
    return TerminalSize{info.srWindow.Right - info.srWindow.Left + 1,
                        info.srWindow.Bottom - info.srWindow.Top + 1};
  }

  // The Windows console echoes no key while no one reads the keyboard, and
  // a Ctrl-C discards no output: there is nothing to change.
  void QuietKeyboard() override {}
  void RestoreKeyboard() override {}

  bool Write(std::string_view bytes) override {
    if (console_) return WriteToConsole(bytes);
    while (!bytes.empty()) {
      const DWORD want = bytes.size() > (1u << 30)
                             ? (1u << 30)
                             : static_cast<DWORD>(bytes.size());
      DWORD written = 0;
      if (!WriteFile(handle_, bytes.data(), want, &written, nullptr) ||
          written == 0) {
        return false;
      }
      bytes.remove_prefix(written);
    }
    return true;
  }

 private:
  // Every write of the program is whole lines of text, so no character is
  // ever split between two writes.
  bool WriteToConsole(std::string_view utf8) {
    if (utf8.empty()) return true;
    const int size = static_cast<int>(utf8.size());
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), length);
    std::wstring_view rest = text;
    while (!rest.empty()) {
      DWORD written = 0;
      if (!WriteConsoleW(handle_, rest.data(), static_cast<DWORD>(rest.size()),
                         &written, nullptr) ||
          written == 0) {
        return false;
      }
      rest.remove_prefix(written);
    }
    return true;
  }

  HANDLE handle_;
  bool console_ = false;
};

}  // namespace

std::unique_ptr<StandardOutput> OpenStandardOutput() {
  return std::make_unique<HandleOutput>(GetStdHandle(STD_OUTPUT_HANDLE));
}

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace balvore
