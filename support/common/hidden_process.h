// Starting a program without a window and without waiting for it.
#pragma once
#include <string>

namespace support {
// Starts the file at `path`, UTF-8 (relative paths from the current directory; no search path,
// no added extension) with an empty command line, the caller's environment and current
// directory, no inherited handles and a hidden window. The program is not waited for;
// on Linux the stand-in reaps it when it ends. False when nothing was started.
bool StartHiddenProcess(const std::string& path);
}  // namespace support
