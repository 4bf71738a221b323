// The 24 SnxISP_ functions of the stand-in SnxHidLib.dll over the simulated chip. Each
// call is logged with its arguments and result.
#include <windows.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "chip.h"
#include "utf8_file.h"

// Exported with C linkage, so the host finds each function by its plain name.
#define SNX_EXPORT extern "C" __declspec(dllexport)

namespace {
// Serialises every export; Chip has no lock of its own, and only the download thread, which never
// takes this one, runs beside the host's calls.
std::mutex g_lock;

// "snxhidlib.ini" beside the DLL, or the file that SNXHIDLIB_SCENARIO names; in UTF-8, so
// that a folder outside the ANSI code page works too.
std::string ScenarioPath() {
  wchar_t named[MAX_PATH] = {};
  // A value too long for the buffer makes the call return the size it needs, at least MAX_PATH,
  // and the DLL's folder is used instead.
  DWORD length = ::GetEnvironmentVariableW(L"SNXHIDLIB_SCENARIO", named, MAX_PATH);
  if (length > 0 && length < MAX_PATH) return standins::ToUtf8(named);
  // Looking the module up by the address of this function finds this DLL, not the host's
  // executable.
  HMODULE self = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ScenarioPath), &self);
  wchar_t path[MAX_PATH] = {};
  DWORD n = ::GetModuleFileNameW(self, path, MAX_PATH);
  std::wstring folder(path, n);
  // The folder keeps its separator, so a DLL at folder\SnxHidLib.dll reads folder\snxhidlib.ini.
  return standins::ToUtf8(folder.substr(0, folder.find_last_of(L"\\/") + 1) + L"snxhidlib.ini");
}

snxsim::Chip& TheChip() {
  // Built on the first call of any export, which reads the scenario; C++ runs this initialisation
  // once even with concurrent callers.
  static snxsim::Chip chip(ScenarioPath());
  return chip;
}

std::string Text(const char* text) { return text ? "\"" + std::string(text) + "\"" : "null"; }
std::string Hex(unsigned value) {
  char text[16];
  // At least four hex digits: 0xE logs as 0x000E.
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

// Logs "name(arguments) = result" and returns the result.
template <typename Result>
Result Logged(const char* name, const std::string& arguments, Result result) {
  // Results pass through long long, so TRUE logs as 1 and a DWORD code as its unsigned value.
  TheChip().Log(std::string(name) + "(" + arguments + ") = " + std::to_string(static_cast<long long>(result)));
  return result;
}

// A truth value that the scenario may turn to false.
BOOL Truth(const char* name, const std::string& arguments, bool result) {
  // __func__ is the export's own name, so skipping its first 7 characters leaves the scenario's
  // key: SnxISP_SetVendorID checks "SetVendorID".
  bool failed = TheChip().Fails(name + 7);  // without "SnxISP_"
  return Logged(name, arguments + (failed ? " [fail]" : ""), static_cast<BOOL>(result && !failed));
}
}  // namespace

SNX_EXPORT int WINAPI SnxISP_GetDevNum(WORD vendorId, WORD productId) {
  std::lock_guard<std::mutex> lock(g_lock);
  // Not failable: the count comes straight from the scenario's device list.
  return Logged(__func__, Hex(vendorId) + ", " + Hex(productId), TheChip().DeviceCount(vendorId, productId));
}

SNX_EXPORT BOOL WINAPI SnxISP_SetDevNum(DWORD mask) {
  std::lock_guard<std::mutex> lock(g_lock);
  // Any mask is taken here; it is checked only when the download starts.
  TheChip().SelectDevices(mask);
  return Logged(__func__, std::to_string(mask), TRUE);
}

SNX_EXPORT BOOL WINAPI SnxISP_SetDevIndex(int index) {
  std::lock_guard<std::mutex> lock(g_lock);
  return Logged(__func__, std::to_string(index), TRUE);
}

SNX_EXPORT BOOL WINAPI SnxISP_GetDevName(int index, char* name) {
  std::lock_guard<std::mutex> lock(g_lock);
  // Writes up to 31 characters and a NUL, so the host's buffer must hold 32.
  if (name) std::snprintf(name, 32, "SONiX ISP %d", index);
  return Logged(__func__, std::to_string(index), name != nullptr);
}

SNX_EXPORT int WINAPI SnxISP_GetISPProcessPos() {
  std::lock_guard<std::mutex> lock(g_lock);
  // The progress itself is an atomic written by the download thread; the lock only orders this
  // call with the host's others.
  return Logged(__func__, "", TheChip().Progress());
}

SNX_EXPORT BOOL WINAPI SnxISP_SetPassword(const char* password) {
  std::lock_guard<std::mutex> lock(g_lock);
  // A null argument answers false without reaching the chip, as in the other setters that take
  // text.
  return Truth(__func__, Text(password), password && TheChip().SetPassword(password));
}

SNX_EXPORT BOOL WINAPI SnxISP_SetChipName(const char* name) {
  std::lock_guard<std::mutex> lock(g_lock);
  return Truth(__func__, Text(name), name && TheChip().SetChipName(name));
}

SNX_EXPORT BOOL WINAPI SnxISP_SetVendorID(WORD id) {
  std::lock_guard<std::mutex> lock(g_lock);
  return Truth(__func__, Hex(id), TheChip().SetVendorId(id));
}

SNX_EXPORT BOOL WINAPI SnxISP_SetProductID(WORD id) {
  std::lock_guard<std::mutex> lock(g_lock);
  return Truth(__func__, Hex(id), TheChip().SetProductId(id));
}

SNX_EXPORT BOOL WINAPI SnxISP_LoadSN8FileData(const char* path) {
  std::lock_guard<std::mutex> lock(g_lock);
  return Truth(__func__, Text(path), path && TheChip().LoadSn8File(path));
}

SNX_EXPORT BOOL WINAPI SnxISP_LoadBuffer(const BYTE* data, DWORD length) {
  std::lock_guard<std::mutex> lock(g_lock);
  // Succeeds only after SnxISP_LoadSN8FileData named a file with exactly these bytes.
  return Truth(__func__, std::to_string(length) + " bytes", data && TheChip().LoadSn8Buffer(data, length));
}

#ifndef SNXHIDLIB_WITHOUT_START
// Answers TRUE for any start except a second one while running; why a start failed is read through
// SnxISP_GetLastErrorCode. A build defining SNXHIDLIB_WITHOUT_START exports no StartISP.
SNX_EXPORT BOOL WINAPI SnxISP_StartISP() {
  std::lock_guard<std::mutex> lock(g_lock);
  return Logged(__func__, "", static_cast<BOOL>(TheChip().Start()));
}
#endif

SNX_EXPORT DWORD WINAPI SnxISP_GetLastErrorCode() {
  std::lock_guard<std::mutex> lock(g_lock);
  return Logged(__func__, "", static_cast<DWORD>(TheChip().ErrorCode()));
}

SNX_EXPORT BOOL WINAPI SnxISP_IsWorkFinished() {
  std::lock_guard<std::mutex> lock(g_lock);
  // TRUE either after a start that failed at once or once the download thread has returned.
  return Logged(__func__, "", static_cast<BOOL>(TheChip().Finished()));
}

SNX_EXPORT BOOL WINAPI SnxISP_SetXtalEnable(BOOL enable) {
  std::lock_guard<std::mutex> lock(g_lock);
  return Logged(__func__, std::to_string(enable), TRUE);
}

SNX_EXPORT DWORD WINAPI SnxISP_GetSN8CheckSum() {
  std::lock_guard<std::mutex> lock(g_lock);
  // 0 until a chip is set and an image loaded.
  return Logged(__func__, "", static_cast<DWORD>(TheChip().Checksum()));
}

SNX_EXPORT BOOL WINAPI SnxISP_WriteData(DWORD address, const BYTE*, DWORD length) {
  std::lock_guard<std::mutex> lock(g_lock);
  return Logged(__func__, Hex(address) + ", " + std::to_string(length) + " bytes", FALSE);
}

SNX_EXPORT BOOL WINAPI SnxISP_ReadData(DWORD address, BYTE*, DWORD length) {
  std::lock_guard<std::mutex> lock(g_lock);
  return Logged(__func__, Hex(address) + ", " + std::to_string(length) + " bytes", FALSE);
}

SNX_EXPORT int WINAPI SnxISP_GetChipSeries(const char* name) {
  std::lock_guard<std::mutex> lock(g_lock);
  // An unknown or null name gives series 0.
  return Logged(__func__, Text(name), name ? TheChip().SeriesOf(name) : 0);
}

SNX_EXPORT BOOL WINAPI SnxISP_LoadHexFileData(const char* path) {
  std::lock_guard<std::mutex> lock(g_lock);
  return Logged(__func__, Text(path), FALSE);
}

SNX_EXPORT BOOL WINAPI SnxISP_LoadBinBuffer(const BYTE* data, DWORD length) {
  std::lock_guard<std::mutex> lock(g_lock);
  // An empty buffer fails as well as a null one.
  return Truth(__func__, std::to_string(length) + " bytes", data && TheChip().LoadBin(data, length));
}

SNX_EXPORT BOOL WINAPI SnxISP_LoadHexBuffer(const BYTE* data, DWORD length) {
  std::lock_guard<std::mutex> lock(g_lock);
  return Truth(__func__, std::to_string(length) + " bytes", data && TheChip().LoadHex(data, length));
}

SNX_EXPORT BOOL WINAPI SnxISP_SetCodeSecurity(BOOL enable) {
  std::lock_guard<std::mutex> lock(g_lock);
  // Goes through Truth, so unlike SetXtalEnable and SetResetFlag it can be made to fail by the
  // scenario; the flag itself is not kept.
  return Truth(__func__, std::to_string(enable), true);
}

SNX_EXPORT BOOL WINAPI SnxISP_SetResetFlag(BOOL enable) {
  std::lock_guard<std::mutex> lock(g_lock);
  return Logged(__func__, std::to_string(enable), TRUE);
}
