// CXmlDoc beside pugixml and TinyXML on generated documents of three shapes and three sizes,
// all in the same run with the rounds interleaved, on a warm heap (freed memory stays in the
// process, and one untimed round precedes the timed ones). Prints BENCH lines (see
// scripts/bench); every speed is MB of the UTF-8 document per second.
//   parse: CXmlDoc::Parse of the UTF-16 text beside pugixml's load_buffer of the same UTF-16
//          text (which converts it to UTF-8 and builds its tree).
//   load:  UTF-8 file bytes to a ready document: the read into a buffer, the NUL removal, the
//          UTF-8 check, the two conversion passes (count, then write) and the parse, beside
//          pugixml's load_buffer of the same bytes (which copies them too).
//   memory: bytes held per element once parsed, the document text each keeps included.
#include <emmintrin.h>
#include <malloc.h>
#include <pugixml.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "xml_doc.h"
#include "xml_utf8.h"

namespace {

// Live heap bytes, counted by the replaced global operator new and pugixml's allocator.
size_t g_liveBytes = 0;

void* CountedAlloc(size_t size) {
  auto* block = static_cast<size_t*>(std::malloc(size + sizeof(max_align_t)));
  if (block == nullptr) return nullptr;
  *block = size;
  g_liveBytes += size;
  return reinterpret_cast<char*>(block) + sizeof(max_align_t);
}

void CountedFree(void* p) {
  if (p == nullptr) return;
  auto* block = reinterpret_cast<size_t*>(static_cast<char*>(p) - sizeof(max_align_t));
  g_liveBytes -= *block;
  std::free(block);
}

}  // namespace

void* operator new(size_t size) {
  void* p = CountedAlloc(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 7;

std::string Markup(size_t bytes) {
  std::string s = "<?xml version='1.0'?>\n<catalog>\n";
  for (int i = 0; s.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    s += "<group id='" + n + "'><item id='" + n + "' kind=\"a\"/><item id='x" + n +
         "' kind=\"b\">" + n + "</item><flag/></group>\n";
  }
  return s + "</catalog>\n";
}

std::string Text(size_t bytes) {
  std::string s = "<?xml version='1.0'?>\n<book>\n";
  const std::string paragraph =
      "Lorem ipsum dolor sit amet, consectetur adipiscing elit &amp; sed do eiusmod tempor "
      "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud "
      "exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat. ";
  while (s.size() < bytes) s += "<p>" + paragraph + paragraph + paragraph + paragraph + "</p>\n";
  return s + "</book>\n";
}

std::string Deep(size_t bytes) {
  std::string s = "<?xml version='1.0'?>\n<root>";
  while (s.size() < bytes) {
    for (int i = 0; i < 500; ++i) s += "<level n='" + std::to_string(i) + "'>";
    for (int i = 0; i < 500; ++i) s += "</level>";
    s += "\n";
  }
  return s + "</root>\n";
}

// UTF-8 to UTF-16 in the loader's two passes (count, then write), with the reader's own
// decoder and a fast path for runs of ASCII, as the system's converters have; it stands in
// for the Windows converter, which is not on this machine.
int Utf8ToUtf16(const unsigned char* bytes, const unsigned char* end, XmlChar* out) {
  int units = 0;
  while (bytes < end) {
    if (end - bytes >= 16) {
      const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
      if (_mm_movemask_epi8(group) == 0) {
        if (out != nullptr) {
          const __m128i zero = _mm_setzero_si128();
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + units), _mm_unpacklo_epi8(group, zero));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + units + 8), _mm_unpackhi_epi8(group, zero));
        }
        units += 16;
        bytes += 16;
        continue;
      }
    }
    int c = *bytes;
    if (c < 0x80) {
      ++bytes;
    } else {
      c = XmlDecodeUtf8Char(bytes, end);
      if (c < 0) c = 0xFFFD;
    }
    if (c >= 0x10000) {
      if (out != nullptr) {
        out[units] = static_cast<XmlChar>(0xD800 | ((c - 0x10000) >> 10));
        out[units + 1] = static_cast<XmlChar>(0xDC00 | (c & 0x3FF));
      }
      units += 2;
    } else {
      if (out != nullptr) out[units] = static_cast<XmlChar>(c);
      ++units;
    }
  }
  return units;
}

// A ready CXmlDoc from the bytes of an undeclared UTF-8 file, as the loader makes it once the
// file is open: the bytes read into its buffer (a copy here), the NUL bytes removed, the
// '<' rule's strict UTF-8 check, the two conversion passes and the parse.
void LoadUtf8(CXmlDoc& doc, const std::string& file) {
  std::vector<unsigned char> buffer(file.begin(), file.end());
  buffer.erase(std::remove(buffer.begin(), buffer.end(), 0), buffer.end());
  const unsigned char* bytes = buffer.data();
  const unsigned char* end = bytes + buffer.size();
  if (!XmlIsStrictUtf8(bytes, end)) std::abort();
  const int units = Utf8ToUtf16(bytes, end, nullptr);
  XmlString text;
  text.resize(static_cast<size_t>(units));
  Utf8ToUtf16(bytes, end, &text[0]);
  doc.SetXml(std::move(text));
  if (!doc.Parse()) std::abort();
}

struct Sample {
  std::vector<double> seconds;
  size_t heldBytes = 0;
};

// The clock of one round: started before the document exists (or once its input is in place)
// and stopped as soon as it is ready, so freeing it is not timed.
struct Timer {
  Clock::time_point start = Clock::now();
  double seconds = 0;
  void Restart() { start = Clock::now(); }
  void Stop() { seconds = std::chrono::duration<double>(Clock::now() - start).count(); }
};

// One round of `run`, which receives the heap count before its document exists and the timer,
// and returns the bytes its document holds.
template <typename Run>
void Round(Sample& sample, Run run) {
  const size_t before = g_liveBytes;
  Timer timer;
  sample.heldBytes = run(before, timer);
  sample.seconds.push_back(timer.seconds);
}

struct Stats {
  double best, median;
};

// MB of UTF-8 input per second: best and median round.
Stats Speed(Sample s, size_t inputBytes) {
  std::sort(s.seconds.begin(), s.seconds.end());
  const double mb = static_cast<double>(inputBytes) / 1e6;
  return {mb / s.seconds.front(), mb / s.seconds[s.seconds.size() / 2]};
}

void Line(const std::string& what, const std::string& name, const char* unit, Stats ours,
          const char* partner, Stats theirs, const char* better, const char* goal) {
  std::printf("BENCH\t%s\t%s\t%s\t%.1f\t%.1f\t%s\t%.1f\t%.1f\t%s\t%s\n", what.c_str(), name.c_str(), unit,
              ours.best, ours.median, partner, theirs.best, theirs.median, better, goal);
}

void Report(const char* shape, size_t megabytes, const std::string& utf8) {
  const XmlString wide(utf8.begin(), utf8.end());  // the documents are ASCII
  size_t elements = 0;
  {
    CXmlDoc doc;
    LoadUtf8(doc, utf8);
    elements = static_cast<size_t>(doc.GetElementCount() - 1);
  }
  Sample parse, load, pugiWide, pugiUtf8, tiny;
  for (int round = 0; round <= kRounds; ++round) {
    Sample* samples[] = {&parse, &load, &pugiWide, &pugiUtf8, &tiny};
    Round(parse, [&](size_t before, Timer& timer) {
      CXmlDoc doc;
      doc.SetXml(wide);  // the text is the parse's input, as the other parsers' is theirs
      timer.Restart();
      if (!doc.Parse()) std::abort();
      timer.Stop();
      return g_liveBytes - before;
    });
    Round(load, [&](size_t before, Timer& timer) {
      CXmlDoc doc;
      LoadUtf8(doc, utf8);
      timer.Stop();
      return g_liveBytes - before;
    });
    Round(pugiWide, [&](size_t before, Timer& timer) {
      pugi::xml_document doc;
      if (!doc.load_buffer(wide.data(), wide.size() * sizeof(XmlChar), pugi::parse_default,
                           pugi::encoding_utf16_le)) {
        std::abort();
      }
      timer.Stop();
      return g_liveBytes - before;
    });
    Round(pugiUtf8, [&](size_t before, Timer& timer) {
      pugi::xml_document doc;
      if (!doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8)) std::abort();
      timer.Stop();
      return g_liveBytes - before;
    });
    Round(tiny, [&](size_t before, Timer& timer) {
      TiXmlDocument doc;
      doc.Parse(utf8.c_str());
      if (doc.Error()) std::abort();
      timer.Stop();
      return g_liveBytes - before;
    });
    if (round == 0) {  // the warming round is not counted
      for (Sample* s : samples) s->seconds.clear();
    }
  }
  const std::string name = std::string(shape) + " " + std::to_string(megabytes) + " MB";
  const auto perElement = [&](const Sample& s) {
    const double b = static_cast<double>(s.heldBytes) / static_cast<double>(elements);
    return Stats{b, b};
  };
  Line("XML parse, same UTF-16 text", name, "MB/s", Speed(parse, utf8.size()), "pugixml", Speed(pugiWide, utf8.size()),
       "higher", "1.0");
  Line("XML load, UTF-8 bytes", name, "MB/s", Speed(load, utf8.size()), "pugixml", Speed(pugiUtf8, utf8.size()),
       "higher", "0.5");
  Line("XML parse", name, "MB/s", Speed(parse, utf8.size()), "TinyXML", Speed(tiny, utf8.size()), "higher", "-");
  Line("XML memory per element", name, "B", perElement(load), "pugixml", perElement(pugiUtf8), "lower", "-");
}

}  // namespace

int main() {
  // A warm heap: freed blocks stay in the process instead of going back to the system.
  if (mallopt(M_MMAP_MAX, 0) != 1 || mallopt(M_TRIM_THRESHOLD, 1 << 30) != 1) std::abort();
  pugi::set_memory_management_functions(CountedAlloc, CountedFree);
  for (size_t megabytes : {1, 5, 20}) {
    const size_t bytes = megabytes * 1000 * 1000;
    Report("markup", megabytes, Markup(bytes));
    Report("text", megabytes, Text(bytes));
    Report("deep", megabytes, Deep(bytes));
  }
  return 0;
}
