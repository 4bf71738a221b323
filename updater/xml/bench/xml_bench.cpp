// CXmlDoc beside pugixml on generated documents of three shapes and three sizes (with
// attributes, entities, comments and CRLF line ends), in the same run with the rounds
// interleaved, on a warm heap (freed memory stays in the process, and one untimed round
// precedes the timed ones). Prints BENCH lines (see scripts/bench); every speed is MB of the
// UTF-8 file per second.
//   load: the UTF-8 file's bytes to a ready document. Ours: the loader's steps as the updater
//         takes them (the start examined, the bytes copied as the read would, the NUL removal,
//         the UTF-8 check, the two conversion passes, count then write) and the parse; pugixml:
//         load_buffer of the same bytes (which copies them and builds its tree).
//   read: the load, then every element's name, text and attributes read through each
//         library's public API.
//   memory: bytes held per element once loaded, and the peak of the heap during a load per
//         byte of the file (ours the larger of the UTF-8 buffer with the UTF-16 text and the
//         text with the element table).
#include <emmintrin.h>
#include <malloc.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "load_bytes.h"
#include "xml_doc.h"
#include "xml_entities.h"
#include "xml_sniffer.h"
#include "xml_utf8.h"

namespace {

// Live heap bytes and their peak, counted by the replaced global operator new and pugixml's
// allocator.
size_t g_liveBytes = 0;
size_t g_peakBytes = 0;

void* CountedAlloc(size_t size) {
  auto* block = static_cast<size_t*>(std::malloc(size + sizeof(max_align_t)));
  if (block == nullptr) return nullptr;
  *block = size;
  g_liveBytes += size;
  g_peakBytes = std::max(g_peakBytes, g_liveBytes);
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

// A generated document and the attribute names its elements may carry: every element is
// asked for each of them.
struct Document {
  std::string file;
  std::vector<std::string> attributes;
};

Document Markup(size_t bytes) {
  std::string s = "<?xml version=\"1.0\"?>\r\n<catalog>\r\n";
  for (int i = 0; s.size() < bytes; ++i) {
    const std::string n = std::to_string(i);
    if (i % 8 == 0) s += "<!-- groups " + n + " and on -->\r\n";
    s += "<group id='" + n + "' name=\"Tom &amp; Jerry\"><item id='" + n + "' kind=\"a\"/><item id='x" + n +
         "' kind=\"b\" note='&lt;b&gt; &#38; &quot;c&quot;'>" + n + " &lt; " + n + "0</item><flag/></group>\r\n";
  }
  return {s + "</catalog>\r\n", {"id", "name", "kind", "note"}};
}

Document Text(size_t bytes) {
  std::string s = "<?xml version=\"1.0\"?>\r\n<book>\r\n";
  const std::string paragraph =
      "Lorem ipsum dolor sit amet, consectetur adipiscing elit &amp; sed do eiusmod tempor "
      "incididunt ut labore et dolore magna aliqua. Ut enim ad &quot;minim&quot; veniam, quis "
      "nostrud exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat &#x2D; ";
  for (int i = 0; s.size() < bytes; ++i) {
    if (i % 8 == 0) s += "<!-- section " + std::to_string(i / 8) + " -->\r\n";
    s += "<p class=\"body\" n='" + std::to_string(i) + "'>" + paragraph + paragraph + paragraph + paragraph +
         "</p>\r\n";
  }
  return {s + "</book>\r\n", {"class", "n"}};
}

Document Deep(size_t bytes) {
  std::string s = "<?xml version=\"1.0\"?>\r\n<root>\r\n";
  while (s.size() < bytes) {
    s += "<!-- 500 levels -->\r\n";
    for (int i = 0; i < 500; ++i) s += "<level n='" + std::to_string(i) + "' tag=\"a&amp;b\">";
    for (int i = 0; i < 500; ++i) s += "</level>";
    s += "\r\n";
  }
  return {s + "</root>\r\n", {"n", "tag"}};
}

// UTF-8 to UTF-16 with the reader's own decoder and a fast path for runs of ASCII, as the
// system's converters have; it stands in for the Windows converter, which is not on this
// machine. A null destination only counts; 0 when room is too small.
int FastUtf8ToUtf16(const XmlString& sourceName, const void* source, int count, XmlChar* out, int room) {
  if (sourceName != XML_TEXT("UTF-8")) std::abort();  // every generated document is UTF-8
  const auto* bytes = static_cast<const unsigned char*>(source);
  const unsigned char* end = bytes + count;
  int units = 0;
  while (bytes < end) {
    if (end - bytes >= 16 && (out == nullptr || room - units >= 16)) {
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
    const unsigned char* before = bytes;
    int c = XmlDecodeUtf8Char(bytes, end);
    if (c < 0) c = 0xFFFD;
    if (bytes == before) ++bytes;
    const int n = c >= 0x10000 ? 2 : 1;
    if (out != nullptr) {
      if (room - units < n) return 0;
      if (n == 2) {
        out[units] = static_cast<XmlChar>(0xD800 | ((c - 0x10000) >> 10));
        out[units + 1] = static_cast<XmlChar>(0xDC00 | (c & 0x3FF));
      } else {
        out[units] = static_cast<XmlChar>(c);
      }
    }
    units += n;
  }
  return units;
}

// What reading every element saw; both libraries must see the same.
struct Seen {
  size_t elements = 0, attributes = 0, characters = 0;
  bool operator==(const Seen& o) const {
    return elements == o.elements && attributes == o.attributes && characters == o.characters;
  }
};

void LoadOurs(CXmlDoc& doc, const std::string& file) {
  LoadedBytes loaded = LoadBytes(reinterpret_cast<const uint8_t*>(file.data()), file.size(), FastUtf8ToUtf16);
  doc.SetXml(std::move(loaded.text));
  doc.SetFlags(loaded.flags);
  if (!doc.Parse()) std::abort();
}

// Every element record: its name, its text and each of the attributes asked for, entities
// decoded.
Seen ReadOurs(const CXmlDoc& doc, const std::vector<XmlString>& attributes) {
  Seen seen;
  XmlTokenizer tok;
  tok.m_pText = doc.GetXml().c_str();
  tok.m_nMatchFlags = doc.GetFlags();
  for (int i = 1; i < doc.GetElementCount(); ++i) {
    const int start = doc.GetElement(i)->m_nStart + 1;
    tok.m_nNext = start;
    XmlNextWord(tok);
    seen.characters += XmlWordText(tok).size() + doc.GetText(i).size();
    for (const XmlString& name : attributes) {
      tok.m_nNext = start;
      if (!XmlFindAttribute(tok, name.c_str())) continue;
      ++seen.attributes;
      const int length = tok.m_nWordEnd - tok.m_nWordStart + 1;
      seen.characters += XmlDecodeEntities(length, tok.m_pText + tok.m_nWordStart).size();
    }
    ++seen.elements;
  }
  return seen;
}

void LoadPugi(pugi::xml_document& doc, const std::string& file) {
  if (!doc.load_buffer(file.data(), file.size(), pugi::parse_default, pugi::encoding_utf8)) std::abort();
}

// Every element of the tree, depth first: the same as ReadOurs.
Seen ReadPugi(const pugi::xml_document& doc, const std::vector<std::string>& attributes) {
  Seen seen;
  for (pugi::xml_node node = doc.first_child(); node;) {
    if (node.type() == pugi::node_element) {
      seen.characters += std::strlen(node.name()) + std::strlen(node.child_value());
      for (const std::string& name : attributes) {
        const pugi::xml_attribute attribute = node.attribute(name.c_str());
        if (!attribute) continue;
        ++seen.attributes;
        seen.characters += std::strlen(attribute.value());
      }
      ++seen.elements;
    }
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
  return seen;
}

struct Sample {
  std::vector<double> seconds;
  size_t heldBytes = 0;  // by the document once it is ready
  size_t peakBytes = 0;  // during the round, up to the document's being ready
  Seen seen;
};

// One round of `run`, which makes a document, stops the clock once it is ready (so freeing it
// is not timed) and records what its document holds.
template <typename Run>
void Round(Sample& sample, Run run) {
  const size_t before = g_liveBytes;
  g_peakBytes = before;
  const Clock::time_point start = Clock::now();
  run([&](const Seen& seen) {
    sample.seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    sample.heldBytes = g_liveBytes - before;
    sample.peakBytes = g_peakBytes - before;
    sample.seen = seen;
  });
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

void Line(const char* what, const std::string& name, const char* unit, Stats ours, Stats theirs, const char* better) {
  std::printf("BENCH\t%s\t%s\t%s\t%.2f\t%.2f\tpugixml\t%.2f\t%.2f\t%s\t-\n", what, name.c_str(), unit, ours.best,
              ours.median, theirs.best, theirs.median, better);
}

void Report(const char* shape, size_t megabytes, const Document& document) {
  const std::string& file = document.file;
  const std::vector<XmlString> wideNames = [&] {
    std::vector<XmlString> names;
    for (const std::string& name : document.attributes) names.emplace_back(name.begin(), name.end());
    return names;
  }();
  Sample load, pugiLoad, read, pugiRead;
  for (int round = 0; round <= kRounds; ++round) {
    Round(load, [&](auto ready) {
      CXmlDoc doc;
      LoadOurs(doc, file);
      ready(Seen{});
    });
    Round(pugiLoad, [&](auto ready) {
      pugi::xml_document doc;
      LoadPugi(doc, file);
      ready(Seen{});
    });
    Round(read, [&](auto ready) {
      CXmlDoc doc;
      LoadOurs(doc, file);
      ready(ReadOurs(doc, wideNames));
    });
    Round(pugiRead, [&](auto ready) {
      pugi::xml_document doc;
      LoadPugi(doc, file);
      ready(ReadPugi(doc, document.attributes));
    });
    if (round == 0) {  // the warming round is not counted
      if (!(read.seen == pugiRead.seen) || read.seen.elements == 0) {
        std::fprintf(stderr, "%s: the readers saw different documents\n", shape);
        std::abort();
      }
      for (Sample* s : {&load, &pugiLoad, &read, &pugiRead}) s->seconds.clear();
    }
  }
  const std::string name = std::string(shape) + " " + std::to_string(megabytes) + " MB";
  const auto per = [](size_t bytes, size_t count) {  // the same figure for best and median
    const double value = static_cast<double>(bytes) / static_cast<double>(count);
    return Stats{value, value};
  };
  Line("XML load, UTF-8 file bytes", name, "MB/s", Speed(load, file.size()), Speed(pugiLoad, file.size()), "higher");
  Line("XML load and read every element", name, "MB/s", Speed(read, file.size()), Speed(pugiRead, file.size()),
       "higher");
  Line("XML memory per element", name, "B", per(load.heldBytes, read.seen.elements),
       per(pugiLoad.heldBytes, read.seen.elements), "lower");
  Line("XML peak memory of a load, per file byte", name, "B", per(load.peakBytes, file.size()),
       per(pugiLoad.peakBytes, file.size()), "lower");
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
