// Windows implementation of RunProgram: CreateProcessW, with the standard
// output through a pipe, the standard error into a temporary file and the
// standard input from NUL.
#include <cstdio>
#include <stdexcept>
#include <string>

#include <windows.h>

#include "e2e/program_run.h"

namespace balvore::test {
namespace {

// One argument as the C runtime of the child splits its command line:
// quoted, with backslashes doubled where they come before a quote.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  // Backslashes are literal unless a quote follows, so a\b can go in as it is. An empty argument
  // needs quotes, or it would vanish from the line.
  if (!argument.empty() &&
      argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Only a quote settles what the backslashes before it mean, so they are counted first and
    // written here. One backslash and a quote become 2 * 1 + 1 = 3 backslashes and the quote;
    // before another character the count stays as it was.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

std::wstring Widen(const std::string& text) {
  return std::filesystem::path(text).wstring();
}

// A temporary file, inheritable, that is gone once its last handle closes.
HANDLE TemporaryFile(SECURITY_ATTRIBUTES& inherit) {
  wchar_t directory[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, directory) == 0 ||
      GetTempFileNameW(directory, L"err", 0, name) == 0) {
    return INVALID_HANDLE_VALUE;
  }
  // GetTempFileNameW has already created the file to reserve its name, hence CREATE_ALWAYS and not
  // CREATE_NEW.
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     &inherit, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                     nullptr);
}

std::string ReadFromStart(HANDLE file) {
  std::string text;
  // The child's inherited handle shares this file pointer, which stands where the child's last
  // write ended.
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    text.append(buffer, got);
  }
  return text;
}

}  // namespace

ProgramResult RunProgram(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const std::filesystem::path& directory) {
  std::wstring line;
  AppendQuoted(line, program.wstring());
  for (const std::string& argument : arguments) {
    line += L' ';
    AppendQuoted(line, Widen(argument));
  }

  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
    throw std::runtime_error("CreatePipe failed");
  }
  // `inherit` makes both pipe ends inheritable, and the child is started with inheritance on; only
  // the write end is meant for it.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE null_input =
      CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherit, OPEN_EXISTING, 0, nullptr);
  HANDLE errors = TemporaryFile(inherit);
  if (errors == INVALID_HANDLE_VALUE) {
    CloseHandle(read_end);
    CloseHandle(write_end);
    throw std::runtime_error("cannot make a temporary file");
  }

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = null_input;
  startup.hStdOutput = write_end;
  startup.hStdError = errors;
  PROCESS_INFORMATION process = {};
  const std::wstring working = directory.wstring();
  const BOOL started =
      CreateProcessW(program.wstring().c_str(), line.data(), nullptr, nullptr,
                     TRUE, 0, nullptr, working.c_str(), &startup, &process);
  // The child has its own copy by now. With this one open, the read loop below would never meet
  // the broken pipe that ends it.
  CloseHandle(write_end);
  if (null_input != INVALID_HANDLE_VALUE) CloseHandle(null_input);
  if (!started) {
    CloseHandle(errors);
    CloseHandle(read_end);
    throw std::runtime_error("cannot start " + program.string());
  }

  ProgramResult result;
  char buffer[4096];
  DWORD got = 0;
  // The pipe is emptied before the wait, since a child blocked on a full pipe could not end.
  // Standard error goes to a file and needs no reader meanwhile.
  while (ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    result.output.append(buffer, got);
  }
  CloseHandle(read_end);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  // Codes above INT_MAX turn negative: an access violation, 0xC0000005, is reported as
  // -1073741819.
  result.exit_code = static_cast<int>(code);
  result.errors = ReadFromStart(errors);
  CloseHandle(errors);
  std::fwrite(result.errors.data(), 1, result.errors.size(), stderr);
  return result;
}

}  // namespace balvore::test
