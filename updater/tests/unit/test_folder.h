// A fresh temporary folder for one test, removed with its files afterwards.
#pragma once

#include <windows.h>

#include <string>

// Each instance makes a folder under the temp directory, named from the process id and a counter.
// Fixtures in one process, or test processes running side by side, therefore never share a folder.
class TestFolder {
 public:
  TestFolder() {
    wchar_t base[MAX_PATH];
    // GetTempPathW returns the path with a trailing backslash, so names can be appended directly.
    GetTempPathW(MAX_PATH, base);
    path_ = std::wstring(base) + L"orvel-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(counter_++) + L"\\";
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  // Only files are deleted, so RemoveDirectoryW succeeds only if the folder holds nothing else by
  // then.
  ~TestFolder() {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path_ + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        DeleteFileW((path_ + found.cFileName).c_str());
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    RemoveDirectoryW(path_.c_str());
  }
  const std::wstring& path() const { return path_; }
  // CREATE_ALWAYS replaces a file of the same name. The full path is returned for use as a job or
  // scenario path.
  std::wstring Write(const std::wstring& name, const std::string& content) const {
    std::wstring file = path_ + name;
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(handle, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(handle);
    return file;
  }
  // Entries marked as directories, "." and ".." included, are not counted.
  int CountFiles() const {
    int count = 0;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path_ + L"*.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++count;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
  }

 private:
  std::wstring path_;
  // Shared by every instance in the process and incremented once per folder.
  static inline int counter_ = 0;
};
