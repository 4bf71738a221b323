/*
 * Tests for WriteLog and the globals that steer it: g_bLogEnable, g_bLogOverwrite, g_strLogDir and
 * g_strLogName. SetUp points the log directory at a fresh temporary folder, so each test sees only
 * its own files. TearDown sets the directory back to C:\LOG and both switches to 0, so a later
 * test starts from that state. Lines reads back the file named after today's local date.
 */
#include "app/log_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "test_folder.h"

namespace {

// Keeps the low byte of each wide character, which is enough for std::ifstream to open the same
// path when the path is ASCII.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

class LogWriter : public ::testing::Test {
 protected:
  void SetUp() override { g_strLogDir = folder.path().c_str(); }
  void TearDown() override {
    g_strLogDir = L"C:\\LOG";
    g_bLogEnable = 0;
    g_bLogOverwrite = 0;
  }
  // The lines of today's log file.
  std::vector<std::string> Lines() const {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t name[32];
    // The name is the date as eight digits, YYYYMMDD, followed by "_.log", joined directly onto
    // folder.path(). That path already ends in a backslash.
    swprintf(name, 32, L"%04d%02d%02d_.log", now.wYear, now.wMonth, now.wDay);
    // A missing file leaves the stream failed, so getline reads nothing and Lines returns an empty
    // vector.
    std::ifstream file(Narrow(folder.path() + name));
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }
  TestFolder folder;
};

// While disabled, no file may appear, the directory must stay as SetUp set it, and no log name may
// be recorded.
TEST_F(LogWriter, WritesNothingWhileDisabled) {
  WriteLog(L"No Device");
  EXPECT_EQ(folder.CountFiles(), 0);
  EXPECT_EQ(g_strLogDir, folder.path().c_str());
  EXPECT_EQ(g_strLogName, L"");
}

TEST_F(LogWriter, EnabledAppendsOneLineWithTwoStampsPerCall) {
  g_bLogEnable = 1;
  WriteLog(L"No Device");
  // WriteLog must pass the text on as data. Used as a format, %s and %n would read or write
  // through missing arguments.
  WriteLog(L"100% %s %n done");  // texts are data, never formats
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  // Each stamp is hh:mm:ss:mmm (12 characters) followed by " ::  " (5 characters). Two of them
  // take 34 characters, which is why substr(34) is the message itself.
  std::regex stamp2(R"(^\d\d:\d\d:\d\d:\d\d\d ::  \d\d:\d\d:\d\d:\d\d\d ::  )");
  EXPECT_TRUE(std::regex_search(lines[0], stamp2)) << lines[0];
  EXPECT_EQ(lines[0].substr(34), "No Device");
  EXPECT_EQ(lines[1].substr(34), "100% %s %n done");
  EXPECT_EQ(folder.CountFiles(), 1);
}

// In overwrite mode each call replaces the file, so after two calls only the second line remains.
TEST_F(LogWriter, OverwriteKeepsOnlyTheLastLine) {
  g_bLogEnable = 1;
  g_bLogOverwrite = 1;
  WriteLog(L"first");
  WriteLog(L"second");
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(34), "second");
}

TEST_F(LogWriter, LongTextIsCutToTheLineBuffer) {
  g_bLogEnable = 1;
  WriteLog(CString(std::wstring(1000, L'x')));
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);
  // The full line would be 34 + 1000 = 1034 characters. It must come out as 259, stamps included.
  EXPECT_EQ(lines[0].size(), 259u);
}

// The path is over 300 characters, past MAX_PATH. A name cut down to fit would still begin with
// folder.path() and leave a file that CountFiles sees.
TEST_F(LogWriter, FileNameThatDoesNotFitWritesNothing) {
  g_bLogEnable = 1;
  g_strLogDir = (folder.path() + std::wstring(300, L'd')).c_str();
  WriteLog(L"lost");
  EXPECT_EQ(folder.CountFiles(), 0);
}

}  // namespace
