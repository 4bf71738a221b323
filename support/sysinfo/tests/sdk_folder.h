// A current directory for tests against the stand-in CPUID SDK: DllSDK/cpuidsdk64.dll
// linked to a built library, a scenario file and the SDK's call journal.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_folder.h"

class SdkFolder {
 public:
  // `library` null: no DllSDK folder at all.
  explicit SdkFolder(const char* library) {
    if (library) {
      std::filesystem::create_directory(folder_.path() / "DllSDK");
      std::filesystem::create_symlink(library, folder_.path() / "DllSDK" / "cpuidsdk64.dll");
    }
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
    setenv("ORVEL_CPUIDSDK_SCENARIO", (folder_ / "scenario.txt").c_str(), 1);
    setenv("ORVEL_CPUIDSDK_JOURNAL", (folder_ / "journal.txt").c_str(), 1);
    Scenario("");
  }
  ~SdkFolder() {
    std::filesystem::current_path(previous_);
    unsetenv("ORVEL_CPUIDSDK_SCENARIO");
    unsetenv("ORVEL_CPUIDSDK_JOURNAL");
  }
  SdkFolder(const SdkFolder&) = delete;
  SdkFolder& operator=(const SdkFolder&) = delete;

  void Scenario(const std::string& text) { std::ofstream(folder_ / "scenario.txt") << text; }

  // The journal's lines without their thread ids.
  std::vector<std::string> Journal() const {
    std::ifstream file(folder_ / "journal.txt");
    std::vector<std::string> calls;
    for (std::string line; std::getline(file, line);) calls.push_back(line.substr(line.find(' ') + 1));
    return calls;
  }
  // The journal's calls of one function.
  std::vector<std::string> Calls(const std::string& function) const {
    std::vector<std::string> found;
    for (const std::string& call : Journal())
      if (call == function || call.rfind(function + " ", 0) == 0) found.push_back(call);
    return found;
  }

  std::string path() const { return folder_.path().string(); }

 private:
  TempFolder folder_;
  std::filesystem::path previous_;
};
