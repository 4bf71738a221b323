// The simulated SONiX chip and its ISP download, as the stand-in library's exports see
// it: the settings the host made, the loaded image, the selected devices and the download
// that runs over time once started. Every call is written to the call log.
//
// The download runs on a thread of the library, as the chip maker's does: it advances the
// progress with time and at 100 programs the selected devices and ends. The library reports
// the end only once that thread has ended, so a host that unloads the library then unloads
// no running code, while a host that unloads it during a download (one that stalled, say)
// pulls the code from under the running thread and the process goes down.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "scenario.h"

namespace snxsim {

class Chip {
 public:
  // Reads the scenario file; its folder takes the call log ("snxhidlib.log") and the
  // flash images of programmed devices ("snxhidlib-<k>.flash").
  explicit Chip(const std::string& scenarioPath);

  void Log(const std::string& line);
  bool Fails(const char* function) const { return m_scenario.fail.count(function) > 0; }

  bool SetPassword(const std::string& password);
  bool SetChipName(const std::string& name);
  int SeriesOf(const std::string& name) const;
  bool SetVendorId(uint16_t id);
  bool SetProductId(uint16_t id);
  bool LoadSn8File(const std::string& path);
  bool LoadSn8Buffer(const uint8_t* data, size_t length);
  bool LoadBin(const uint8_t* data, size_t length);
  bool LoadHex(const uint8_t* data, size_t length);
  uint32_t Checksum() const;
  int DeviceCount(uint16_t vendorId, uint16_t productId) const;
  void SelectDevices(uint32_t mask) { m_mask = mask; }
  bool Start();
  int Progress();
  bool Finished();
  uint32_t ErrorCode() const { return m_code; }

 private:
  static DWORD WINAPI Download(LPVOID chip);
  void RunDownload();
  void Finish();
  void WriteFlash(size_t device);

  std::string m_folder;
  Scenario m_scenario;
  bool m_scenarioOk = true;
  bool m_password = false;
  std::string m_chip;
  uint16_t m_vendorId = 0;
  uint16_t m_productId = 0;
  std::vector<uint8_t> m_sn8File;  // the SN8 file named by path, waiting for its bytes
  std::vector<uint8_t> m_image;
  bool m_loaded = false;
  uint32_t m_mask = 0;
  bool m_running = false;   // started, its end not yet seen (the host's calls)
  bool m_finished = false;
  std::atomic<uint32_t> m_code{0};
  std::chrono::steady_clock::time_point m_started;
  HANDLE m_thread = nullptr;       // the running download
  std::atomic<int> m_position{0};  // its progress in percent
  SRWLOCK m_logLock = SRWLOCK_INIT;  // the download thread logs too (no run-time library lock
                                     // on that thread: the library may be unloaded after it)
};

}  // namespace snxsim
