/*
 * Tests the skin's bitmap helpers. CropBitmap copies a rectangle of a sheet into a bitmap whose
 * old picture it replaces. LoadPictureFile reads a file into a bitmap and its size, and gives a
 * reason on failure. BmpFile and IconFile build the inputs in memory, TestFolder writes them to
 * disk, and PixelOf reads pixels back through a memory context.
 */
#include "skin/skin_bitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../unit/test_folder.h"
#include "skin_test_util.h"

namespace {

// Each pixel's red and green carry its x and y, so a copy taken from the wrong place shows in the
// colour.
COLORREF Pattern(int x, int y) { return RGB(x & 0xFF, y & 0xFF, 0x80); }

// A 24-bit BMP file of width by height, each pixel Pattern(x, y).
std::string BmpFile(int width, int height) {
  // Each BMP row is padded to a multiple of 4 bytes, so width 4 needs 12 bytes and width 40 needs
  // 120.
  const int stride = (width * 3 + 3) & ~3;
  std::string image(static_cast<size_t>(stride * height), '\0');
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      COLORREF c = Pattern(x, y);
      // BMP rows run bottom-up, so row y is stored at row height - 1 - y, with blue first.
      size_t at = static_cast<size_t>((height - 1 - y) * stride + x * 3);  // bottom-up
      image[at] = static_cast<char>(GetBValue(c));
      image[at + 1] = static_cast<char>(GetGValue(c));
      image[at + 2] = static_cast<char>(GetRValue(c));
    }
  }
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  file.bfType = 0x4D42;
  // The pixel data starts right after the two headers.
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + static_cast<DWORD>(image.size());
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  return std::string(reinterpret_cast<const char*>(&file), sizeof file) +
         std::string(reinterpret_cast<const char*>(&info), sizeof info) + image;
}

// A 16 by 16 icon file: a picture, but not a bitmap.
std::string IconFile() {
  const int side = 16;
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = side;
  info.biHeight = side * 2;  // colour and mask
  info.biPlanes = 1;
  info.biBitCount = 32;
  std::string colour(side * side * 4, '\x40');
  // One mask row of 16 one-bit pixels takes 4 padded bytes, for each of the 16 rows.
  std::string mask(side * 4, '\0');
  std::string image = std::string(reinterpret_cast<const char*>(&info), sizeof info) + colour + mask;
  // An icon directory of one image, followed by that image's 16-byte entry.
  const unsigned char dir[6] = {0, 0, 1, 0, 1, 0};
  unsigned char entry[16] = {side, side, 0, 0, 1, 0, 32, 0};
  // The image begins after the 6-byte directory and the entry, at offset 22.
  DWORD size = static_cast<DWORD>(image.size()), offset = 6 + 16;
  memcpy(entry + 8, &size, 4);
  memcpy(entry + 12, &offset, 4);
  return std::string(reinterpret_cast<const char*>(dir), 6) + std::string(reinterpret_cast<const char*>(entry), 16) +
         image;
}

class SkinBitmap : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(parent.m_hWnd, nullptr); }
  COLORREF PixelOf(CBitmap& bitmap, int x, int y) {
    CClientDC dc(&parent);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    HGDIOBJ old = memory.SelectObject(&bitmap);
    COLORREF c = GetPixel(memory, x, y);
    memory.SelectObject(old);
    return c;
  }
  SIZE SizeOf(const CBitmap& bitmap) {
    BITMAP info{};
    // An empty or invalid bitmap reads as 0 by 0.
    return bitmap.GetBitmap(&info) ? SIZE{info.bmWidth, info.bmHeight} : SIZE{0, 0};
  }
  ParentWnd& parent = ParentWnd::Shared();
};

TEST_F(SkinBitmap, CropCopiesTheRectangle) {
  CClientDC dc(&parent);
  CBitmap sheet, crop, old;
  MakeSheet(&dc, &sheet, 200, 100, Pattern);
  MakeFlatSheet(&dc, &crop, 5, 5, RGB(1, 2, 3));
  HGDIOBJ previous = crop.GetSafeHandle();
  // Crops 100 by 32 from (10, 20), so crop pixel (0, 0) must come from (10, 20) and (99, 31) from
  // (109, 51).
  CropBitmap(&dc, &crop, &sheet, RECT{10, 20, 110, 52});
  EXPECT_EQ(SizeOf(crop).cx, 100);
  EXPECT_EQ(SizeOf(crop).cy, 32);
  EXPECT_EQ(PixelOf(crop, 0, 0), Pattern(10, 20));
  EXPECT_EQ(PixelOf(crop, 99, 31), Pattern(109, 51));
  EXPECT_EQ(GetObjectType(previous), 0u);  // the bitmap it held is deleted
}

TEST_F(SkinBitmap, CropFromAnEmptySheetChangesNothing) {
  CClientDC dc(&parent);
  CBitmap empty, crop;
  MakeFlatSheet(&dc, &crop, 5, 5, RGB(1, 2, 3));
  HGDIOBJ kept = crop.GetSafeHandle();
  // With an empty source, the crop keeps its old handle and pixels.
  CropBitmap(&dc, &crop, &empty, RECT{0, 0, 3, 3});
  EXPECT_EQ(crop.GetSafeHandle(), kept);
  EXPECT_EQ(PixelOf(crop, 4, 4), RGB(1, 2, 3));
}

TEST_F(SkinBitmap, LoadGivesAPictureOfItsOwn) {
  TestFolder folder;
  std::wstring path = folder.Write(L"sheet.bmp", BmpFile(120, 70));
  CBitmap bitmap;
  SIZE size{0, 0};
  CString why;
  // A failure puts its reason into why, which the message then shows.
  ASSERT_TRUE(LoadPictureFile(path.c_str(), &bitmap, &size, &why)) << why.str().c_str();
  EXPECT_EQ(size.cx, 120);
  EXPECT_EQ(size.cy, 70);
  // The picture object is gone; the bitmap must still be whole.
  EXPECT_EQ(GetObjectType(bitmap.GetSafeHandle()), static_cast<DWORD>(OBJ_BITMAP));
  EXPECT_EQ(PixelOf(bitmap, 0, 0), Pattern(0, 0));
  EXPECT_EQ(PixelOf(bitmap, 119, 69), Pattern(119, 69));
  EXPECT_EQ(PixelOf(bitmap, 37, 11), Pattern(37, 11));
  // Both the size and the reason may be left out.
  EXPECT_TRUE(LoadPictureFile(path.c_str(), &bitmap, nullptr));  // no size wanted
}

struct BadPicture {
  const char* name;
  std::function<std::wstring(const TestFolder&)> make;  // the path to load
  const wchar_t* reason;                                // part of the reason given
};

class LoadFailure : public SkinBitmap, public ::testing::WithParamInterface<BadPicture> {};

TEST_P(LoadFailure, LeavesAnEmptyBitmapAndSaysWhy) {
  TestFolder folder;
  std::wstring path = GetParam().make(folder);
  HANDLE lock = INVALID_HANDLE_VALUE;
  // Only the Locked case holds the file open with no sharing, so the loader cannot open it while
  // the handle is held.
  if (std::string(GetParam().name) == "Locked") {
    lock = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  }
  CClientDC dc(&parent);
  CBitmap bitmap;
  MakeFlatSheet(&dc, &bitmap, 4, 4, RGB(9, 9, 9));  // what an earlier load left
  // The size is preset to 7 by 7 to show that a failed load leaves it untouched.
  SIZE size{7, 7};
  CString why;
  EXPECT_FALSE(LoadPictureFile(path.c_str(), &bitmap, &size, &why));
  if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
  // A failed load empties the bitmap, dropping the picture an earlier load left.
  EXPECT_EQ(bitmap.GetSafeHandle(), nullptr);
  EXPECT_EQ(size.cx, 7);
  EXPECT_EQ(size.cy, 7);
  // The reason need only contain the given phrase.
  EXPECT_GE(why.Find(GetParam().reason), 0) << why.str().c_str();
}

// Each case fails a different way: a missing file, a folder, an empty file, a locked file, plain
// text, a BMP cut to its first 30 bytes so its headers end early, and an icon that is a picture
// but not a bitmap.
INSTANTIATE_TEST_SUITE_P(
    Files, LoadFailure,
    ::testing::Values(
        BadPicture{"Missing", [](const TestFolder& f) { return f.path() + L"none.bmp"; }, L"not found"},
        BadPicture{"Folder", [](const TestFolder& f) { return f.path(); }, L"cannot be opened"},
        BadPicture{"Empty", [](const TestFolder& f) { return f.Write(L"empty.bmp", ""); }, L"empty"},
        BadPicture{"Locked", [](const TestFolder& f) { return f.Write(L"locked.bmp", BmpFile(4, 4)); }, L"in use"},
        BadPicture{"Text", [](const TestFolder& f) { return f.Write(L"text.bmp", "not a picture at all"); },
                   L"not a picture"},
        BadPicture{"Truncated", [](const TestFolder& f) { return f.Write(L"cut.bmp", BmpFile(40, 40).substr(0, 30)); },
                   L"not a picture"},
        BadPicture{"Icon", [](const TestFolder& f) { return f.Write(L"icon.ico", IconFile()); }, L"not a bitmap"}),
    [](const ::testing::TestParamInfo<BadPicture>& info) { return std::string(info.param.name); });

}  // namespace
