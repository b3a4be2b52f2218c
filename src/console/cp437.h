// Code page 437 to UTF-8, for showing the screen's bytes on a host terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace balvore {

std::string Cp437ToUtf8(std::string_view cp437);
// The Unicode character that shows a code page 437 byte on a screen.
char16_t Cp437ToUnicode(uint8_t byte);
void AppendCp437AsUtf8(std::string& out, std::string_view cp437);

}  // namespace balvore
