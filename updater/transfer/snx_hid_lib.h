// The binding of the SONiX ISP library "SnxHidLib.dll": its 24 SnxISP_ functions, bound
// all or none from the copy in the program's own folder only.
#pragma once

#include <windows.h>

// name, result, parameters; in the order in which they are bound.
#define SNX_ISP_FUNCTIONS(X)                                              \
  X(SnxISP_GetDevNum, int, (WORD vendorId, WORD productId))               \
  X(SnxISP_SetDevNum, BOOL, (DWORD deviceMask))                           \
  X(SnxISP_SetDevIndex, BOOL, (int index))                                \
  X(SnxISP_GetDevName, BOOL, (int index, char* name))                     \
  X(SnxISP_GetISPProcessPos, int, (void))                                 \
  X(SnxISP_SetPassword, BOOL, (const char* password))                     \
  X(SnxISP_SetChipName, BOOL, (const char* chipName))                     \
  X(SnxISP_SetVendorID, BOOL, (WORD vendorId))                            \
  X(SnxISP_SetProductID, BOOL, (WORD productId))                          \
  X(SnxISP_LoadSN8FileData, BOOL, (const char* path))                     \
  X(SnxISP_LoadBuffer, BOOL, (const BYTE* data, DWORD length))            \
  X(SnxISP_StartISP, BOOL, (void))                                        \
  X(SnxISP_GetLastErrorCode, DWORD, (void))                               \
  X(SnxISP_IsWorkFinished, BOOL, (void))                                  \
  X(SnxISP_SetXtalEnable, BOOL, (BOOL enable))                            \
  X(SnxISP_GetSN8CheckSum, DWORD, (void))                                 \
  X(SnxISP_WriteData, BOOL, (DWORD address, const BYTE* data, DWORD length)) \
  X(SnxISP_ReadData, BOOL, (DWORD address, BYTE* data, DWORD length))     \
  X(SnxISP_GetChipSeries, int, (const char* chipName))                    \
  X(SnxISP_LoadHexFileData, BOOL, (const char* path))                     \
  X(SnxISP_LoadBinBuffer, BOOL, (const BYTE* data, DWORD length))         \
  X(SnxISP_LoadHexBuffer, BOOL, (const BYTE* data, DWORD length))         \
  X(SnxISP_SetCodeSecurity, BOOL, (BOOL enable))                          \
  X(SnxISP_SetResetFlag, BOOL, (BOOL enable))

struct SnxHidLib {
#define SNX_ISP_POINTER(name, result, params) result(WINAPI* name) params = nullptr;
  SNX_ISP_FUNCTIONS(SNX_ISP_POINTER)
#undef SNX_ISP_POINTER
};

extern HMODULE g_hSnxHidLib;
extern SnxHidLib g_snxIsp;

// Loads the library from the program's folder and binds every function. Null on success,
// else "Failed to load SnxHidLib.dll!!" or "Failed to load SnxHidLib symbols!!" (then no
// pointer is set and the library stays loaded until UnloadSnxHidLib).
const wchar_t* LoadSnxHidLib();
// Clears every pointer and frees the library; harmless when nothing is bound.
void UnloadSnxHidLib();
// Every pointer is set.
bool SnxHidLibBound();

// A truth value of the library: success when its low 8 bits are not zero.
inline bool SnxTrue(BOOL result) { return (result & 0xFF) != 0; }
