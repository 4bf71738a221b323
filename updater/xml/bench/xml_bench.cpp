// Parse throughput (MB/s) and memory per element of CXmlDoc::Parse beside TinyXML, on
// generated documents of three shapes and three sizes. Both parsers get the same document,
// already in memory in its own input form (UTF-16 for CXmlDoc, UTF-8 for TinyXML); memory
// is what the parsed document holds beyond that input. Each figure is the best of five runs.
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "xml_doc.h"

namespace {

// Live heap bytes, counted by the replaced global operator new.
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

struct Figure {
  double mbPerSecond = 0;
  double bytesPerElement = 0;
};

template <typename Run>
Figure Measure(size_t inputBytes, size_t elements, Run run) {
  Figure figure;
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    const size_t before = g_liveBytes;
    size_t held = 0;
    const auto start = std::chrono::steady_clock::now();
    run(held, before);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, seconds);
    figure.bytesPerElement = static_cast<double>(held) / static_cast<double>(elements);
  }
  figure.mbPerSecond = static_cast<double>(inputBytes) / 1e6 / best;
  return figure;
}

void Report(const char* shape, const std::string& utf8) {
  const XmlString wide(utf8.begin(), utf8.end());  // the documents are ASCII
  size_t elements = 0;
  {
    CXmlDoc doc;
    doc.SetXml(wide);
    if (!doc.Parse()) std::abort();
    elements = static_cast<size_t>(doc.GetElementCount() - 1);
  }
  const Figure ours = Measure(utf8.size(), elements, [&](size_t& held, size_t) {
    CXmlDoc doc;
    doc.SetXml(wide);
    const size_t withText = g_liveBytes;
    if (!doc.Parse()) std::abort();
    held = g_liveBytes - withText;
  });
  const Figure tiny = Measure(utf8.size(), elements, [&](size_t& held, size_t before) {
    TiXmlDocument doc;
    doc.Parse(utf8.c_str());
    if (doc.Error()) std::abort();
    held = g_liveBytes - before;
  });
  std::printf("%-7s %5.1f MB %8zu elements | CXmlDoc %7.1f MB/s %5.1f B/el | TinyXML %7.1f MB/s %6.1f B/el"
              " | speed x%.1f TinyXML\n",
              shape, static_cast<double>(utf8.size()) / 1e6, elements, ours.mbPerSecond,
              ours.bytesPerElement, tiny.mbPerSecond, tiny.bytesPerElement,
              ours.mbPerSecond / tiny.mbPerSecond);
}

}  // namespace

int main() {
  for (size_t megabytes : {1, 5, 20}) {
    const size_t bytes = megabytes * 1000 * 1000;
    Report("markup", Markup(bytes));
    Report("text", Text(bytes));
    Report("deep", Deep(bytes));
  }
  return 0;
}
