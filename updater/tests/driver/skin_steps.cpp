/*
 * Carries out the skin steps of the person driver: IsSkinStep tells which keys belong here, and
 * RunSkinStep dispatches one step on the program's main window. Pixel checks copy the window's
 * client area from the screen into a Grid, load a BMP from the program's folder into the same
 * top-down COLORREF form through Read, and compare them pixel by pixel. Mouse steps move the real
 * cursor with SetCursorPos and click through SendInput, so the window must be on screen and
 * uncovered. Text checks read the other process's windows with WM_GETTEXT. Each check prints what
 * it saw and reports failure through Fail.
 */
#include "skin_steps.h"

#include <cstdio>
#include <sstream>
#include <vector>

namespace {

// CheckTooltip looks every 100 ms until this many milliseconds pass, so it makes at most 150
// looks.
constexpr DWORD kTooltipWaitMs = 15000;

// The first call asks for the size including the terminator, because the length is -1, and the
// resize drops that NUL. For example, L"ab" gives n = 3 and then "ab".
std::string Narrow(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), n, nullptr, nullptr);
  narrow.resize(static_cast<size_t>(n - 1));
  return narrow;
}

// Prints and returns false, so callers can write "return Fail(...)" or "ok || Fail(...)".
bool Fail(const std::string& what) {
  std::fprintf(stderr, "FAIL: %s\n", what.c_str());
  return false;
}

// Pixels as COLORREF values, row by row from the top.
struct Grid {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;
  // The index is row-major with no bounds check, so callers test their region against width and
  // height first. For example, with width 100, pixel (3, 2) is at index 203.
  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Grid Read(HDC dc, HBITMAP bitmap, int width, int height) {
  Grid grid{width, height, std::vector<COLORREF>(static_cast<size_t>(width) * height)};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height asks GetDIBits for a top-down image, so row 0 of raw is the top row,
  // matching Grid.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  // At 32 bits a row has no padding, so raw holds exactly width*height DWORDs.
  info.bmiHeader.biBitCount = 32;
  std::vector<DWORD> raw(grid.pixels.size());
  GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), raw.data(), &info, DIB_RGB_COLORS);
  // Each DWORD is 0x00RRGGBB, while a COLORREF keeps red in the low byte. For example, 0x00112233
  // becomes RGB(0x11, 0x22, 0x33).
  for (size_t i = 0; i < raw.size(); ++i) grid.pixels[i] = RGB((raw[i] >> 16) & 0xFF, (raw[i] >> 8) & 0xFF, raw[i] & 0xFF);
  return grid;
}

// What the screen shows of the window's client area.
Grid Capture(HWND main) {
  RECT client;
  // The client rect starts at 0,0, so right and bottom are the width and height.
  GetClientRect(main, &client);
  POINT origin{0, 0};
  // This gives the screen position of the client's top-left corner, so the frame and title bar are
  // left out of the copy.
  ClientToScreen(main, &origin);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // The copy comes from the screen, so anything lying over the window is captured with it.
  BitBlt(memory, 0, 0, client.right, client.bottom, screen, origin.x, origin.y, SRCCOPY);
  // The bitmap is deselected before Read, because GetDIBits must not read a bitmap that is
  // selected into a DC.
  SelectObject(memory, old);
  Grid grid = Read(memory, bitmap, client.right, client.bottom);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return grid;
}

bool LoadPicture(const std::wstring& path, Grid* grid) {
  // LR_LOADFROMFILE treats the path as a file name, and LR_CREATEDIBSECTION keeps the file's
  // pixels as a DIB section.
  auto bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (!bitmap) return Fail("cannot read the picture " + Narrow(path));
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  // The screen DC only serves as the DC that GetDIBits needs for the conversion.
  HDC screen = GetDC(nullptr);
  *grid = Read(screen, bitmap, info.bmWidth, info.bmHeight);
  ReleaseDC(nullptr, screen);
  DeleteObject(bitmap);
  return true;
}

struct Region {
  std::wstring picture;
  RECT rect;
};

// The picture name cannot hold spaces, because >> stops at whitespace. For example, "skin.bmp 10
// 20 30 5" gives left 10, top 20, right 40 and bottom 25.
bool ParseRegion(const std::wstring& value, Region* region) {
  std::wistringstream in(value);
  int x = 0, y = 0, w = 0, h = 0;
  if (!(in >> region->picture >> x >> y >> w >> h) || w <= 0 || h <= 0) return Fail("a region needs PICTURE X Y W H");
  region->rect = RECT{x, y, x + w, y + h};
  return true;
}

// Prints the colour as RRGGBB, so RGB(255, 0, 16) becomes "FF0010".
std::string Hex(COLORREF c) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

// Counts the pixels of the region where the screen and the picture differ.
bool Compare(HWND main, const std::wstring& folder, const std::wstring& value, bool wantSame) {
  Region region;
  Grid picture;
  if (!ParseRegion(value, &region) || !LoadPicture(folder + region.picture, &picture)) return false;
  Grid shown = Capture(main);
  const RECT& r = region.rect;
  // right and bottom are exclusive, so right == width still reaches only the last column.
  if (r.right > shown.width || r.bottom > shown.height || r.right > picture.width || r.bottom > picture.height) {
    return Fail("the region lies outside the window or the picture");
  }
  int differ = 0;
  std::string first;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      // Colours must match exactly: a single changed pixel counts.
      if (shown.At(x, y) == picture.At(x, y)) continue;
      // The post-increment sees 0 only on the first difference, so only that pixel is described,
      // while differ counts all of them.
      if (differ++ == 0) {
        first = "(" + std::to_string(x) + "," + std::to_string(y) + ") shows " + Hex(shown.At(x, y)) + ", the picture " +
                Hex(picture.At(x, y));
      }
    }
  }
  std::printf("%s %s: %d pixels differ%s%s\n", wantSame ? "pixels" : "ink", Narrow(value).c_str(), differ,
              differ ? ", first " : "", first.c_str());
  // "pixels" wants no difference at all, and "ink" wants at least one, meaning something is drawn
  // over the picture.
  if (wantSame && differ) return Fail("the region does not show the picture");
  if (!wantSame && !differ) return Fail("nothing is drawn over the picture");
  return true;
}

bool CheckSize(HWND main, const std::wstring& folder, const std::wstring& picturePath) {
  Grid picture;
  if (!LoadPicture(folder + picturePath, &picture)) return false;
  RECT window;
  GetWindowRect(main, &window);
  // The whole window rectangle, frame included, is compared with the picture.
  int width = window.right - window.left, height = window.bottom - window.top;
  std::printf("window %dx%d, %s %dx%d\n", width, height, Narrow(picturePath).c_str(), picture.width, picture.height);
  return width == picture.width && height == picture.height ? true : Fail("the window does not have the picture's size");
}

bool CheckMinimumSize(HWND main, const std::wstring& value) {
  std::wistringstream in(value);
  int width = 0, height = 0;
  if (!(in >> width >> height)) return Fail("min-size needs W H");
  RECT window;
  GetWindowRect(main, &window);
  std::printf("window %ldx%ld\n", window.right - window.left, window.bottom - window.top);
  // Besides being large enough, the window must be visible.
  return window.right - window.left >= width && window.bottom - window.top >= height && IsWindowVisible(main)
             ? true
             : Fail("the window is smaller than that or hidden");
}

// Reads X Y in client coordinates and an optional following word into rest, then turns the point
// into screen coordinates for SetCursorPos.
bool ParsePoint(HWND main, const std::wstring& value, POINT* point, std::wstring* rest = nullptr) {
  std::wistringstream in(value);
  if (!(in >> point->x >> point->y)) return Fail("a point needs X Y");
  if (rest) in >> *rest;
  ClientToScreen(main, point);
  return true;
}

// Moves the mouse the way a hand does: from outside the window onto the point.
void MoveMouseTo(HWND main, POINT point) {
  // The window is brought to the front so that the cursor lands on it.
  SetForegroundWindow(main);
  RECT window;
  GetWindowRect(main, &window);
  // Starting 20 px beyond the bottom-right corner puts the cursor outside the window first, so
  // reaching the point is a move into the window.
  SetCursorPos(window.right + 20, window.bottom + 20);
  Sleep(150);
  SetCursorPos(point.x - 2, point.y - 2);
  Sleep(150);
  SetCursorPos(point.x, point.y);
  Sleep(300);
}

// Neither event carries coordinates, so the click lands at the current cursor position:
// MoveMouseTo must come first.
void Click() {
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &input[0], sizeof(INPUT));
  Sleep(100);
  SendInput(1, &input[1], sizeof(INPUT));
  Sleep(300);
}

struct TipSearch {
  DWORD process;
  HWND shown = nullptr;
};

// Returning FALSE ends EnumWindows at the first visible tooltip window of the process.
BOOL CALLBACK FindShownTip(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<TipSearch*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  if (process == search->process && IsWindowVisible(hwnd) && std::wstring(name) == L"tooltips_class32") {
    search->shown = hwnd;
    return FALSE;
  }
  return TRUE;
}

bool CheckTooltip(DWORD process, const std::wstring& text) {
  for (DWORD waited = 0; waited < kTooltipWaitMs; waited += 100) {
    TipSearch search{process};
    EnumWindows(FindShownTip, reinterpret_cast<LPARAM>(&search));
    if (search.shown) {
      // Sent, not GetWindowText: that reads only the caption of another process's window.
      wchar_t shown[256] = {};
      DWORD_PTR got = 0;
      // wParam 256 bounds the copy to the buffer, terminator included. SMTO_ABORTIFHUNG with 5000
      // ms keeps a hung program from blocking the driver.
      SendMessageTimeoutW(search.shown, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(shown), SMTO_ABORTIFHUNG, 5000, &got);
      std::printf("tooltip: \"%s\"\n", Narrow(shown).c_str());
      // The first tooltip found decides the result; the loop does not wait for its text to change.
      return text == shown ? true : Fail("the tooltip should say \"" + Narrow(text) + "\"");
    }
    Sleep(100);
  }
  return Fail("no tooltip showed");
}

// The child window at a point of the main window's client area.
HWND ControlAt(HWND main, POINT point) {
  // The point is in client coordinates. Only direct, visible children are found, and the main
  // window itself counts as no control.
  HWND control = ChildWindowFromPointEx(main, point, CWP_SKIPINVISIBLE);
  return control == main ? nullptr : control;
}

// The text of another process's window (sent: GetWindowText reads only captions there).
std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  DWORD_PTR got = 0;
  // Longer texts are cut to 255 characters.
  SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, &got);
  return text;
}

// "X Y TEXT": the label there shows TEXT (empty when nothing follows the point).
bool CheckLabel(HWND main, const std::wstring& value) {
  std::wistringstream in(value);
  POINT point{};
  if (!(in >> point.x >> point.y)) return Fail("label needs X Y TEXT");
  std::wstring want;
  // The rest of the line is the wanted text, with one leading space dropped. So "10 20 Ready"
  // wants "Ready", and "10 20" wants an empty text.
  std::getline(in, want);
  if (!want.empty() && want[0] == L' ') want.erase(0, 1);
  HWND control = ControlAt(main, point);
  if (!control) return Fail("no label lies there");
  std::wstring shown = TextOf(control);
  std::printf("the label at %ld %ld says \"%s\"\n", point.x, point.y, Narrow(shown).c_str());
  return shown == want ? true : Fail("the label should say \"" + Narrow(want) + "\"");
}

// "PICTURE X Y W H left|centre|right": the ink drawn over the picture in the region sits at
// that side (or in the middle, its margins within two pixels of each other).
bool CheckAlignment(HWND main, const std::wstring& folder, const std::wstring& value) {
  std::wistringstream in(value);
  std::wstring picturePath, want;
  int x = 0, y = 0, w = 0, h = 0;
  if (!(in >> picturePath >> x >> y >> w >> h >> want) || w <= 0 || h <= 0) {
    return Fail("align needs PICTURE X Y W H left|centre|right");
  }
  Grid picture;
  if (!LoadPicture(folder + picturePath, &picture)) return false;
  Grid shown = Capture(main);
  if (x + w > shown.width || y + h > shown.height || x + w > picture.width || y + h > picture.height) {
    return Fail("the region lies outside the window or the picture");
  }
  int first = -1, last = -1;
  // Each column stops at its first differing row, so first is the leftmost column with ink and
  // last the rightmost.
  for (int column = x; column < x + w; ++column) {
    for (int row = y; row < y + h; ++row) {
      if (shown.At(column, row) == picture.At(column, row)) continue;
      if (first < 0) first = column;
      last = column;
      break;
    }
  }
  if (first < 0) return Fail("nothing is drawn over the picture");
  // For example, with x = 10 and w = 100 (columns 10..109) and ink at 40..79, left = 30 and right
  // = 30, so the result is centre. Ink at 12..50 gives 2 against 59, so the result is left.
  int left = first - x, right = x + w - 1 - last;
  std::string seen = left + 2 < right ? "left" : right + 2 < left ? "right" : "centre";
  std::printf("ink at %d..%d of %d..%d: %s\n", first, last, x, x + w - 1, seen.c_str());
  // want must match exactly: "left", "right" or "centre".
  return Narrow(want) == seen ? true : Fail("the ink should sit " + Narrow(want));
}

bool CheckEnabled(HWND main, const std::wstring& value) {
  POINT point;
  std::wstring want;
  if (!ParsePoint(main, value, &point, &want)) return false;
  // ParsePoint gives screen coordinates, and ChildWindowFromPointEx needs client ones. Any word
  // but "yes" expects a disabled control.
  ScreenToClient(main, &point);
  HWND control = ChildWindowFromPointEx(main, point, CWP_SKIPINVISIBLE);
  if (!control || control == main) return Fail("no control lies there");
  bool enabled = IsWindowEnabled(control);
  std::printf("the control at %s is %s\n", Narrow(value).c_str(), enabled ? "enabled" : "disabled");
  return enabled == (want == L"yes") ? true : Fail("the control should be " + Narrow(want == L"yes" ? L"enabled" : L"disabled"));
}

}  // namespace

// Person's ReadScript accepts these keys. "label" is also checked by Box behind a message box.
bool IsSkinStep(const std::string& key) {
  for (const char* step :
       {"size", "min-size", "pixels", "ink", "hover", "tooltip", "click-at", "enabled", "label", "align"}) {
    if (key == step) return true;
  }
  return false;
}

bool RunSkinStep(const std::string& key, const std::wstring& value, HWND main, DWORD process,
                 const std::wstring& programFolder) {
  if (key == "size") return CheckSize(main, programFolder, value);
  if (key == "min-size") return CheckMinimumSize(main, value);
  if (key == "pixels" || key == "ink") return Compare(main, programFolder, value, key == "pixels");
  // The tooltip step searches the whole process rather than the main window, since tooltips are
  // top-level windows.
  if (key == "tooltip") return CheckTooltip(process, value);
  if (key == "enabled") return CheckEnabled(main, value);
  if (key == "label") return CheckLabel(main, value);
  if (key == "align") return CheckAlignment(main, programFolder, value);
  POINT point;
  // Only "hover" and "click-at" reach this point; any other key is also treated as a point.
  if (!ParsePoint(main, value, &point)) return false;
  MoveMouseTo(main, point);
  // "hover" just leaves the mouse resting at the point; "click-at" also presses and releases
  // there.
  if (key == "click-at") Click();
  return true;
}
