// A window that takes the keyboard focus and records every key message it receives, in
// order: one line "<message> <virtual key, hex> <extended 0/1> <released 0/1> <message time,
// ms>" per message
// in the file given as the first argument. It creates the file "<file>.ready" once it has
// the focus and ends when it is closed or after the milliseconds given as second argument.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
std::string record_path;

void Record(const char* message, WPARAM key, LPARAM flags) {
  char line[80];
  const int length = std::snprintf(line, sizeof line, "%s %x %d %d %ld\n", message,
                                   static_cast<unsigned>(key), (flags >> 24) & 1 ? 1 : 0,
                                   (flags >> 31) & 1 ? 1 : 0, GetMessageTime());
  const HANDLE file = CreateFileA(record_path.c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
}

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_KEYDOWN: Record("down", wparam, lparam); return 0;
    case WM_KEYUP: Record("up", wparam, lparam); return 0;
    case WM_SYSKEYDOWN: Record("sysdown", wparam, lparam); return 0;
    case WM_SYSKEYUP: Record("sysup", wparam, lparam); return 0;
    case WM_TIMER:
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(window, message, wparam, lparam);
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  record_path = argv[1];
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = WindowProcedure;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.lpszClassName = "OrvelKeyWindow";
  if (!RegisterClassA(&window_class)) return 1;
  const HWND window = CreateWindowA("OrvelKeyWindow", "keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                    200, 100, nullptr, nullptr, window_class.hInstance, nullptr);
  if (!window) return 1;
  SetForegroundWindow(window);
  SetFocus(window);
  SetTimer(window, 1, static_cast<UINT>(std::atoi(argv[2])), nullptr);
  // Ready once the focus is ours.
  for (int i = 0; i < 200 && GetFocus() != window; ++i) {
    MSG pending;
    while (PeekMessageA(&pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&pending);
    Sleep(10);
  }
  const std::string ready = record_path + ".ready";
  CloseHandle(CreateFileA(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
