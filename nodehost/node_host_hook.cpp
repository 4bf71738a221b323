// The native modules take the host's functions from "node.exe" through delay loading.
// The host may have any file name, so the load hook hands back the host executable
// itself for that name.
#include <windows.h>
#include <delayimp.h>

#include <cstring>

namespace {
FARPROC WINAPI load_hook(unsigned event, PDelayLoadInfo info) {
  if (event == dliNotePreLoadLibrary && _stricmp(info->szDll, "node.exe") == 0)
    return reinterpret_cast<FARPROC>(GetModuleHandleW(nullptr));
  return nullptr;
}
}  // namespace

extern "C" {
PfnDliHook __pfnDliNotifyHook2 = load_hook;
}
