// Helpers of the skin tests: a visible parent window, flat and patterned sheets, and the
// pixels of a device context or a window.
#pragma once

#include <windows.h>

#include <vector>

#include "framework/gdi.h"
#include "framework/window.h"

inline void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// A bitmap of width by height compatible with dc, each pixel colour(x, y).
template <class Colour>
void MakeSheet(CDC* dc, CBitmap* sheet, int width, int height, Colour colour) {
  sheet->DeleteObject();
  sheet->CreateCompatibleBitmap(dc, width, height);
  CDC memory;
  memory.CreateCompatibleDC(dc);
  HGDIOBJ old = memory.SelectObject(sheet);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) SetPixel(memory, x, y, colour(x, y));
  }
  memory.SelectObject(old);
}

inline void MakeFlatSheet(CDC* dc, CBitmap* sheet, int width, int height, COLORREF colour) {
  sheet->DeleteObject();
  sheet->CreateCompatibleBitmap(dc, width, height);
  CDC memory;
  memory.CreateCompatibleDC(dc);
  HGDIOBJ old = memory.SelectObject(sheet);
  RECT all{0, 0, width, height};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(memory, &all, brush);
  DeleteObject(brush);
  memory.SelectObject(old);
}

// The pixels of width by height from the origin of hdc, row by row, as COLORREF.
class Pixels {
 public:
  Pixels(HDC hdc, int width, int height) : m_width(width), m_height(height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, width, height, hdc, 0, 0, SRCCOPY);
    GdiFlush();
    const auto* raw = static_cast<const DWORD*>(bits);
    for (int i = 0; i < width * height; ++i) {
      DWORD p = raw[i];
      m_pixels.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(dib);
  }
  // The painted client area of a window.
  static Pixels OfWindow(CWnd& wnd) {
    UpdateWindow(wnd.m_hWnd);
    RECT client;
    wnd.GetClientRect(&client);
    HDC dc = GetDC(wnd.m_hWnd);
    Pixels pixels(dc, client.right, client.bottom);
    ReleaseDC(wnd.m_hWnd, dc);
    return pixels;
  }
  COLORREF At(int x, int y) const { return m_pixels[static_cast<size_t>(y * m_width + x)]; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int Count(COLORREF colour) const {
    int n = 0;
    for (COLORREF p : m_pixels) n += p == colour;
    return n;
  }
  // Columns [first, last] in which some pixel differs from background; first > last when none.
  void InkColumns(COLORREF background, int* first, int* last) const {
    *first = m_width;
    *last = -1;
    for (int y = 0; y < m_height; ++y) {
      for (int x = 0; x < m_width; ++x) {
        if (At(x, y) == background) continue;
        if (x < *first) *first = x;
        if (x > *last) *last = x;
      }
    }
  }

 private:
  int m_width;
  int m_height;
  std::vector<COLORREF> m_pixels;
};

// A visible top-level window to hold the controls under test. One is shared by all tests:
// showing and destroying a top-level window under Wine takes a long while.
class ParentWnd : public CWnd {
 public:
  static ParentWnd& Shared() {
    static ParentWnd parent;
    if (!parent.m_hWnd) parent.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, RECT{10, 10, 410, 210}, nullptr, 0);
    parent.commands.clear();
    return parent;
  }

  struct Command {
    WPARAM wparam;
    LPARAM lparam;
  };
  std::vector<Command> commands;

 protected:
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override {
    commands.push_back({wparam, lparam});
    return TRUE;
  }
};
