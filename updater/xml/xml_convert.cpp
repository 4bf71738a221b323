/*
 * Converts text between the encodings named in an XmlConversion. XmlConvertText resolves both
 * names, with an unknown name falling back to the ANSI page, and clears the default-used flag. It
 * then lets Convert choose a path: UTF-32 through the reader's own code, UTF-16 to and from byte
 * pages through the Windows converters, and other byte pairs through a temporary UTF-16 buffer.
 * Each path counts when given no destination and otherwise writes at most m_nResultUnits units;
 * the resulting count is stored back in m_nResultUnits.
 */
#include "xml_convert.h"

#include <cstdint>
#include <vector>

#include "xml_code_pages.h"
#include "xml_utf8.h"

namespace {

constexpr int kUtf16 = 1200;
constexpr int kUtf8 = 65001;

// Output of up to `room` units at `destination`; counts only when either is absent.
template <typename Unit>
class UnitSink {
 public:
  UnitSink(void* destination, int room) : out_(static_cast<Unit*>(destination)), room_(room) {}
  // A zero room also means counting, even when a buffer is given.
  bool Counting() const { return out_ == nullptr || room_ == 0; }
  // Adds the units if they all fit; false once the room is used up.
  bool Put(const Unit* units, int n) {
    if (!Counting()) {
      // A character's units go in all or none, so a sequence is never split. For example, after
      // "A" with room 3, a four-byte sequence fails because 1 + 4 > 3.
      if (count_ + n > room_) return false;
      for (int i = 0; i < n; ++i) out_[count_ + i] = units[i];
    }
    count_ += n;
    return true;
  }
  int Count() const { return count_; }

 private:
  Unit* out_;
  int room_;
  int count_ = 0;
};

// Only UTF-8 and UTF-16 targets are produced; any other target gives 0.
int FromUtf32(const XmlConversion& conv, int target, void* destination) {
  const auto* source = static_cast<const uint32_t*>(conv.m_pSource);
  if (target == kUtf8) {
    UnitSink<unsigned char> sink(destination, conv.m_nResultUnits);
    for (int i = 0; i < conv.m_nSourceUnits; ++i) {
      unsigned char bytes[4];
      int n = 0;
      // XmlEncodeUtf8Char adds its byte count to n, so n must start at 0.
      XmlEncodeUtf8Char(source[i], bytes, n);
      if (!sink.Put(bytes, n)) break;
    }
    return sink.Count();
  }
  if (target == kUtf16) {
    UnitSink<wchar_t> sink(destination, conv.m_nResultUnits);
    for (int i = 0; i < conv.m_nSourceUnits; ++i) {
      const uint32_t u = source[i];
      wchar_t units[2] = {static_cast<wchar_t>(u), 0};
      int n = 1;
      if (u >= 0x10000) {
        // 0x1F600 becomes 0xD800 | 0x3D = 0xD83D and 0xDC00 | 0x200 = 0xDE00.
        units[0] = static_cast<wchar_t>(0xD800 | (((u - 0x10000) >> 10) & 0x3FF));
        units[1] = static_cast<wchar_t>(0xDC00 | (u & 0x3FF));
        n = 2;
      }
      if (!sink.Put(units, n)) break;
    }
    return sink.Count();
  }
  return 0;
}

// Any surrogate takes the next unit as its second half, whatever its value, unless that unit is
// NUL or missing; in those cases it becomes '?' and the NUL stays.
int Utf16ToUtf32(const XmlConversion& conv, void* destination) {
  const auto* source = static_cast<const wchar_t*>(conv.m_pSource);
  UnitSink<uint32_t> sink(destination, conv.m_nResultUnits);
  for (int i = 0; i < conv.m_nSourceUnits; ++i) {
    uint32_t u = source[i];
    if (u >= 0xD800 && u <= 0xDFFF) {
      if (i + 1 < conv.m_nSourceUnits && source[i + 1] != 0) {
        u = 0x10000 + (((u & 0x3FF) << 10) | (source[i + 1] & 0x3FF));
        ++i;
      } else {
        u = '?';
      }
    }
    if (!sink.Put(&u, 1)) break;
  }
  return sink.Count();
}

// Each decode advances the cursor by at least one byte, and a failed decode (negative value)
// becomes '?'.
int Utf8ToUtf32(const XmlConversion& conv, void* destination) {
  const auto* cursor = static_cast<const unsigned char*>(conv.m_pSource);
  const unsigned char* end = cursor + conv.m_nSourceUnits;
  UnitSink<uint32_t> sink(destination, conv.m_nResultUnits);
  while (cursor < end) {
    const int value = XmlDecodeUtf8Char(cursor, end);
    const uint32_t u = value < 0 ? '?' : static_cast<uint32_t>(value);
    if (!sink.Put(&u, 1)) break;
  }
  return sink.Count();
}

int WideToMultiByte(int target, const wchar_t* source, int count, void* destination, int room,
                    BOOL* defaultUsed) {
  // The defaultUsed pointer is dropped for UTF-8 because the system converter refuses one for that
  // page. A null destination passes room 0, which makes the call count only.
  return WideCharToMultiByte(static_cast<UINT>(target), 0, source, count,
                             destination != nullptr ? static_cast<char*>(destination) : nullptr,
                             destination != nullptr ? room : 0, nullptr,
                             target == kUtf8 ? nullptr : defaultUsed);
}

int Convert(XmlConversion& conv, int target, int source, void* destination) {
  const int room = conv.m_nResultUnits;
  // A UTF-32 source is checked first; FromUtf32 itself rejects targets other than UTF-8 and
  // UTF-16.
  if (source == XML_CODE_PAGE_UTF32) return FromUtf32(conv, target, destination);
  if (source == kUtf16) {
    if (target == XML_CODE_PAGE_UTF32) return Utf16ToUtf32(conv, destination);
    return WideToMultiByte(target, static_cast<const wchar_t*>(conv.m_pSource), conv.m_nSourceUnits,
                           destination, room, &conv.m_bDefaultUsed);
  }
  const auto* bytes = static_cast<const char*>(conv.m_pSource);
  if (target == kUtf16) {
    return MultiByteToWideChar(static_cast<UINT>(source), 0, bytes, conv.m_nSourceUnits,
                               static_cast<wchar_t*>(destination), destination != nullptr ? room : 0);
  }
  // Among byte pages, only UTF-8 can feed a UTF-32 target.
  if (target == XML_CODE_PAGE_UTF32) return source == kUtf8 ? Utf8ToUtf32(conv, destination) : 0;
  // Any other pair goes through UTF-16.
  if (conv.m_nSourceUnits <= 0) return 0;
  // The temporary buffer holds one UTF-16 unit per source byte, and a failed first step gives 0.
  std::vector<wchar_t> wide(static_cast<size_t>(conv.m_nSourceUnits));
  const int units = MultiByteToWideChar(static_cast<UINT>(source), 0, bytes, conv.m_nSourceUnits,
                                        wide.data(), conv.m_nSourceUnits);
  if (units <= 0) return 0;
  return WideToMultiByte(target, wide.data(), units, destination, room, &conv.m_bDefaultUsed);
}

// Turns the -1 of an unknown name into 0, the ANSI page, so unknown names convert as ANSI.
int PageOrAnsi(const XmlString& name) {
  const int page = XmlCodePageFromName(name);
  return page < 0 ? 0 : page;
}

}  // namespace

// On entry m_nResultUnits is the room for writing; on return it holds the count. A non-positive
// source length gives 0 without any conversion.
int XmlConvertText(XmlConversion& conversion, void* destination) {
  const int target = PageOrAnsi(conversion.m_strTargetName);
  const int source = PageOrAnsi(conversion.m_strSourceName);
  conversion.m_bDefaultUsed = FALSE;
  const int units = conversion.m_nSourceUnits > 0 ? Convert(conversion, target, source, destination) : 0;
  conversion.m_nResultUnits = units;
  return units;
}
