/*
 * Loads SnxHidLib.dll from the program's folder and binds each listed name into g_snxIsp, keeping
 * the pointers only when every name binds.
 */
#include "snx_hid_lib.h"

HMODULE g_hSnxHidLib = nullptr;
SnxHidLib g_snxIsp;

namespace {
template <typename Pointer>
bool Bind(HMODULE module, const char* name, Pointer* pointer) {
  *pointer = reinterpret_cast<Pointer>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
  return *pointer != nullptr;
}
}  // namespace

const wchar_t* LoadSnxHidLib() {
  g_hSnxHidLib = ::LoadLibraryExW(L"SnxHidLib.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  if (!g_hSnxHidLib) return L"Failed to load SnxHidLib.dll!!";
  bool all = true;
// Bind comes first so that every name is tried and a missing one is not hidden by short-circuit.
#define SNX_ISP_BIND(name, result, params) all = Bind(g_hSnxHidLib, #name, &g_snxIsp.name) && all;
  SNX_ISP_FUNCTIONS(SNX_ISP_BIND)
#undef SNX_ISP_BIND
  if (all) return nullptr;
  g_snxIsp = SnxHidLib{};
  return L"Failed to load SnxHidLib symbols!!";
}

void UnloadSnxHidLib() {
  g_snxIsp = SnxHidLib{};
  if (g_hSnxHidLib) {
    ::FreeLibrary(g_hSnxHidLib);
    g_hSnxHidLib = nullptr;
  }
}

bool SnxHidLibBound() {
  bool all = true;
#define SNX_ISP_CHECK(name, result, params) all = all && g_snxIsp.name != nullptr;
  SNX_ISP_FUNCTIONS(SNX_ISP_CHECK)
#undef SNX_ISP_CHECK
  return all;
}
