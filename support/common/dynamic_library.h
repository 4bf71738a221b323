// Loading a library at run time and looking up its exports.
#pragma once
#include <string>

namespace support {
class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  ~DynamicLibrary() { Free(); }
  DynamicLibrary(DynamicLibrary&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  DynamicLibrary& operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
      Free();
      handle_ = other.handle_;
      other.handle_ = nullptr;
    }
    return *this;
  }
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;

  // Loads the library named by `path` (Windows path rules: '\' separates folders, and a
  // relative path is resolved by the system's search order for libraries, which starts
  // with the folder of the host's executable). Frees what was loaded before; false when
  // nothing could be loaded.
  bool Load(const std::string& path);
  // The export's address; null when there is none or nothing is loaded.
  void* Export(const char* name) const;
  bool Loaded() const { return handle_ != nullptr; }
  void Free();

 private:
  void* handle_ = nullptr;
};
}  // namespace support
