// The ISP download against the stand-in SnxHidLib.dll (copied beside this program): each
// step that fails gives its exact text, and a download that runs ends with the library's
// code turned into a text.
#include "transfer/sonix_isp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "transfer/snx_hid_lib.h"
#include "test_folder.h"

namespace {

// Keeps the low byte of each wide character, which suits the ASCII names in the test folder.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Reads the file in binary mode so bytes compare exactly. A missing file gives an empty string.
std::string ReadAll(const std::wstring& path) {
  std::ifstream in(Narrow(path), std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// A 5000-byte pattern, byte i being (7i + 3) mod 256: 3, 10, 17 and so on. A shifted or cut copy
// in the flash file therefore fails the comparison.
std::string Firmware() {
  std::string bytes(5000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  return bytes;
}

// An SN8 file for a chip: "SN8" 1A, the name in 16 bytes, the image.
std::string Sn8(const std::string& chip, const std::string& image) {
  // For example, Sn8("SN8F2288", Firmware()) is 4 + 16 + 5000 = 5020 bytes. The chip name is
  // zero-padded to 16 bytes.
  std::string name = chip;
  name.resize(16, '\0');
  // The header is built with an explicit length of 4, since the literal's 1A byte must be kept
  // whole.
  return std::string("SN8\x1A", 4) + name + image;
}

class SonixIsp : public ::testing::Test {
 protected:
  // The default job is a binary image for a chip that loads its image from a buffer, with the
  // default password. Tests change single fields from here.
  SonixIsp() {
    job.chip = L"SN32F248B";  // series 14: a binary image from a buffer
    job.path = folder.Write(L"firmware.bin", Firmware());
    job.extension = L"bin";
    job.password = kDefaultIspPassword;
    // The log check SetVendorID(0x1209) in the download test pins that only 0x1209 is passed.
    job.vendorId = 0x11209;  // only the low 16 bits reach the library
    job.productId = 0x000E;
  }
  ~SonixIsp() override {
    // A library whose download still runs must not be unloaded: its thread would lose its code.
    if (SnxHidLibBound()) PollSonixIsp([](int) {});
    // Unloads only after any running download has been polled to its end. The scenario variable is
    // then cleared so no later test binds over this one.
    UnloadSnxHidLib();
    ::SetEnvironmentVariableA("SNXHIDLIB_SCENARIO", nullptr);
  }

  // Binds the library over this scenario and starts the job: null or the error text.
  std::wstring Run(const std::string& scenario) {
    // The scenario is written to the folder, and the environment variable names it for the library
    // to read.
    std::wstring path = folder.Write(L"snxhidlib.ini", scenario);
    ::SetEnvironmentVariableW(L"SNXHIDLIB_SCENARIO", path.c_str());
    // A failure to bind is returned before any step runs. An empty string means both binding and
    // starting succeeded.
    const wchar_t* bound = LoadSnxHidLib();
    if (bound) return bound;
    const wchar_t* error = RunSonixIsp(job);
    return error ? error : L"";
  }
  // The library writes a log of its calls into the folder. Tests search it for call lines such as
  // SnxISP_SetVendorID(0x1209) = 1.
  std::string Log() const { return ReadAll(folder.path() + L"snxhidlib.log"); }

  TestFolder folder;
  SonixIspJob job;
};

// One attached device whose vendor and product ids match the default job.
const std::string kDevice = "device = 0x1209 0x000E\nisp_ms = 200\n";
// A name that the ANSI code page of the tests (1252) cannot spell.
const std::wstring kOutsideTheCodePage = L"\u041F\u0440\u043E\u0448\u0438\u0432\u043A\u0430";

// Each case starts from the default job, changes it if its lambda is set, and expects the exact
// error text. For instance, "checksum above 16 bits" pins that an expected 0x1000A does not match
// a library checksum of 0x000A.
TEST_F(SonixIsp, EachFailingStepGivesItsText) {
  struct Case {
    const char* name;
    std::string scenario;
    std::function<void(SonixIspJob&, TestFolder&)> change;
    std::wstring text;
  } cases[] = {
      {"password", kDevice + "password = 11111111\n", nullptr, L"SnxISP_SetPassword failed!!"},
      {"chip name", kDevice, [](SonixIspJob& j, TestFolder&) { j.chip = L"SN99"; }, L"SnxISP_SetChipName failed!!"},
      {"vendor id", kDevice + "fail = SetVendorID\n", nullptr, L"SnxISP_SetVendorID failed!!"},
      {"product id", kDevice + "fail = SetProductID\n", nullptr, L"SnxISP_SetProductID failed!!"},
      {"code security", kDevice + "fail = SetCodeSecurity\n", nullptr, L"SnxISP_SetCodeSecurity failed!!"},
      {"bin file missing", kDevice, [](SonixIspJob& j, TestFolder& f) { j.path = f.path() + L"none.bin"; },
       L"Failed to open Firmware BIN file!!"},
      {"hex file missing", kDevice,
       [](SonixIspJob& j, TestFolder& f) {
         // A hex job must fail on its own open-file text, not on the bin one.
         j.path = f.path() + L"none.hex";
         j.extension = L"hex";
       },
       L"Failed to open Firmware HEX file!!"},
      {"bin refused", kDevice + "fail = LoadBinBuffer\n", nullptr, L"Failed to Load Firmware file!!"},
      {"hex refused", kDevice, [](SonixIspJob& j, TestFolder&) { j.extension = L"hex"; }, L"Failed to Load Firmware file!!"},
      {"SN8 file refused", kDevice, [](SonixIspJob& j, TestFolder&) { j.chip = L"SN8F2288"; },
       L"SnxISP_LoadSN8FileData failed!!"},
      {"SN8 bytes refused", kDevice + "fail = LoadBuffer\n",
       [](SonixIspJob& j, TestFolder& f) {
         // The SN8 file itself is valid here, so only the scenario's refusal of LoadBuffer can
         // produce this text.
         j.chip = L"SN8F2288";
         j.path = f.Write(L"firmware.sn8", Sn8("SN8F2288", Firmware()));
       },
       L"SnxISP_LoadBuffer failed!!"},
      {"checksum 0", kDevice + "checksum = 0\n", nullptr,
       L"SnxISP_GetSN8CheckSum returned 0. The Set Chip Name or the SN8 file loading failed!!"},
      {"checksum differs", kDevice + "checksum = 0x000A\n", [](SonixIspJob& j, TestFolder&) { j.expectedChecksum = 0x000B; },
       L"Checksum of the Firmware failed!!"},
      {"checksum above 16 bits", kDevice + "checksum = 0x000A\n",
       [](SonixIspJob& j, TestFolder&) { j.expectedChecksum = 0x1000A; }, L"Checksum of the Firmware failed!!"},
      {"no device", "isp_ms = 200\n", nullptr, L"SnxISP_GetDevNum failed to find the target device!!"},
      {"chip name outside the code page", kDevice, [](SonixIspJob& j, TestFolder&) { j.chip = L"SN32F248B\u4E2D"; },
       L"The chip name cannot be written in the ANSI code page!!"},
      {"SN8 path outside the code page", kDevice,
       [](SonixIspJob& j, TestFolder& f) {
         // The chip and file are valid, but the path cannot be converted. The job must stop before
         // the library is given any path.
         j.chip = L"SN8F2288";
         j.path = f.Write(kOutsideTheCodePage + L".sn8", Sn8("SN8F2288", Firmware()));
       },
       L"The firmware path cannot be written in the ANSI code page!!"},
  };
  // Every case rebinds the library over its own scenario and then unloads it. The job is restored
  // afterwards, so no change carries into the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SonixIspJob saved = job;
    if (c.change) c.change(job, folder);
    EXPECT_EQ(Run(c.scenario), c.text);
    // No failing step may go on to start the download.
    EXPECT_EQ(Log().find("SnxISP_StartISP"), std::string::npos);
    // A wide-to-ANSI conversion puts '?' for characters it cannot map. A logged path starting with
    // a '?' would mean such a path reached the library.
    EXPECT_EQ(Log().find("SnxISP_LoadSN8FileData(\"?"), std::string::npos);  // no guessed path
    UnloadSnxHidLib();
    job = saved;
  }
}

// PollSonixIsp returns true once the download ends and passes the progress to its callback.
// SonixIspResult is null after a success.
TEST_F(SonixIsp, ADownloadRunsToItsEndAndProgramsTheDevice) {
  job.expectedChecksum = 0;
  ASSERT_EQ(Run(kDevice), L"");
  std::vector<int> seen;
  EXPECT_TRUE(PollSonixIsp([&](int p) { seen.push_back(p); }));
  EXPECT_EQ(SonixIspResult(), nullptr);
  ASSERT_FALSE(seen.empty());
  // Progress must never go backwards between callbacks.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(ReadAll(folder.path() + L"snxhidlib-0.flash"), Firmware());
  std::string log = Log();
  EXPECT_NE(log.find("SnxISP_SetPassword(\"90817263\") = 1"), std::string::npos);
  EXPECT_NE(log.find("SnxISP_SetVendorID(0x1209) = 1"), std::string::npos);
  // With one matching device, SetDevNum gets the mask 1.
  EXPECT_NE(log.find("SnxISP_SetDevNum(1) = 1"), std::string::npos);
  EXPECT_NE(log.find("SnxISP_SetResetFlag(1)"), std::string::npos);
}

// The buffer-loading series get the file's bytes, which this program reads through the wide
// path: the library never sees it, so it may lie anywhere.
TEST_F(SonixIsp, ABufferImageLoadsFromAPathOutsideTheCodePage) {
  // One data record of the 16 bytes 00 to 0F at address 0, then the end record. The checksum 78
  // makes the record's bytes sum to 0 mod 256: 0x10 + 0x78 (the data) + 0x78 = 0x100. The text is
  // 45 + 13 = 58 bytes.
  const std::string hex = ":10000000000102030405060708090A0B0C0D0E0F78\r\n:00000001FF\r\n";
  const struct {
    const wchar_t* extension;
    std::string bytes;
    std::string image;
    const char* loader;
  } cases[] = {
      {L"bin", Firmware(), Firmware(), "SnxISP_LoadBinBuffer(5000 bytes) = 1"},
      {L"hex", hex, std::string("\0\1\2\3\4\5\6\7\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 16),
       "SnxISP_LoadHexBuffer(58 bytes) = 1"},
  };
  // Each case unloads the library at its end, so the next Run binds afresh.
  for (const auto& c : cases) {
    SCOPED_TRACE(Narrow(c.extension));
    job.extension = c.extension;
    // The library never sees this path. The program reads the bytes through the wide path and
    // hands them over.
    job.path = folder.Write(kOutsideTheCodePage + L"." + c.extension, c.bytes);
    ASSERT_EQ(Run(kDevice), L"");
    EXPECT_TRUE(PollSonixIsp([](int) {}));
    EXPECT_EQ(SonixIspResult(), nullptr);
    EXPECT_EQ(ReadAll(folder.path() + L"snxhidlib-0.flash"), c.image);
    // The library receives the raw file bytes: 5000 for the binary, and the 58 bytes of hex text
    // rather than the parsed 16.
    EXPECT_NE(Log().find(c.loader), std::string::npos) << Log();
    UnloadSnxHidLib();
  }
}

TEST_F(SonixIsp, ThreeDevicesAreAllSelected) {
  // Three devices match 0x1209 0x000E; the one with product 0x000F does not.
  ASSERT_EQ(Run(kDevice + "device = 0x1209 0x000E\ndevice = 0x1209 0x000E\ndevice = 0x1209 0x000F\n"), L"");
  EXPECT_NE(Log().find("SnxISP_GetDevNum(0x1209, 0x000E) = 3"), std::string::npos);
  // With three matching devices the mask is 7, bits 0 to 2, so all three are programmed.
  EXPECT_NE(Log().find("SnxISP_SetDevNum(7) = 1"), std::string::npos);
}

TEST_F(SonixIsp, AnSn8FileOpenElsewhereForReadingStillLoads) {
  job.chip = L"SN8F2288";
  job.path = folder.Write(L"firmware.sn8", Sn8("SN8F2288", Firmware()));
  // This handle shares reading only. The firmware can then be opened only for reading with read
  // access shared, and the run must succeed that way.
  HANDLE reader = ::CreateFileW(job.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // The handle is still open while the job starts and is closed before polling.
  EXPECT_EQ(Run(kDevice), L"");
  ::CloseHandle(reader);
  EXPECT_TRUE(PollSonixIsp([](int) {}));
  EXPECT_EQ(SonixIspResult(), nullptr);
  EXPECT_EQ(ReadAll(folder.path() + L"snxhidlib-0.flash"), Firmware());
}

// Each finished download's code becomes a text. 41 has no known text. 65536 has zero low 16 bits,
// so this case shows the whole code is looked up.
TEST_F(SonixIsp, FinishedDownloadsTurnIntoTexts) {
  const std::pair<const char*, const wchar_t*> cases[] = {
      {"result = 34\n", L"Security = CS3, Unsupport  ISP Download !!"},
      {"result = 41\n", L"Unknown ISP Error!!"},
      {"result = 65536\n", L"Unknown ISP Error!!"},
  };
  for (const auto& [scenario, text] : cases) {
    ASSERT_EQ(Run(kDevice + scenario), L"");
    EXPECT_TRUE(PollSonixIsp([](int) {}));
    ASSERT_NE(SonixIspResult(), nullptr) << scenario;
    EXPECT_EQ(std::wstring(SonixIspResult()), text);
    UnloadSnxHidLib();
  }
}

TEST_F(SonixIsp, ADownloadThatStopsIsGivenUp) {
  // The scenario holds progress at 40 for 1500 ms, longer than the 300 ms stall limit below.
  ASSERT_EQ(Run(kDevice + "stall_at = 40\nstall_ms = 1500\n"), L"");
  int last = -1;
  IspPollLimits shortStall;
  shortStall.stallMs = 300;
  // With only the stall limit changed, polling gives up and returns false. By then the callback
  // has seen progress 40.
  EXPECT_FALSE(PollSonixIsp([&](int p) { last = p; }, shortStall));
  EXPECT_EQ(last, 40);
  // The library's download thread still runs: the library may be unloaded only after its end.
  EXPECT_TRUE(PollSonixIsp([](int) {}));
}

// Asked before any bind, SonixIspResult gives a text rather than null.
TEST_F(SonixIsp, AnUnboundLibraryIsReported) {
  EXPECT_EQ(std::wstring(SonixIspResult()), L"ISP wasn't loaded!!");
}

}  // namespace
