#include "win32/ansi_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "file_system.h"
#include "temp_folder.h"

namespace {
int refused_calls = 0;

// The flags that WideCharToMultiByte takes for a code page on Windows.
DWORD AllowedFlags(UINT code_page) {
  if (code_page == 42 || code_page == CP_UTF7 || (code_page >= 50220 && code_page <= 50229) ||
      (code_page >= 57002 && code_page <= 57011))
    return 0;
  if (code_page == CP_UTF8 || code_page == 54936) return WC_ERR_INVALID_CHARS;
  return ~static_cast<DWORD>(WC_ERR_INVALID_CHARS);
}

// WideCharToMultiByte checking its arguments as Windows does (Wine lets them pass): the
// flags the code page takes, and no default-character pointers for UTF-7 and UTF-8.
int WINAPI DocumentedConversion(UINT code_page, DWORD flags, LPCWCH wide, int wide_length,
                                LPSTR bytes, int byte_count, LPCCH default_char,
                                LPBOOL used_default_char) {
  const bool utf = code_page == CP_UTF7 || code_page == CP_UTF8;
  if ((flags & ~AllowedFlags(code_page)) != 0 || (utf && (default_char || used_default_char))) {
    ++refused_calls;
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  return WideCharToMultiByte(code_page, flags, wide, wide_length, bytes, byte_count, default_char,
                             used_default_char);
}

TEST(AnsiText, ConvertsExactlyWithArgumentsTheCodePageTakes) {
  struct Case {
    const char* name;
    UINT code_page;
    std::wstring wide;
    bool converted;
    std::string text;
  };
  const Case cases[] = {
      {"UTF-8 spells every character", CP_UTF8, L"C:\\Ordner\\\u03a9\u7a0b\U0001F600", true,
       "C:\\Ordner\\\xCE\xA9\xE7\xA8\x8B\xF0\x9F\x98\x80"},
      {"UTF-8 refuses a lone surrogate", CP_UTF8, L"C:\\x\xD800", false, ""},
      {"a Western code page spells its own", 1252, L"C:\\Dossier\\\u00c4", true, "C:\\Dossier\\\xC4"},
      {"a Western code page cannot spell Greek", 1252, L"C:\\\u03a9", false, ""},
      {"no best fit: a with macron is not a", 1252, L"C:\\\u0101", false, ""},
      {"a Japanese code page spells its own", 932, L"\u7a0b\u5e8f", true, "\x92\xF6\x8F\x98"},
      {"empty text", CP_UTF8, L"", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    refused_calls = 0;
    std::string text = "before";
    EXPECT_EQ(support::ToAnsiText(c.code_page, c.wide, text, DocumentedConversion), c.converted);
    EXPECT_EQ(refused_calls, 0);
    if (c.converted) {
      EXPECT_EQ(text, c.text);
    }
  }
}

TEST(AnsiText, TheCodePageInUseIsTheRunsAndTakesTheArguments) {
  if (const char* expected = std::getenv("ORVEL_ANSI_CODE_PAGE")) {
    EXPECT_EQ(GetACP(), static_cast<UINT>(std::atoi(expected)));
  }
  refused_calls = 0;
  std::string text;
  EXPECT_TRUE(support::ToAnsiText(GetACP(), L"C:\\plain", text, DocumentedConversion));
  EXPECT_EQ(text, "C:\\plain");
  EXPECT_EQ(refused_calls, 0) << "code page " << GetACP();
}

// The current directory through the code page in use: a name outside most code pages is
// readable only where that code page is UTF-8.
TEST(AnsiText, CurrentDirectoryOutsideMostCodePages) {
  TempFolder temp;
  const std::filesystem::path folder = temp.path() / L"\u03a9\u7a0b\u5e8f";
  std::filesystem::create_directory(folder);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  std::string read;
  const bool readable = support::CurrentDirectory(read);
  std::filesystem::current_path(previous);
  if (GetACP() == CP_UTF8) {
    ASSERT_TRUE(readable);
    EXPECT_EQ(read, folder.u8string());
  } else {
    EXPECT_FALSE(readable);
  }
}
}  // namespace
