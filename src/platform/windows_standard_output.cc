// Windows implementation of StandardOutput: the standard output handle,
// written with WriteFile, so the bytes go out as they are (no text mode
// turns "\n" into "\r\n").
#include <windows.h>

#include "platform/standard_output.h"

namespace balvore {
namespace {

class HandleOutput : public StandardOutput {
 public:
  explicit HandleOutput(HANDLE handle) : handle_(handle) {}

  bool IsTerminal() const override {
    DWORD mode = 0;
    return GetConsoleMode(handle_, &mode) != 0;
  }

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
    while (!bytes.empty()) {
      const DWORD want = bytes.size() > (1u << 30) ? (1u << 30)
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
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<StandardOutput> OpenStandardOutput() {
  return std::make_unique<HandleOutput>(GetStdHandle(STD_OUTPUT_HANDLE));
}

}  // namespace balvore
