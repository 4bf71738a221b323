// Conversions between encodings through the system converters (run under Wine, whose ANSI
// code page the test pins to 1252).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "xml_convert.h"

namespace {

class Convert : public ::testing::Test {
 protected:
  // Several expectations below depend on this code page, such as 0x80 mapping to the euro sign.
  void SetUp() override { ASSERT_EQ(GetACP(), 1252u) << "the test expects the ANSI code page 1252"; }

  // Counts, then converts with room for exactly the counted units; a guard unit after the
  // room must stay untouched. Returns the units.
  template <typename Out, typename In>
  std::vector<Out> Run(const wchar_t* target, const wchar_t* source, const std::vector<In>& in,
                       BOOL* defaultUsed = nullptr) {
    XmlConversion conv;
    conv.m_strTargetName = target;
    conv.m_strSourceName = source;
    conv.m_pSource = in.data();
    conv.m_nSourceUnits = static_cast<int>(in.size());
    // A null destination makes the call count only, and the count must also be left in
    // m_nResultUnits.
    const int counted = XmlConvertText(conv, nullptr);
    EXPECT_EQ(conv.m_nResultUnits, counted);
    // One extra unit past the counted room, filled with 0x5A, serves as the guard.
    std::vector<Out> out(static_cast<size_t>(counted) + 1, static_cast<Out>(0x5A));
    conv.m_nResultUnits = counted;
    // A zero count skips the writing call, so refused conversions come back as empty vectors.
    const int written = counted > 0 ? XmlConvertText(conv, out.data()) : 0;
    EXPECT_EQ(written, counted) << "counting and writing disagree";
    EXPECT_EQ(out[static_cast<size_t>(counted)], static_cast<Out>(0x5A)) << "wrote past the room";
    if (defaultUsed != nullptr) *defaultUsed = conv.m_bDefaultUsed;
    out.resize(static_cast<size_t>(counted));
    return out;
  }
};

std::vector<char> Bytes(const std::string& s) { return std::vector<char>(s.begin(), s.end()); }
std::vector<wchar_t> Wide(const std::wstring& s) { return std::vector<wchar_t>(s.begin(), s.end()); }

TEST_F(Convert, EightBitToUtf16) {
  EXPECT_EQ(Run<wchar_t>(L"UTF-16", L"utf-8", Bytes("a\xC3\xA9\xE2\x82\xAC")), Wide(L"a\u00E9\u20AC"));
  EXPECT_EQ(Run<wchar_t>(L"UTF-16", L"windows-1252", Bytes("\x80\xE9")), Wide(L"\u20AC\u00E9"));
  EXPECT_EQ(Run<wchar_t>(L"UTF-16", L"iso-8859-2", Bytes("\xB1")), Wide(L"\u0105"));
  EXPECT_EQ(Run<wchar_t>(L"UTF-16", L"koi8-r", Bytes("\xC1")), Wide(L"\u0430"));
  // An unknown or empty name is the ANSI code page.
  EXPECT_EQ(Run<wchar_t>(L"UTF-16", L"no-such-name", Bytes("\x80")), Wide(L"\u20AC"));
  EXPECT_EQ(Run<wchar_t>(L"UTF-16", L"", Bytes("\x80")), Wide(L"\u20AC"));
}

TEST_F(Convert, Utf16ToMultiByte) {
  BOOL defaultUsed = FALSE;
  EXPECT_EQ(Run<char>(L"utf-8", L"UTF-16", Wide(L"a\u00E9\U0001F600")), Bytes("a\xC3\xA9\xF0\x9F\x98\x80"));
  // U+4E00 has no 1252 byte, so the default '?' is written and defaultUsed comes back true.
  EXPECT_EQ(Run<char>(L"windows-1252", L"UTF-16", Wide(L"\u20AC\u4E00"), &defaultUsed), Bytes("\x80?"));
  EXPECT_TRUE(defaultUsed);
  // XmlConvertText clears m_bDefaultUsed on every call, so a clean conversion reports false again.
  EXPECT_EQ(Run<char>(L"windows-1252", L"UTF-16", Wide(L"abc"), &defaultUsed), Bytes("abc"));
  EXPECT_FALSE(defaultUsed);
}

TEST_F(Convert, EightBitToEightBitGoesThroughUtf16) {
  // The first line goes from a byte page to UTF-8 and the second from UTF-8 to a byte page, both
  // through UTF-16.
  EXPECT_EQ(Run<char>(L"utf-8", L"windows-1252", Bytes("\x80z")), Bytes("\xE2\x82\xAC" "z"));
  EXPECT_EQ(Run<char>(L"iso-8859-2", L"utf-8", Bytes("\xC4\x85")), Bytes("\xB1"));
}

// UTF-32 is handled by the reader's own code rather than the system converters.
TEST_F(Convert, Utf32ByTheReadersOwnRules) {
  const std::vector<uint32_t> units = {0x41, 0xE9, 0x1F600};
  EXPECT_EQ(Run<wchar_t>(L"UTF-16", L"UTF-32", units), Wide(L"A\u00E9\U0001F600"));
  EXPECT_EQ(Run<char>(L"utf-8", L"UTF-32", units), Bytes("A\xC3\xA9\xF0\x9F\x98\x80"));
  // From UTF-32, only UTF-8 and UTF-16 targets are supported, so a 1252 target gives no units.
  EXPECT_EQ(Run<char>(L"windows-1252", L"UTF-32", units), Bytes(""));
  EXPECT_EQ(Run<uint32_t>(L"UTF-32", L"UTF-16", Wide(L"A\U0001F600")), (std::vector<uint32_t>{0x41, 0x1F600}));
  const std::vector<wchar_t> loneEnd = {L'A', 0xD800};
  // A high surrogate with nothing after it becomes '?'.
  EXPECT_EQ(Run<uint32_t>(L"UTF-32", L"UTF-16", loneEnd), (std::vector<uint32_t>{0x41, '?'}));
  const std::vector<wchar_t> beforeNul = {0xD800, 0, L'B'};
  // A surrogate followed by NUL also becomes '?', and the NUL itself is kept.
  EXPECT_EQ(Run<uint32_t>(L"UTF-32", L"UTF-16", beforeNul), (std::vector<uint32_t>{'?', 0, 'B'}));
  // The invalid byte 0xFF decodes as an error and becomes '?', while the bytes after it still
  // decode.
  EXPECT_EQ(Run<uint32_t>(L"UTF-32", L"utf-8", Bytes("A\xFF\xC3\xA9")), (std::vector<uint32_t>{0x41, '?', 0xE9}));
  // Only a UTF-8 source can produce UTF-32 among the byte encodings.
  EXPECT_EQ(Run<uint32_t>(L"UTF-32", L"windows-1252", Bytes("A")), (std::vector<uint32_t>{}));
}

TEST_F(Convert, RefusedConversionsGiveNoUnits) {
  EXPECT_EQ(Run<wchar_t>(L"UTF-16", L"UTF-16", Wide(L"abc")), Wide(L""));  // not a multibyte page
  EXPECT_EQ(Run<wchar_t>(L"UTF-16", L"unicodefffe", Bytes("abc")), Wide(L""));
  // An empty source gives 0 without calling the converter.
  EXPECT_EQ(Run<wchar_t>(L"UTF-16", L"utf-8", Bytes("")), Wide(L""));
}

// With room 3, "A" takes one byte. The emoji's four bytes do not fit (1 + 4 > 3), so writing stops
// and 'B' is never reached.
TEST_F(Convert, TooLittleRoomWritesNothingBeyondIt) {
  XmlConversion conv;
  conv.m_strTargetName = L"utf-8";
  conv.m_strSourceName = L"UTF-32";
  const std::vector<uint32_t> units = {0x41, 0x1F600, 0x42};
  conv.m_pSource = units.data();
  conv.m_nSourceUnits = 3;
  conv.m_nResultUnits = 3;  // room for "A" only: the 4-byte sequence does not fit
  char out[8] = "ZZZZZZZ";
  EXPECT_EQ(XmlConvertText(conv, out), 1);
  EXPECT_EQ(std::string(out, 4), "AZZZ");
}

}  // namespace
