// A fresh folder below the system's temporary folder, removed with its contents.
#pragma once
#include <atomic>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <process.h>
#define ORVEL_GETPID _getpid
#else
#include <unistd.h>
#define ORVEL_GETPID getpid
#endif

class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("orvel-support-" + std::to_string(ORVEL_GETPID()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};
