// The current directory, folders and line-wise text files.
#pragma once
#include <string>

namespace support {
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// False when the current directory cannot be read.
bool CurrentDirectory(std::string& out);
// True when anything (file or folder) exists at the path.
bool PathExists(const std::string& path);
// Creates one folder level; false when it could not be created.
bool CreateFolder(const std::string& path);
// Opens the file as text for writing (truncate) or appending, writes the text and a line
// end ("\r\n" in the file, as Windows text mode writes it) and closes it.
bool WriteTextLine(const std::string& path, const std::string& text, bool truncate);
}  // namespace support
