// The simulated SONiX chip behind the stand-in SnxHidLib.dll, read from a scenario file
// ("snxhidlib.ini" beside the DLL, or the file the environment variable SNXHIDLIB_SCENARIO
// names); no file: the defaults below and no device:
//
//   password = 90817263        the ISP password the chip takes
//   chip = SN32F248B 14        a chip name the library knows and its series (any number;
//                              without any, the built-in table below)
//   device = 0x1209 0x000E     an attached ISP device: vendor id, product id (any number)
//   isp_ms = 1500              how long a download takes
//   result = 0                 the code of a finished download (0 success; any 32-bit value)
//   stall_at = 40              the download stops at this progress and never finishes
//   stall_ms = 1500            ... or stands still that long there, then runs to its end
//   endless = 1                the progress keeps moving (0 to 99 each isp_ms, again and
//                              again) and the download never ends
//   fail = SetVendorID         that function answers false (SetPassword, SetChipName,
//                              SetVendorID, SetProductID, SetCodeSecurity, LoadSN8FileData,
//                              LoadBuffer, LoadBinBuffer, LoadHexBuffer)
//   checksum = 0x1234          the checksum reported instead of the image's
//
// Lines starting with # are comments; unknown keys are errors.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace snxsim {

struct Scenario {
  std::string password = "90817263";
  std::map<std::string, int> chips;  // name -> series
  std::vector<std::pair<uint16_t, uint16_t>> devices;
  int isp_ms = 1000;
  uint32_t result = 0;
  int stall_at = -1;
  int stall_ms = -1;  // -1: the stall lasts for ever
  bool endless = false;
  std::set<std::string> fail;
  int64_t checksum = -1;  // -1: the image's own
};

bool ParseScenario(const std::string& text, Scenario* scenario, std::string* error);

}  // namespace snxsim
