// Acts as a person in front of the updater: starts it, waits for what it shows, reads the
// message box's caption and text (or the main window's title), keeps a screenshot, presses
// the box's button (or closes the window) and checks that the program ends with code 0.
// usage: person <program.exe> <expect file> <screenshot.bmp>
//
// The expect file holds "box", "caption: ..." and "text: ..." (\n for a line break), or
// "window" and "title: ...". Steps on the main window may follow in order (skin_steps.h,
// and "shot: NAME" for a screenshot beside the first one, named <screenshot>-NAME.bmp);
// after a box they run once the main window shows, which is then closed.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "skin_steps.h"

namespace {

constexpr int kMessageBoxTextId = 0xFFFF;  // the static control that holds a box's text
constexpr DWORD kWaitMs = 60000;

struct Expectation {
  std::string kind;
  std::map<std::string, std::wstring> values;
  std::vector<std::pair<std::string, std::wstring>> steps;  // on the main window, in order
};

std::wstring Widen(const std::string& text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), n);
  wide.resize(static_cast<size_t>(n - 1));
  return wide;
}

std::string Narrow(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), n, nullptr, nullptr);
  narrow.resize(static_cast<size_t>(n - 1));
  return narrow;
}

std::wstring Unescape(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'n') {
      out += L'\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool ReadExpectation(const wchar_t* path, Expectation* expect) {
  FILE* file = _wfopen(path, L"r");
  if (!file) return false;
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, file)) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    size_t colon = line.find(": ");
    if (colon == std::string::npos) {
      if (!line.empty()) expect->kind = line;
    } else {
      std::string key = line.substr(0, colon);
      std::wstring value = Unescape(Widen(line.substr(colon + 2)));
      if (IsSkinStep(key) || key == "shot") {
        expect->steps.emplace_back(key, value);
      } else {
        expect->values[key] = value;
      }
    }
  }
  std::fclose(file);
  return expect->kind == "box" || expect->kind == "window";
}

struct Windows {
  DWORD process;
  HWND box = nullptr;
  HWND main = nullptr;
};

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

std::wstring TextOf(HWND hwnd) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

BOOL CALLBACK Collect(HWND hwnd, LPARAM param) {
  auto* found = reinterpret_cast<Windows*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  if (process != found->process || !IsWindowVisible(hwnd) || ClassOf(hwnd) != L"#32770") return TRUE;
  if (GetDlgItem(hwnd, kMessageBoxTextId)) {
    found->box = hwnd;
  } else {
    found->main = hwnd;
  }
  return TRUE;
}

Windows Look(DWORD process) {
  Windows found{process};
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Waits until the program shows a box (or, when wantMain, its main window); false when the
// program ends or nothing comes in time.
bool WaitFor(HANDLE process, DWORD id, bool wantMain, Windows* found) {
  for (DWORD waited = 0; waited < kWaitMs; waited += 100) {
    *found = Look(id);
    if (found->box || (wantMain && found->main)) return true;
    if (WaitForSingleObject(process, 100) == WAIT_OBJECT_0) return false;
  }
  return false;
}

// Copies what the screen shows of the window into a 24-bit BMP file.
bool Screenshot(HWND hwnd, const wchar_t* path) {
  RECT rect;
  GetWindowRect(hwnd, &rect);
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return false;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  int stride = (width * 3 + 3) & ~3;
  std::vector<BYTE> pixels(static_cast<size_t>(stride) * height);
  GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
  FILE* out = _wfopen(path, L"wb");
  if (!out) return false;
  std::fwrite(&file, sizeof file, 1, out);
  std::fwrite(&info, sizeof info, 1, out);
  std::fwrite(pixels.data(), 1, pixels.size(), out);
  return std::fclose(out) == 0;
}

BOOL CALLBACK FindButton(HWND hwnd, LPARAM param) {
  if (ClassOf(hwnd) == L"Button" && IsWindowVisible(hwnd)) {
    *reinterpret_cast<HWND*>(param) = hwnd;
    return FALSE;
  }
  return TRUE;
}

int Fail(HANDLE process, const char* what) {
  std::fprintf(stderr, "FAIL: %s\n", what);
  TerminateProcess(process, 99);
  return 1;
}

bool Same(const char* what, const std::wstring& seen, const std::wstring& wanted) {
  std::printf("%s: \"%s\"\n", what, Narrow(seen).c_str());
  if (seen == wanted) return true;
  std::fprintf(stderr, "FAIL: %s should be \"%s\"\n", what, Narrow(wanted).c_str());
  return false;
}

// Runs the expect file's steps on the main window.
bool FollowSteps(const Expectation& expect, HWND main, DWORD process, const std::wstring& folder,
                 const std::wstring& screenshot) {
  std::wstring stem = screenshot.substr(0, screenshot.size() - std::min<size_t>(4, screenshot.size()));  // no ".bmp"
  for (const auto& [key, value] : expect.steps) {
    std::printf("step %s: %s\n", key.c_str(), Narrow(value).c_str());
    bool ok = key == "shot" ? Screenshot(main, (stem + L"-" + value + L".bmp").c_str())
                            : RunSkinStep(key, value, main, process, folder);
    if (!ok) return false;
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: person <program.exe> <expect file> <screenshot.bmp>\n");
    return 2;
  }
  Expectation expect;
  if (!ReadExpectation(argv[2], &expect)) {
    std::fprintf(stderr, "cannot read the expect file\n");
    return 2;
  }
  std::wstring program = argv[1];
  std::wstring folder = program.substr(0, program.find_last_of(L"\\/") + 1);
  std::wstring cmd = L"\"" + program + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) {
    std::fprintf(stderr, "cannot start the program (%lu)\n", GetLastError());
    return 1;
  }
  CloseHandle(pi.hThread);
  bool wantMain = expect.kind == "window";
  Windows found{};
  if (!WaitFor(pi.hProcess, pi.dwProcessId, wantMain, &found)) return Fail(pi.hProcess, "nothing was shown");
  Sleep(500);  // let the window finish painting before the screenshot
  bool ok = true;
  if (wantMain) {
    if (found.box) {
      std::printf("box: \"%s\"\n", Narrow(TextOf(GetDlgItem(found.box, kMessageBoxTextId))).c_str());
      return Fail(pi.hProcess, "a message box came instead of the window");
    }
    ok = Same("title", TextOf(found.main), expect.values["title"]);
    if (!Screenshot(found.main, argv[3])) ok = false;
    ok = FollowSteps(expect, found.main, pi.dwProcessId, folder, argv[3]) && ok;
    PostMessageW(found.main, WM_CLOSE, 0, 0);
  } else {
    ok = Same("caption", TextOf(found.box), expect.values["caption"]) &&
         Same("text", TextOf(GetDlgItem(found.box, kMessageBoxTextId)), expect.values["text"]);
    if (!Screenshot(found.box, argv[3])) ok = false;
    HWND button = nullptr;
    EnumChildWindows(found.box, FindButton, reinterpret_cast<LPARAM>(&button));
    if (!button) return Fail(pi.hProcess, "the box has no button");
    std::printf("pressing \"%s\"\n", Narrow(TextOf(button)).c_str());
    PostMessageW(button, BM_CLICK, 0, 0);
    if (!expect.steps.empty()) {
      bool shown = false;
      for (int tries = 0; tries < 100 && !shown; ++tries) {  // until the box has gone
        Sleep(100);
        shown = WaitFor(pi.hProcess, pi.dwProcessId, true, &found) && found.main && !found.box;
      }
      if (!shown) return Fail(pi.hProcess, "the main window did not show after the box");
      Sleep(500);  // let it finish painting
      ok = FollowSteps(expect, found.main, pi.dwProcessId, folder, argv[3]) && ok;
      PostMessageW(found.main, WM_CLOSE, 0, 0);
    }
  }
  if (WaitForSingleObject(pi.hProcess, kWaitMs) != WAIT_OBJECT_0) return Fail(pi.hProcess, "the program did not end");
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  std::printf("the program ended with code %lu\n", code);
  return ok && code == 0 ? 0 : 1;
}
