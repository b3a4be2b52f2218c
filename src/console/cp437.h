// Code page 437 to UTF-8, for showing the screen's bytes on a host terminal.
#pragma once

#include <string>
#include <string_view>

namespace balvore {

std::string Cp437ToUtf8(std::string_view cp437);
void AppendCp437AsUtf8(std::string& out, std::string_view cp437);

}  // namespace balvore
