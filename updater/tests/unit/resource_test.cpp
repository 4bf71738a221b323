// The release program's resources: the main dialog's template and the icon.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Opens the built program, whose path is read from an environment variable, only to read its
// resources.
class Resources : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("PELLWORTH_EXE");
    ASSERT_NE(exe, nullptr);
    // The variable holds a slash-separated path without a drive. It is prefixed with Z: and its
    // slashes become backslashes, character by character.
    std::wstring path = L"Z:";
    for (const char* c = exe; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    // These two flags map the file for resource lookup only, so none of its code is loaded or run.
    module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
  }
  void TearDown() override {
    if (module) FreeLibrary(module);
  }
  // Returns a pointer into the mapped resource data, or null when FindResourceExW finds no
  // resource with that type, id and language.
  const BYTE* Load(LPCWSTR type, UINT id, WORD language) {
    HRSRC found = FindResourceExW(module, type, MAKEINTRESOURCEW(id), language);
    return found ? static_cast<const BYTE*>(LockResource(LoadResource(module, found))) : nullptr;
  }
  HMODULE module = nullptr;
};

// Reads a T at any byte offset through memcpy, so the read needs no alignment.
template <class T>
T At(const BYTE* data, size_t offset) {
  T value;
  std::memcpy(&value, data + offset, sizeof value);
  return value;
}

// The offsets follow the extended dialog template layout: version and signature, help id at 4,
// extended style at 8, style at 12, then control count, position, size, and three strings.
TEST_F(Resources, MainDialogTemplate) {
  const BYTE* dlg = Load(RT_DIALOG, 102, MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL));
  ASSERT_NE(dlg, nullptr) << "dialog 102 in language 1028";
  EXPECT_EQ(At<WORD>(dlg, 0), 1);          // extended template
  EXPECT_EQ(At<WORD>(dlg, 2), 0xFFFF);
  EXPECT_EQ(At<DWORD>(dlg, 8), 0x00040000u);  // WS_EX_APPWINDOW
  EXPECT_EQ(At<DWORD>(dlg, 12), 0x96000040u);  // popup, visible, clipping, DS_SETFONT
  EXPECT_EQ(At<WORD>(dlg, 16), 0);             // no controls
  // Offsets 18 to 24 are x, y, width and height in dialog units: at 0,0, 281 by 135.
  EXPECT_EQ(At<short>(dlg, 18), 0);
  EXPECT_EQ(At<short>(dlg, 20), 0);
  EXPECT_EQ(At<short>(dlg, 22), 281);
  EXPECT_EQ(At<short>(dlg, 24), 135);
  EXPECT_EQ(At<WORD>(dlg, 26), 0);  // no menu
  EXPECT_EQ(At<WORD>(dlg, 28), 0);  // no class
  EXPECT_EQ(At<WORD>(dlg, 30), 0);  // empty title
  EXPECT_EQ(At<WORD>(dlg, 32), 9);  // points
  EXPECT_EQ(At<WORD>(dlg, 34), 0);  // weight
  EXPECT_EQ(dlg[36], 0);            // not italic
  EXPECT_EQ(dlg[37], 1);            // character set
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(dlg + 38)), L"????");
}

// A group icon resource starts with three WORDs, the image count at offset 4. The first 14-byte
// entry follows at 6: width, height, and bit count at 12.
TEST_F(Resources, OneIconOf32By32At32Bits) {
  const BYTE* group = Load(RT_GROUP_ICON, 128, MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(At<WORD>(group, 4), 1);  // one image
  EXPECT_EQ(group[6], 32);
  EXPECT_EQ(group[7], 32);
  EXPECT_EQ(At<WORD>(group, 6 + 6), 32);  // bits per pixel
}

}  // namespace
