// Acts as a person in front of the updater: starts it and follows the steps of a script,
// one per line, then checks that the program ends with code 0.
// usage: person <program.exe> <script> <screenshot folder>
//
//   window              wait for the main window
//   title: T            its title must be T
//   shot: NAME          keep a screenshot of the main window as NAME.bmp (fails when it is gone)
//   wait: MS            pause
//   box                 wait for a message box, keep it as box.bmp and press its button;
//   caption: C          after "box": its caption and
//   text: T             its text must be these (\n for a line break); "label:" steps right
//                       after "box" check the window behind the box before it is pressed
//   close               close the main window
//   no-box              no message box may show now, and the program must still run
//   press: X Y          press the control at that point of the main window (BM_CLICK, no mouse)
//   after-journal: T    wait until the simulated bus's journal (hidsim.log) has a line with T
//   cut: F N            cut (or pad) file F of the program's folder to N bytes
//   delete: F           delete file F of the program's folder
//
// and the steps of skin_steps.h on the main window (size, pixels, ink, hover, tooltip, ...).
//
// A script that ends with "window" (and its title) takes a screenshot and closes the
// window. Lines starting with "journal:", "journal-order:", "no-journal:", "flash:",
// "firmware-size:", "file-size:", "copy:", "same:", "isp-log:", "no-isp-log:" or "folder:" are
// for the case runner; the driver skips them.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "skin_steps.h"

namespace {

constexpr int kMessageBoxTextId = 0xFFFF;  // the static control that holds a box's text
constexpr DWORD kWaitMs = 120000;          // the longest any wait of the program may take

struct Step {
  std::string key;    // window, title, shot, press, wait, box, caption, text, close, or a skin step
  std::wstring value;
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

bool ReadScript(const wchar_t* path, std::vector<Step>* steps) {
  FILE* file = _wfopen(path, L"r");
  if (!file) return false;
  char buffer[1024];
  bool ok = true;
  while (std::fgets(buffer, sizeof buffer, file)) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.empty()) continue;
    size_t colon = line.find(": ");
    std::string key = colon == std::string::npos ? line : line.substr(0, colon);
    static const char* const forRunner[] = {"journal",   "journal-order", "no-journal", "flash",      "firmware-size",
                                            "file-size", "copy",          "same",       "isp-log",    "no-isp-log",
                                            "folder"};
    bool runners = false;
    for (const char* k : forRunner) runners = runners || key == k;
    if (runners) continue;
    std::wstring value = colon == std::string::npos ? L"" : Unescape(Widen(line.substr(colon + 2)));
    static const char* const known[] = {"window", "title", "shot",  "press",         "wait", "box", "caption",
                                        "text",   "close", "after-journal", "cut",   "delete", "no-box"};
    bool isKnown = IsSkinStep(key);
    for (const char* k : known) isKnown = isKnown || key == k;
    if (!isKnown) {
      std::fprintf(stderr, "unknown step: %s\n", line.c_str());
      ok = false;
    }
    steps->push_back({key, value});
  }
  std::fclose(file);
  if (ok && !steps->empty() && (steps->back().key == "window" || steps->back().key == "title")) {
    steps->push_back({"shot", L"window"});
    steps->push_back({"close", L""});
  }
  return ok && !steps->empty();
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

// The first visible button of a window.
BOOL CALLBACK FindButton(HWND hwnd, LPARAM param) {
  if (ClassOf(hwnd) != L"Button" || !IsWindowVisible(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(param) = hwnd;
  return FALSE;
}

HWND Button(HWND parent) {
  HWND found = nullptr;
  EnumChildWindows(parent, FindButton, reinterpret_cast<LPARAM>(&found));
  return found;
}

bool Same(const char* what, const std::wstring& seen, const std::wstring& wanted) {
  std::printf("%s: \"%s\"\n", what, Narrow(seen).c_str());
  if (seen == wanted) return true;
  std::fprintf(stderr, "FAIL: %s should be \"%s\"\n", what, Narrow(wanted).c_str());
  return false;
}

class Person {
 public:
  Person(HANDLE process, DWORD id, std::wstring folder, std::wstring programFolder)
      : m_process(process), m_id(id), m_folder(std::move(folder)), m_programFolder(std::move(programFolder)) {}

  // Runs the steps; false at the first one that fails.
  bool Follow(const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step& step = steps[i];
      if (step.key == "box") {
        if (!Box(steps, &i)) return false;
      } else if (!Do(step)) {
        return false;
      }
    }
    return true;
  }

 private:
  bool Do(const Step& step) {
    if (step.key == "window") {
      if (!WaitFor(true)) return Fail("the main window did not come");
      for (int tries = 0; m_found.box && m_found.box == m_lastBox && tries < 50; ++tries) {
        Sleep(100);  // the box just pressed is still closing
        if (!WaitFor(true)) return Fail("the main window did not come");
      }
      if (m_found.box) {
        std::printf("box: \"%s\"\n", Narrow(TextOf(GetDlgItem(m_found.box, kMessageBoxTextId))).c_str());
        return Fail("a message box came instead of the window");
      }
      Sleep(500);  // let the window finish painting
      return true;
    }
    if (step.key == "title") return Same("title", TextOf(m_found.main), step.value);
    if (step.key == "shot") {
      if (!m_found.main || !IsWindow(m_found.main) || !IsWindowVisible(m_found.main)) {
        return Fail("the main window is gone");
      }
      if (!Screenshot(m_found.main, (m_folder + step.value + L".bmp").c_str())) return Fail("no screenshot of the main window");
      return true;
    }
    if (step.key == "press") return Press(step.value);
    if (IsSkinStep(step.key)) {
      return m_found.main ? RunSkinStep(step.key, step.value, m_found.main, m_id, m_programFolder)
                          : Fail("no main window for the step");
    }
    if (step.key == "wait") {
      Sleep(static_cast<DWORD>(_wtoi(step.value.c_str())));
      return true;
    }
    if (step.key == "close") {
      PostMessageW(m_found.main, WM_CLOSE, 0, 0);
      return true;
    }
    if (step.key == "no-box") return NoBox();
    if (step.key == "after-journal") return AfterJournal(Narrow(step.value));
    if (step.key == "cut" || step.key == "delete") return ChangeFile(step.key, step.value);
    return Fail("caption or text without a box before it");
  }

  bool NoBox() {
    if (WaitForSingleObject(m_process, 0) == WAIT_OBJECT_0) return Fail("the program has ended");
    if (Look(m_id).box) return Fail("a message box shows");
    std::printf("no box shows, and the program runs\n");
    return true;
  }

  // Waits until the bus journal has a line with text.
  bool AfterJournal(const std::string& text) {
    for (DWORD waited = 0; waited < kWaitMs; waited += 50) {
      if (JournalHas(text)) {
        std::printf("the journal has \"%s\"\n", text.c_str());
        return true;
      }
      if (WaitForSingleObject(m_process, 50) == WAIT_OBJECT_0) break;
    }
    return Fail("the journal line did not come");
  }

  bool JournalHas(const std::string& text) const {
    FILE* file = _wfopen((m_programFolder + L"hidsim.log").c_str(), L"rb");
    if (!file) return false;
    char line[1024];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, file)) found = std::strstr(line, text.c_str()) != nullptr;
    std::fclose(file);
    return found;
  }

  // cut: F N, delete: F on files of the program's folder.
  bool ChangeFile(const std::string& key, const std::wstring& args) {
    wchar_t first[MAX_PATH] = {}, second[MAX_PATH] = {};
    int n = swscanf(args.c_str(), L"%259ls %259ls", first, second);
    std::wstring a = m_programFolder + first;
    std::printf("%s %s\n", key.c_str(), Narrow(args).c_str());
    if (key == "delete" && n == 1) return DeleteFileW(a.c_str()) || Fail("cannot delete the file");
    if (key == "cut" && n == 2) return Cut(a, _wtoi64(second));
    return Fail("cut needs F N, delete needs F");
  }

  bool Cut(const std::wstring& path, long long size) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Fail("cannot open the file to cut");
    LARGE_INTEGER at{};
    at.QuadPart = size;
    bool cut = SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return cut || Fail("cannot cut the file");
  }

  // A skinned button has no caption to find it by: it is pressed at its place.
  bool Press(const std::wstring& where) {
    POINT point{};
    if (!m_found.main || swscanf(where.c_str(), L"%ld %ld", &point.x, &point.y) != 2) return Fail("press needs X Y");
    HWND control = ChildWindowFromPointEx(m_found.main, point, CWP_SKIPINVISIBLE);
    if (!control || control == m_found.main) return Fail("no control lies there");
    std::printf("pressing the control at %s\n", Narrow(where).c_str());
    PostMessageW(control, BM_CLICK, 0, 0);
    return true;
  }

  // Waits for a box, checks the caption and text steps that follow it, keeps a screenshot
  // and presses the box's button.
  bool Box(const std::vector<Step>& steps, size_t* i) {
    DWORD started = GetTickCount();
    if (!WaitFor(false)) return Fail("no message box came");
    std::printf("a box came after %lu ms\n", GetTickCount() - started);
    Sleep(300);
    bool ok = true;
    while (*i + 1 < steps.size() && (steps[*i + 1].key == "caption" || steps[*i + 1].key == "text" ||
                                      steps[*i + 1].key == "label")) {
      const Step& check = steps[++*i];
      if (check.key == "label") {  // what the window shows behind the box
        ok = (m_found.main && RunSkinStep(check.key, check.value, m_found.main, m_id, m_programFolder)) && ok;
        continue;
      }
      std::wstring seen = check.key == "caption" ? TextOf(m_found.box) : TextOf(GetDlgItem(m_found.box, kMessageBoxTextId));
      ok = Same(check.key.c_str(), seen, check.value) && ok;
    }
    if (!Screenshot(m_found.box, (m_folder + L"box.bmp").c_str())) ok = false;
    HWND button = Button(m_found.box);
    if (!button) return Fail("the box has no button");
    std::printf("pressing \"%s\"\n", Narrow(TextOf(button)).c_str());
    PostMessageW(button, BM_CLICK, 0, 0);
    m_lastBox = m_found.box;
    Sleep(200);
    return ok;
  }

  // Waits until the program shows a box (or, when wantMain, its main window); false when
  // the program ends or nothing comes in time.
  bool WaitFor(bool wantMain) {
    for (DWORD waited = 0; waited < kWaitMs; waited += 100) {
      Windows found = Look(m_id);
      if (found.main) m_found.main = found.main;
      m_found.box = found.box;
      if (found.box || (wantMain && found.main)) return true;
      if (WaitForSingleObject(m_process, 100) == WAIT_OBJECT_0) return false;
    }
    return false;
  }

  bool Fail(const char* what) {
    std::fprintf(stderr, "FAIL: %s\n", what);
    return false;
  }

  HANDLE m_process;
  DWORD m_id;
  std::wstring m_folder;
  std::wstring m_programFolder;
  Windows m_found{};
  HWND m_lastBox = nullptr;  // the box pressed last
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: person <program.exe> <script> <screenshot folder>\n");
    return 2;
  }
  std::vector<Step> steps;
  if (!ReadScript(argv[2], &steps)) {
    std::fprintf(stderr, "cannot read the script\n");
    return 2;
  }
  std::wstring program = argv[1];
  std::wstring folder = program.substr(0, program.find_last_of(L"\\/") + 1);
  std::wstring shots = argv[3];
  if (!shots.empty() && shots.back() != L'\\') shots += L'\\';
  std::wstring cmd = L"\"" + program + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) {
    std::fprintf(stderr, "cannot start the program (%lu)\n", GetLastError());
    return 1;
  }
  CloseHandle(pi.hThread);
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExW(&version);
  std::printf("windows version: %lu.%lu\n", version.dwMajorVersion, version.dwMinorVersion);
  Person person(pi.hProcess, pi.dwProcessId, shots, folder);
  if (!person.Follow(steps)) {
    TerminateProcess(pi.hProcess, 99);
    return 1;
  }
  if (WaitForSingleObject(pi.hProcess, kWaitMs) != WAIT_OBJECT_0) {
    std::fprintf(stderr, "FAIL: the program did not end\n");
    TerminateProcess(pi.hProcess, 99);
    return 1;
  }
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  std::printf("the program ended with code %lu\n", code);
  return code == 0 ? 0 : 1;
}
