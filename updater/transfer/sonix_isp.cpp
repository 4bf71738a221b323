#include "sonix_isp.h"

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "snx_hid_lib.h"
#include "sonix_isp_rules.h"

namespace {
constexpr int kLibraryTextChars = 261;
constexpr DWORD kSeveralDevicesMs = 250;

// A text for the library: 8 bits in the thread's ANSI code page, in a buffer of 261
// characters and a NUL. False when a character has no form there or the text is longer:
// a cut or guessed path would name another file.
struct LibraryText {
  char bytes[kLibraryTextChars + 1] = {};
};
bool ToLibraryText(const std::wstring& text, LibraryText* out) {
  if (text.empty()) return true;
  BOOL usedDefault = FALSE;
  int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, out->bytes, sizeof out->bytes,
                                nullptr, &usedDefault);
  return n > 0 && !usedDefault;
}

// The whole file read through the run-time library; false when it cannot be opened or read.
bool ReadWholeFile(const std::wstring& path, std::vector<uint8_t>* bytes, bool* noMemory) {
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (!file) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> closer(file, std::fclose);
  if (_fseeki64(file, 0, SEEK_END) != 0) return false;
  long long length = _ftelli64(file);
  if (length < 0 || _fseeki64(file, 0, SEEK_SET) != 0) return false;
  try {
    bytes->resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    *noMemory = true;
    return false;
  }
  return std::fread(bytes->data(), 1, bytes->size(), file) == bytes->size();
}

// A binary or Intel HEX image handed over from memory.
const wchar_t* LoadFromBuffer(const SonixIspJob& job) {
  bool hex = job.extension == L"hex";
  std::vector<uint8_t> bytes;
  bool noMemory = false;
  if (!ReadWholeFile(job.path, &bytes, &noMemory)) {
    if (noMemory) return L"Memory allocation error!!";
    return hex ? L"Failed to open Firmware HEX file!!" : L"Failed to open Firmware BIN file!!";
  }
  DWORD length = static_cast<DWORD>(bytes.size());
  BOOL loaded = hex ? g_snxIsp.SnxISP_LoadHexBuffer(bytes.data(), length) : g_snxIsp.SnxISP_LoadBinBuffer(bytes.data(), length);
  return SnxTrue(loaded) ? nullptr : L"Failed to Load Firmware file!!";
}

// An SN8 file: named to the library, then its bytes handed over as well. The file is
// opened for reading only and shared, so another reader does not make the update fail.
const wchar_t* LoadSn8(const SonixIspJob& job, const LibraryText& path) {
  if (!SnxTrue(g_snxIsp.SnxISP_LoadSN8FileData(path.bytes))) return L"SnxISP_LoadSN8FileData failed!!";
  HANDLE file = ::CreateFileW(job.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return L"Failed to open Firmware SN8 file!!";
  std::unique_ptr<void, BOOL(WINAPI*)(HANDLE)> closer(file, ::CloseHandle);
  ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  DWORD size = ::GetFileSize(file, nullptr);
  if (size == INVALID_FILE_SIZE) return L"Failed to open Firmware SN8 file!!";
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size ? size : 1]);
  if (!buffer) return L"Memory allocation error!!";
  DWORD read = 0;
  if (!::ReadFile(file, buffer.get(), size, &read, nullptr)) return L"Failed to open Firmware SN8 file!!";
  closer.reset();
  return SnxTrue(g_snxIsp.SnxISP_LoadBuffer(buffer.get(), read)) ? nullptr : L"SnxISP_LoadBuffer failed!!";
}

const wchar_t* SelectDevices(WORD vendorId, WORD productId) {
  int count = g_snxIsp.SnxISP_GetDevNum(vendorId, productId);
  if (count < 1) return L"SnxISP_GetDevNum failed to find the target device!!";
  g_snxIsp.SnxISP_SetDevNum(IspDeviceMask(count));
  if (count > 1) ::Sleep(kSeveralDevicesMs);
  return nullptr;
}
}  // namespace

const wchar_t* RunSonixIsp(const SonixIspJob& job) {
  WORD vendorId = static_cast<WORD>(job.vendorId);
  WORD productId = static_cast<WORD>(job.productId);
  LibraryText password, chip, path;
  if (!ToLibraryText(job.password, &password)) return L"The ISP password cannot be written in the ANSI code page!!";
  if (!ToLibraryText(job.chip, &chip)) return L"The chip name cannot be written in the ANSI code page!!";

  if (!SnxTrue(g_snxIsp.SnxISP_SetPassword(password.bytes))) return L"SnxISP_SetPassword failed!!";
  if (!SnxTrue(g_snxIsp.SnxISP_SetChipName(chip.bytes))) return L"SnxISP_SetChipName failed!!";
  int series = g_snxIsp.SnxISP_GetChipSeries(chip.bytes);
  // Only an SN8 file is named to the library; the other series get the bytes that this
  // program reads through the wide path, wherever the file lies.
  bool fromBuffer = IsBufferLoadingSeries(series);
  if (!fromBuffer && !ToLibraryText(job.path, &path)) {
    return L"The firmware path cannot be written in the ANSI code page!!";
  }
  if (!SnxTrue(g_snxIsp.SnxISP_SetVendorID(vendorId))) return L"SnxISP_SetVendorID failed!!";
  if (!SnxTrue(g_snxIsp.SnxISP_SetProductID(productId))) return L"SnxISP_SetProductID failed!!";
  g_snxIsp.SnxISP_SetResetFlag(TRUE);
  if (!SnxTrue(g_snxIsp.SnxISP_SetCodeSecurity(TRUE))) return L"SnxISP_SetCodeSecurity failed!!";

  const wchar_t* error = fromBuffer ? LoadFromBuffer(job) : LoadSn8(job, path);
  if (error) return error;

  uint32_t checksum = g_snxIsp.SnxISP_GetSN8CheckSum() & 0xFFFF;
  if (checksum == 0) return L"SnxISP_GetSN8CheckSum returned 0. The Set Chip Name or the SN8 file loading failed!!";
  if (job.expectedChecksum != 0 && job.expectedChecksum != checksum) return L"Checksum of the Firmware failed!!";

  if ((error = SelectDevices(vendorId, productId))) return error;
  g_snxIsp.SnxISP_StartISP();
  return nullptr;
}

bool PollSonixIsp(const std::function<void(int)>& progress, const IspPollLimits& limits) {
  IspPollHooks hooks;
  hooks.finished = [] { return SnxTrue(g_snxIsp.SnxISP_IsWorkFinished()); };
  hooks.position = [] { return g_snxIsp.SnxISP_GetISPProcessPos(); };
  hooks.progress = progress;
  hooks.nowMs = [] { return static_cast<uint64_t>(::GetTickCount64()); };
  hooks.sleepMs = [](uint32_t ms) { ::Sleep(ms); };
  return PollIspDownload(hooks, limits);
}

const wchar_t* SonixIspResult() {
  if (!SnxHidLibBound()) return L"ISP wasn't loaded!!";
  return IspErrorText(g_snxIsp.SnxISP_GetLastErrorCode());
}
