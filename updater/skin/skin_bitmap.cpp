/*
 * Provides the shared skin bitmap routines. LoadPictureFile reads a file into a movable global
 * block, lets OLE decode it through a stream that takes ownership of that block, and keeps a copy
 * of the decoded bitmap. CropBitmap cuts one control's picture from a full sheet. DrawSkinPicture
 * and DrawSkinText draw into a caller's context and restore the objects they select before
 * returning.
 */
#include "skin_bitmap.h"

#include <ole2.h>
#include <olectl.h>

namespace {

struct FileHandle {
  HANDLE handle;
  ~FileHandle() {
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  }
};

// Releases the interface on scope exit, so every early return in DecodeBitmap drops the stream and
// the picture.
template <class T>
struct ComRef {
  T* p = nullptr;
  ~ComRef() {
    if (p) p->Release();
  }
};

CString OpenFailure(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return L"the file was not found";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return L"the file is in use by another program";
    case ERROR_ACCESS_DENIED:
      return L"the file cannot be opened (access denied, or it is a folder)";
    default: {
      CString text;
      text.Format(L"the file cannot be opened (error %lu)", code);
      return text;
    }
  }
}

// Reads the whole file into a movable global block that the caller then owns; "" or why not.
CString ReadIntoGlobal(LPCWSTR path, HGLOBAL* block, DWORD* length) {
  // Share mode 0 refuses the open while another program holds the file, which OpenFailure then
  // reports as a file in use.
  FileHandle file{::CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (file.handle == INVALID_HANDLE_VALUE) return OpenFailure(::GetLastError());
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.handle, &size)) return L"the file size cannot be read";
  if (size.QuadPart == 0) return L"the file is empty";
  // The limit keeps length within a LONG, which OleLoadPicture takes as the stream size.
  if (size.QuadPart > 0x7FFFFFFF) return L"the file is too large for a picture";
  *length = static_cast<DWORD>(size.QuadPart);
  *block = ::GlobalAlloc(GMEM_MOVEABLE, *length);
  if (!*block) return L"there is not enough memory for the file";
  void* data = ::GlobalLock(*block);
  DWORD got = 0;
  // ReadFile is attempted only when the lock succeeded; a short read counts as a failure and frees
  // the block.
  BOOL read = data && ::ReadFile(file.handle, data, *length, &got, nullptr);
  if (data) ::GlobalUnlock(*block);
  if (!read || got != *length) {
    ::GlobalFree(*block);
    *block = nullptr;
    return L"the file cannot be read";
  }
  return L"";
}

// Decodes the picture and copies its bitmap, so that releasing the picture object (which
// destroys its own bitmap) leaves ours intact; "" or why not.
CString DecodeBitmap(HGLOBAL block, DWORD length, HBITMAP* bitmap) {
  ComRef<IStream> stream;
  // TRUE lets the stream free the block when it is released; if the stream cannot be made, it
  // never owned the block, so the block is freed here.
  if (FAILED(::CreateStreamOnHGlobal(block, TRUE, &stream.p))) {
    ::GlobalFree(block);
    return L"there is not enough memory for the file";
  }
  ComRef<IPicture> picture;
  if (FAILED(::OleLoadPicture(stream.p, static_cast<LONG>(length), FALSE, IID_IPicture,
                              reinterpret_cast<void**>(&picture.p))) ||
      !picture.p) {
    return L"the file is not a picture that can be loaded";
  }
  SHORT type = PICTYPE_UNINITIALIZED;
  OLE_HANDLE handle = 0;
  // Only bitmap pictures are accepted; icons and metafiles fail here.
  if (FAILED(picture.p->get_Type(&type)) || type != PICTYPE_BITMAP || FAILED(picture.p->get_Handle(&handle)) ||
      !handle) {
    return L"the picture is not a bitmap";
  }
  // GDI handles are 32-bit values, sign-extended on 64-bit Windows.
  auto source = reinterpret_cast<HBITMAP>(static_cast<LONG_PTR>(static_cast<LONG>(handle)));
  *bitmap = static_cast<HBITMAP>(::CopyImage(source, IMAGE_BITMAP, 0, 0, 0));
  return *bitmap ? L"" : L"there is not enough memory for the picture";
}

}  // namespace

void CropBitmap(CDC* dc, CBitmap* dest, CBitmap* src, RECT rect) {
  if (!src->GetSafeHandle()) return;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // dest is emptied before the size checks, so an invalid rect leaves it empty instead of stale.
  dest->DeleteObject();
  if (width <= 0 || height <= 0 || !dest->CreateCompatibleBitmap(dc, width, height)) return;
  CDC destDc;
  CDC srcDc;
  destDc.CreateCompatibleDC(dc);
  srcDc.CreateCompatibleDC(dc);
  HGDIOBJ oldDest = destDc.SelectObject(dest);
  HGDIOBJ oldSrc = srcDc.SelectObject(src);
  destDc.StretchBlt(0, 0, width, height, &srcDc, rect.left, rect.top, width, height, SRCCOPY);
  // Both bitmaps are deselected before the memory contexts are destroyed.
  destDc.SelectObject(oldDest);
  srcDc.SelectObject(oldSrc);
}

bool LoadPictureFile(LPCWSTR path, CBitmap* bitmap, SIZE* size, CString* error) {
  // Emptied first, so any failure path leaves the bitmap empty.
  bitmap->DeleteObject();
  HGLOBAL block = nullptr;
  DWORD length = 0;
  HBITMAP loaded = nullptr;
  CString why = ReadIntoGlobal(path, &block, &length);
  if (why.IsEmpty()) why = DecodeBitmap(block, length, &loaded);  // the stream takes the block
  if (!why.IsEmpty()) {
    if (error) *error = why;
    return false;
  }
  bitmap->Attach(loaded);
  BITMAP info{};
  // size is written only when the bitmap's dimensions can be read.
  if (size && bitmap->GetBitmap(&info)) *size = SIZE{info.bmWidth, info.bmHeight};
  return true;
}

BOOL CreateSkinFont(CFont* font, int height, int weight, LPCWSTR face) {
  return font->CreateFont(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
}

void DrawSkinPicture(CDC* target, CBitmap* picture, int width, int height, COLORREF missing) {
  if (width <= 0 || height <= 0) return;
  if (!picture->GetSafeHandle()) {
    RECT area{0, 0, width, height};
    // A brush is created and deleted on each call, so nothing is held between paints.
    HBRUSH brush = ::CreateSolidBrush(missing);
    ::FillRect(target->m_hDC, &area, brush);
    ::DeleteObject(brush);
    return;
  }
  CDC source;
  source.CreateCompatibleDC(target);
  HGDIOBJ old = source.SelectObject(picture);
  target->BitBlt(0, 0, width, height, &source, 0, 0, SRCCOPY);
  source.SelectObject(old);
}

void DrawSkinText(CDC* target, const CString& text, RECT rect, UINT format, COLORREF colour, int fontHeight,
                  int fontWeight, LPCWSTR face) {
  target->SetBkMode(TRANSPARENT);
  target->SetTextColor(colour);
  CFont font;
  CreateSkinFont(&font, fontHeight, fontWeight, face);
  // The font is a local object and is deselected before it is destroyed at the end of the call.
  HGDIOBJ old = target->SelectObject(&font);
  target->DrawText(text, &rect, format);
  target->SelectObject(old);
}
