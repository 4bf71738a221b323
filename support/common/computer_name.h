// The computer's name.
#pragma once
#include <string>

namespace support {
// False (and `out` untouched) when the name cannot be read.
bool ComputerName(std::string& out);
}  // namespace support
