/*
 * Tests the configuration helpers against real files: the hex, integer and text INI readers, the
 * firmware extension rule, path composition with its length limit, and the program folder. Before
 * every test the fixture writes a fresh info.ini through TestFolder. Its VERSION section holds
 * good and malformed values, and an OTHER section holds a second PID.
 */
#include "app/config.h"

#include <gtest/gtest.h>

#include "test_folder.h"

namespace {

class ConfigFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ini = folder.Write(L"info.ini",
                       "[VERSION]\r\n"
                       "PID=000A\r\nPID_PREFIXED=0x000A\r\nPID_LOWER=000a\r\nPID_BAD=12G4\r\nPID_EMPTY=\r\n"
                       "VID_MAX=FFFFFFFF\r\nVID_NEG=-10\r\nVID_BLANKS=   0x10   \r\nVID_WORD=face\r\nVID_NONE=xyz\r\n"
                       "SETDEFAULT=1\r\nSET_EMPTY=\r\nSET_TEXT=abc\r\nSET_NUM_TEXT=12abc\r\n"
                       "TITLE=My Updater\r\nEMPTY_TITLE=\r\nQUOTED=\"Quoted Title\"\r\nLONG=" +
                           std::string(3000, 'L') +
                           "\r\n"
                           "[OTHER]\r\nPID=9999\r\n");
  }
  TestFolder folder;
  std::wstring ini;
};

// Hex is read up to the first non-hex digit, so 12G4 gives 0x12. A 0x prefix and surrounding
// blanks are accepted, and a leading minus negates (-10 gives -16). FFFFFFFF stops at 0x7FFFFFFF,
// and an empty, non-numeric or missing value gives 0.
TEST_F(ConfigFile, HexKeys) {
  struct Case {
    const wchar_t* key;
    int value;
  } cases[] = {
      {L"PID", 0x000A},       {L"PID_PREFIXED", 0x000A}, {L"PID_LOWER", 0x000A}, {L"PID_BAD", 0x12},
      {L"PID_EMPTY", 0},      {L"VID_MAX", 0x7FFFFFFF},  {L"VID_NEG", -16},      {L"VID_BLANKS", 0x10},
      {L"VID_WORD", 0xFACE},  {L"VID_NONE", 0},          {L"MISSING", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadIniHex(ini.c_str(), kIniSection, c.key), c.value) << c.key;
  EXPECT_EQ(ReadIniHex(ini.c_str(), L"OTHER", L"PID"), 0x9999);
  EXPECT_EQ(ReadIniHex(ini.c_str(), L"version", L"pid"), 0x000A);  // names ignore letter case
}

// Decimal digits are read up to the first other character: 12abc gives 12, while abc and an empty
// value give 0.
TEST_F(ConfigFile, IntegerKeys) {
  struct Case {
    const wchar_t* key;
    int value;
  } cases[] = {{L"SETDEFAULT", 1}, {L"SET_EMPTY", 0}, {L"SET_TEXT", 0}, {L"SET_NUM_TEXT", 12}, {L"MISSING", 0}};
  for (const Case& c : cases) EXPECT_EQ(ReadIniInt(ini.c_str(), kIniSection, c.key), c.value) << c.key;
}

// A missing key gives the default, but a key that is present and empty gives an empty string.
// Surrounding quotes are dropped, and a 3000-character value comes back as its first 2047.
TEST_F(ConfigFile, TextKeys) {
  EXPECT_EQ(ReadIniString(ini.c_str(), kIniSection, L"TITLE", kDefaultTitle), L"My Updater");
  EXPECT_EQ(ReadIniString(ini.c_str(), kIniSection, L"MISSING", kDefaultTitle), kDefaultTitle);
  EXPECT_EQ(ReadIniString(ini.c_str(), kIniSection, L"EMPTY_TITLE", kDefaultTitle), L"");
  EXPECT_EQ(ReadIniString(ini.c_str(), kIniSection, L"QUOTED", L""), L"Quoted Title");
  EXPECT_EQ(ReadIniString(ini.c_str(), kIniSection, L"LONG", L"").GetLength(), 2047);
}

// Neither a missing file nor a file without the section fails: every reader falls back to its
// default.
TEST(Config, MissingFileOrSectionGivesDefaults) {
  TestFolder folder;
  std::wstring missing = folder.path() + L"info.ini";
  EXPECT_EQ(ReadIniString(missing.c_str(), kIniSection, L"TITLE", kDefaultTitle), kDefaultTitle);
  EXPECT_EQ(ReadIniHex(missing.c_str(), kIniSection, L"PID"), 0);
  EXPECT_EQ(ReadIniInt(missing.c_str(), kIniSection, L"SETDEFAULT"), 0);
  std::wstring other = folder.Write(L"other.ini", "[SOMETHING]\r\nPID=12\r\n");
  EXPECT_EQ(ReadIniHex(other.c_str(), kIniSection, L"PID"), 0);
}

// Only the exact lower-case hex is kept. Any other extension becomes bin, including HEX, hex with
// a trailing blank, and empty.
TEST(Config, ExtensionIsHexOnlyWhenExactlyHex) {
  struct Case {
    const wchar_t* ext;
    const wchar_t* reduced;
  } cases[] = {{L"hex", L"hex"}, {L"HEX", L"bin"}, {L"Hex", L"bin"}, {L"", L"bin"},
               {L"bin", L"bin"}, {L"hex ", L"bin"}, {L"sn8", L"bin"}};
  for (const Case& c : cases) EXPECT_EQ(ReduceFwExt(c.ext), c.reduced) << c.ext;
}

// A path is drive, directory, name, a dot and the extension. A directory without a closing
// backslash gets one, and an extension's own leading dot is not doubled. A dot in the name stays,
// and an empty folder leaves just name.ext.
TEST(Config, ComposesPathsInTheFolder) {
  ProgramFolder folder{L"C:", L"\\Program Files\\Orvel\\"};
  struct Case {
    ProgramFolder folder;
    const wchar_t* name;
    const wchar_t* ext;
    const wchar_t* path;
  } cases[] = {
      {folder, L"firmware", L"hex", L"C:\\Program Files\\Orvel\\firmware.hex"},
      {folder, L"fw.bin", L"bin", L"C:\\Program Files\\Orvel\\fw.bin.bin"},
      {folder, L"info", L"ini", L"C:\\Program Files\\Orvel\\info.ini"},
      {folder, L"", L"", L"C:\\Program Files\\Orvel\\"},
      {{L"D:", L"\\tools"}, L"info", L".ini", L"D:\\tools\\info.ini"},
      {{L"", L""}, L"firmware", L"bin", L"firmware.bin"},
  };
  for (const Case& c : cases) {
    CString path;
    ASSERT_TRUE(ComposePath(c.folder, c.name, c.ext, &path)) << c.path;
    EXPECT_EQ(path, c.path);
  }
}

// The folder is 7 characters, and 248 f's plus .bin bring it to 259, the most that fits with the
// terminator. One more character is refused and leaves the output untouched.
TEST(Config, PathThatDoesNotFitIsRefusedNotCut) {
  ProgramFolder folder{L"C:", L"\\dir\\"};  // 7 characters
  CString path = L"unchanged";
  std::wstring fits(259 - 7 - 4, L'f');  // with ".bin": 259 characters and the terminator
  ASSERT_TRUE(ComposePath(folder, fits.c_str(), L"bin", &path));
  EXPECT_EQ(path.GetLength(), 259);
  path = L"unchanged";
  EXPECT_FALSE(ComposePath(folder, (fits + L"f").c_str(), L"bin", &path));
  EXPECT_EQ(path, L"unchanged");
  EXPECT_FALSE(ComposePath(folder, std::wstring(5000, L'f').c_str(), L"bin", &path));
}

// The drive is two characters and the directory ends in a backslash.
TEST(Config, ProgramFolderEndsWithASeparator) {
  ProgramFolder folder;
  ASSERT_TRUE(GetProgramFolder(&folder));
  EXPECT_EQ(folder.drive.GetLength(), 2);
  ASSERT_FALSE(folder.dir.IsEmpty());
  EXPECT_EQ(folder.dir.str().back(), L'\\');
}

}  // namespace
