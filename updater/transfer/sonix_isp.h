// One download through the SONiX ISP library, once it is bound (snx_hid_lib.h): the
// configuration of the library, the image in the form the chip's series needs, the
// checksum test, the device selection and the start; then the progress poll and the
// library's final code. Every failure is one text for the failure box.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "sonix_isp_poll.h"

struct SonixIspJob {
  HWND window = nullptr;
  std::wstring chip;       // IC_NAME
  std::wstring path;       // the firmware file
  std::wstring extension;  // "bin" or "hex"
  std::wstring password;   // the ISP password the library checks
  int32_t vendorId = 0;    // its low 16 bits are passed
  int32_t productId = 0;
  uint32_t expectedChecksum = 0;  // 0: no test
};

// The ISP password of the configuration when it names none.
constexpr wchar_t kDefaultIspPassword[] = L"90817263";

// Configures the library from the job, loads and checks the image, selects the attached
// devices and starts the download. Null when it started, else the error text.
const wchar_t* RunSonixIsp(const SonixIspJob& job);

// Polls the running download every 33 ms until the library reports its end, handing each
// progress value to progress. False when the poll gave up (sonix_isp_poll.h): the download
// may still run inside the library.
bool PollSonixIsp(const std::function<void(int)>& progress, const IspPollLimits& limits = {});

// After the end: null for success, else the text of the failure (also when the library
// lost a function meanwhile).
const wchar_t* SonixIspResult();
