// Loading files: byte-order marks, declared encodings, the UTF-8 check, NUL removal, status
// texts and failures (run under Wine with the ANSI code page pinned to 1252).
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <new>
#include <string>

#include "xml_doc.h"
#include "xml_file.h"

namespace {

// Requests above the limit fail, as they do for a file too large for the memory left.
std::atomic<size_t> g_allocationLimit{SIZE_MAX};

// Sets the global limit for its scope and restores SIZE_MAX when destroyed, so the checks made
// after the scope can allocate again.
class AllocationLimit {
 public:
  explicit AllocationLimit(size_t bytes) { g_allocationLimit = bytes; }
  ~AllocationLimit() { g_allocationLimit = SIZE_MAX; }
};

}  // namespace

// Replaces the global allocator for the whole test binary. A request of zero bytes still gets a
// distinct block through malloc(1).
void* operator new(size_t size) {
  if (size > g_allocationLimit) throw std::bad_alloc();
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}
// Both forms of delete free with free() to match the malloc() in operator new.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }

namespace {

std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      char escaped[12];
      snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
      out += escaped;
    }
  }
  return out;
}

// Sets the thread's last error so that XmlLastErrorText returns the system's text for that exact
// code.
std::wstring SystemText(DWORD error) {
  SetLastError(error);
  return XmlLastErrorText();
}

class LoadFile : public ::testing::Test {
 protected:
  // A folder named after the process id keeps concurrent test runs from sharing files.
  void SetUp() override {
    ASSERT_EQ(GetACP(), 1252u) << "the test expects the ANSI code page 1252";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"xml_load_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(folder_.c_str(), nullptr);
  }
  // The directory can only be removed once it is empty, so tests that create other files delete
  // them themselves.
  void TearDown() override {
    DeleteFileW(Path().c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  std::wstring Path() const { return folder_ + L"test.xml"; }
  // Binary mode writes NULs, CR and LF bytes exactly as given.
  void Write(const std::string& bytes) {
    FILE* file = _wfopen(Path().c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
  }
  // Loads the file written last into doc with a fresh status and flags word.
  bool Load() {
    // The status is preset to "old" so each expectation shows that LoadFile replaces the status
    // rather than adding to it.
    status = L"old";
    flags = 0;
    return doc.LoadFile(Path().c_str(), &status, &flags);
  }

  std::wstring folder_;
  CXmlDoc doc;
  std::wstring status;
  int flags = 0;
};

// status is the expected load status after Narrow, and flags is the expected flags word after the
// load.
struct LoadCase {
  const char* name;
  std::string bytes;
  std::wstring text;
  const char* status;
  int flags;
};

// Status lengths count the bytes after any mark and are followed by the wide count. For example,
// the "mark wins" text is 43 ASCII bytes plus a two-byte é, which gives length 45 and 44 wide
// chars. In UTF-16 cases the length counts units: the odd-length case loses its stray last byte, 9
// bytes giving 4 units.
TEST_F(LoadFile, EncodingsStatusAndFlags) {
  const std::string ascii2997(2997, 'a');
  const std::string utf16le1000 = [] {
    std::string s;
    for (int i = 0; i < 1000; ++i) s += std::string("b\0", 2);
    return s;
  }();
  // The declaration and "<r>" take 41 bytes, so the padding brings the text to 1023 bytes. The two
  // bytes of é then straddle the 1024-byte mark, giving 1023 + 2 + 4 = 1029 bytes and 1028 wide
  // chars.
  const std::string padding = "<?xml version='1.0' encoding='utf-8'?><r>" + std::string(1023 - 41, 'p');
  const LoadCase cases[] = {
      {"empty file", "", L"", "ANSI 0 length ", 0},
      {"UTF-8 mark only", "\xEF\xBB\xBF", L"", "UTF-8 BOM + 0 length ", XML_FLAG_UTF8_BOM},
      {"UTF-8 mark and ASCII", "\xEF\xBB\xBF" + ascii2997, std::wstring(2997, L'a'),
       "UTF-8 BOM + length 2997 to 2997 wide chars ", XML_FLAG_UTF8_BOM},
      {"mark wins over declaration", "\xEF\xBB\xBF<?xml version='1' encoding='windows-1252'?>\xC3\xA9",
       L"<?xml version='1' encoding='windows-1252'?>\u00E9", "UTF-8 BOM + length 45 to 44 wide chars ",
       XML_FLAG_UTF8_BOM},
      {"UTF-16LE mark", "\xFF\xFE" + utf16le1000, std::wstring(1000, L'b'), "UTF-16LE BOM + length 1000 ",
       XML_FLAG_UTF16LE},
      {"UTF-16LE odd length", std::string("\xFF\xFE<\0r\0/\0>\0x", 11), L"<r/>", "UTF-16LE BOM + length 4 ",
       XML_FLAG_UTF16LE},
      {"UTF-16LE one byte", "\xFF\xFEx", L"", "UTF-16LE BOM + length 0 ", XML_FLAG_UTF16LE},
      {"UTF-16LE with NUL units", std::string("\xFF\xFE" "a\0\0\0b\0", 8), L"ab",
       "UTF-16LE BOM + length 3 (1 nulls removed) ", XML_FLAG_UTF16LE},
      {"UTF-16BE mark", std::string("\xFE\xFF\0<\0r\0>\0\xE9\0<\0/\0r\0>", 18), L"<r>\u00E9</r>",
       "UTF-16BE BOM + length 8 endian swap ", XML_FLAG_UTF16BE},
      {"UTF-16 without mark", std::string("<\0r\0/\0>\0", 8), L"<r/>",
       "UTF-8 length 8 (4 nulls removed) to 4 wide chars ", 0},
      {"declared windows-1252", "<?xml version='1.0' encoding='windows-1252'?><r>\x80</r>",
       L"<?xml version='1.0' encoding='windows-1252'?><r>\u20AC</r>", "windows-1252 length 53 to 53 wide chars ", 0},
      {"declaration in capitals", "<?XML Version='1.0' ENCODING='UTF-8'?>\xC3\xA9",
       L"<?XML Version='1.0' ENCODING='UTF-8'?>\u00E9", "UTF-8 length 40 to 39 wide chars ", 0},
      {"encoding as first attribute", "<?xml encoding='windows-1252'?>\xC3\xA9",
       L"<?xml encoding='windows-1252'?>\u00E9", "UTF-8 length 33 to 32 wide chars ", 0},
      {"HTML meta", "<html><head><meta http-equiv='Content-Type' content='text/html; charset=iso-8859-2'></head>\xB1</html>",
       L"<html><head><meta http-equiv='Content-Type' content='text/html; charset=iso-8859-2'></head>\u0105</html>",
       "iso-8859-2 length 99 to 99 wide chars ", 0},
      {"undeclared, not UTF-8", " \xFFz", L" \u00FFz", "ANSI length 3 (used UTF-8 detection) to 3 wide chars ", 0},
      {"'<' rule, valid UTF-8", "<r>b\xC3\xA4se.bmp</r>", L"<r>b\u00E4se.bmp</r>", "UTF-8 length 16 to 15 wide chars ",
       0},
      {"'<' rule, Latin-1 name", "<r>b\xE4se.bmp</r>", L"<r>b\u00E4se.bmp</r>",
       "ANSI length 15 (used UTF-8 detection) to 15 wide chars ", 0},
      {"'<' rule, 1252 name of two", "<r>\xC4\xD6.bmp</r>", L"<r>\u00C4\u00D6.bmp</r>",
       "ANSI length 13 (used UTF-8 detection) to 13 wide chars ", 0},
      {"'<' rule, 1252 name of three", "<r>b\xE4\xF6\xFC.bmp</r>", L"<r>b\u00E4\u00F6\u00FC.bmp</r>",
       "ANSI length 15 (used UTF-8 detection) to 15 wide chars ", 0},
      {"'<' rule, 4-byte UTF-8", "<r>\xF0\x9F\x98\x80</r>", L"<r>\U0001F600</r>", "UTF-8 length 11 to 9 wide chars ",
       0},
      {"undeclared UTF-8", "\n<r>\xC3\xA9</r>", L"\n<r>\u00E9</r>",
       "UTF-8 length 10 (used UTF-8 detection) to 9 wide chars ", 0},
      {"8-bit NULs", std::string(" a\0b", 4), L" ab",
       "UTF-8 length 4 (1 nulls removed) (used UTF-8 detection) to 3 wide chars ", 0},
      {"declared UTF-16 without mark", "<?xml version='1.0' encoding='UTF-16'?><r/>", L"",
       "UTF-16 length 43 to 0 wide chars ", 0},
      {"unknown declared name", "<?xml version='1.0' encoding='no-such'?>\x80",
       L"<?xml version='1.0' encoding='no-such'?>\u20AC", "no-such length 41 to 41 wide chars ", 0},
      {"declaration before a split character", padding + "\xC3\xA9</r>",
       std::wstring(padding.begin(), padding.end()) + L"\u00E9</r>", "utf-8 length 1029 to 1028 wide chars ", 0},
  };
  // The same path and document are reused for every case; Load resets the status and flags before
  // each one.
  for (const LoadCase& c : cases) {
    Write(c.bytes);
    EXPECT_TRUE(Load()) << c.name;
    EXPECT_EQ(Narrow(doc.GetXml()), Narrow(c.text)) << c.name;
    EXPECT_EQ(Narrow(status), c.status) << c.name;
    EXPECT_EQ(flags, c.flags) << c.name;
  }
}

// Only the mark flags in the caller's word are replaced; XML_FLAG_IGNORE_CASE survives. Both
// status and flags may be null.
TEST_F(LoadFile, CallersFlagsAreKeptAndMarkFlagsReplaced) {
  Write("\xFF\xFE<\0r\0/\0>\0");
  flags = XML_FLAG_IGNORE_CASE | XML_FLAG_UTF8_BOM;
  ASSERT_TRUE(doc.LoadFile(Path().c_str(), nullptr, &flags));
  EXPECT_EQ(flags, XML_FLAG_IGNORE_CASE | XML_FLAG_UTF16LE);
  EXPECT_TRUE(doc.LoadFile(Path().c_str(), nullptr, nullptr));
}

// Loading clears write and append bits from the caller's word and still reads the file.
TEST_F(LoadFile, ModeBitsInTheCallersFlagsNeverOpenForWriting) {
  Write("<r/>");
  for (int mode : {XML_FLAG_WRITE, XML_FLAG_APPEND}) {
    flags = mode;
    ASSERT_TRUE(doc.LoadFile(Path().c_str(), nullptr, &flags));
    EXPECT_EQ(Narrow(doc.GetXml()), "<r/>");
    EXPECT_EQ(flags, 0);
  }
}

// A failed load empties the text that the previous load left, leaves the flags word as given, and
// sets the system's text for the error.
TEST_F(LoadFile, MissingFileFailsWithTheSystemsText) {
  Write("<r/>");
  ASSERT_TRUE(Load());
  flags = 0x1208;
  status.clear();
  const std::wstring missing = folder_ + L"missing.xml";
  DeleteFileW(missing.c_str());
  EXPECT_FALSE(doc.LoadFile(missing.c_str(), &status, &flags));
  EXPECT_EQ(flags, 0x1208);
  EXPECT_TRUE(doc.GetXml().empty());
  EXPECT_FALSE(status.empty());
  EXPECT_EQ(status, SystemText(ERROR_FILE_NOT_FOUND));
}

// The end of file is set at 2^31 bytes, one past INT_MAX. Loading must fail with the overflow
// error's text rather than read it.
TEST_F(LoadFile, FileOfTwoGigabytesOrMoreFailsCleanly) {
  HANDLE file = CreateFileW(Path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size;
  size.QuadPart = 0x80000000LL;  // sparse on the host: nothing is written
  ASSERT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(file));
  CloseHandle(file);
  EXPECT_FALSE(Load());
  EXPECT_TRUE(doc.GetXml().empty());
  EXPECT_EQ(status, SystemText(ERROR_ARITHMETIC_OVERFLOW));
  EXPECT_FALSE(status.empty());
  EXPECT_EQ(flags, 0);
}

// The 3 MiB text exceeds the 1 MiB cap, so the buffer allocation throws; the load reports "Out of
// memory" and keeps no text.
TEST_F(LoadFile, FileTooLargeForMemoryFailsCleanly) {
  Write("<r>" + std::string(3 << 20, 'a') + "</r>");
  {
    AllocationLimit limit(1 << 20);
    EXPECT_FALSE(Load());
  }
  EXPECT_TRUE(doc.GetXml().empty());
  EXPECT_EQ(Narrow(status), "Out of memory");
}

// The text is built before the limit, so only Parse's table allocations meet the 64 KiB cap. The
// count of 100002 covers 100000 a elements, r and index 0.
TEST_F(LoadFile, TableTooLargeForMemoryLeavesNoElement) {
  std::wstring text = L"<r>";
  for (int i = 0; i < 100000; ++i) text += L"<a/>";
  text += L"</r>";
  CXmlDoc big;
  big.SetXml(text);
  {
    AllocationLimit limit(64 << 10);
    EXPECT_FALSE(big.Parse());
  }
  EXPECT_EQ(big.GetElementCount(), 0);
  EXPECT_EQ(Narrow(big.GetStatus()), "Out of memory");
  big.ResetPosition();
  EXPECT_FALSE(big.FindElement(L"a"));
  EXPECT_TRUE(big.Parse());  // and reads once there is memory again
  EXPECT_EQ(big.GetElementCount(), 100002);
}

// Without a status pointer the document keeps the load status itself. A parse failure adds its
// text after it, as the empty file shows.
TEST_F(LoadFile, DocumentsOwnStatusCarriesLoadAndParse) {
  Write("<?xml version='1.0'?>\n<skin><MAIN><BASE>base &amp; b.bmp</BASE></MAIN></skin>");
  CXmlDoc skin;
  ASSERT_TRUE(skin.LoadFile(Path().c_str()));
  EXPECT_TRUE(skin.Parse());
  EXPECT_EQ(Narrow(skin.GetStatus()), "UTF-8 length 77 to 77 wide chars ");
  skin.ResetPosition();
  ASSERT_TRUE(skin.FindElement(L"MAIN"));
  skin.IntoElement();
  ASSERT_TRUE(skin.FindElement(L"BASE"));
  // The entity &amp; comes back decoded from GetText.
  EXPECT_EQ(skin.GetText(skin.GetNavChild()), L"base & b.bmp");

  Write("");
  CXmlDoc empty;
  ASSERT_TRUE(empty.LoadFile(Path().c_str()));
  EXPECT_FALSE(empty.Parse());
  EXPECT_EQ(Narrow(empty.GetStatus()), "ANSI 0 length  Empty document");
}

// A mark is written only into an empty file. The append open therefore finds the 2 bytes written
// first, reports no status and adds no UTF-8 mark.
TEST_F(LoadFile, WriteModesWriteTheMarkOnlyIntoAnEmptyFile) {
  {
    XmlFileInfo info;
    info.m_nOpenFlags = XML_FLAG_WRITE | XML_FLAG_UTF16LE;
    ASSERT_TRUE(XmlOpenFile(info, Path().c_str()));
    EXPECT_EQ(info.m_nUnitSize, 2);
    EXPECT_EQ(Narrow(info.m_strReadStatus), "UTF-16LE BOM + ");
  }
  {
    XmlFileInfo info;
    info.m_nOpenFlags = XML_FLAG_APPEND | XML_FLAG_UTF8_BOM;
    ASSERT_TRUE(XmlOpenFile(info, Path().c_str()));
    EXPECT_EQ(info.m_nFileBytes, 2);
    EXPECT_TRUE(info.m_strReadStatus.empty());
  }
  XmlFileInfo reader;
  reader.m_nOpenFlags = XML_FLAG_READ;
  ASSERT_TRUE(XmlOpenFile(reader, Path().c_str()));
  // Zero bytes beyond the mark, and the mark is reported through the UTF-16LE flag.
  EXPECT_EQ(reader.m_nFileBytes, 0);  // only the mark
  EXPECT_EQ(reader.m_nOpenFlags & XML_FLAG_UTF16LE, XML_FLAG_UTF16LE);
}

// Only the first line of the system's text is returned, and an unknown code gives an empty string.
TEST(XmlLastError, FirstLineOfTheSystemsTextOrNothing) {
  const std::wstring text = SystemText(ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.find_first_of(L"\r\n"), std::wstring::npos);
  EXPECT_TRUE(SystemText(0x2FFFFFFF).empty());
}

}  // namespace
