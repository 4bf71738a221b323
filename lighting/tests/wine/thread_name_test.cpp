/*
 * Checks that set_thread_name formats its printf-style arguments and sets the result as the
 * calling thread's description, cut to 255 characters.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "os_thread.h"

namespace {

std::wstring current_description() {
  using get_description_fn = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  auto get_description = reinterpret_cast<get_description_fn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("Kernel32.dll"), "GetThreadDescription")));
  if (!get_description) return L"<none>";
  PWSTR name = nullptr;
  if (FAILED(get_description(GetCurrentThread(), &name))) return L"<failed>";
  std::wstring out = name;
  // The description from GetThreadDescription must be freed with LocalFree.
  LocalFree(name);
  return out;
}

TEST(ThreadName, FormatsAndKeepsAtMost255Characters) {
  set_thread_name("worker %d of %s", 3, "four");
  EXPECT_EQ(current_description(), L"worker 3 of four");
  set_thread_name("%s", std::string(300, 'x').c_str());
  EXPECT_EQ(current_description(), std::wstring(255, L'x'));
}

}  // namespace
