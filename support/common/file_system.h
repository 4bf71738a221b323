// The current directory, folders and line-wise text files.
#pragma once
#include <cstdint>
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

// A file kept open for appending. Each Append is one system write at the file's end and
// takes no runtime lock, so a thread ended with the process in the middle of one blocks
// no later writer. The file stays open until Close, the next Open or the end of the process:
// the object closes nothing when it goes, so that it can be a static written to while the
// process ends.
class AppendFile {
 public:
  // Opens the file (created when missing), closing the one opened before; false when it
  // cannot be opened.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return handle_ != -1; }
  bool Append(const std::string& bytes) const;

 private:
  intptr_t handle_ = -1;
};
}  // namespace support
