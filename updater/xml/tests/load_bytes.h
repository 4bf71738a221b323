// The loader's byte handling run from memory, natively: a file's bytes go through the same
// portable steps as CXmlDoc::LoadFile takes them (the start examined, then every byte after
// the mark read and decoded), with a portable converter in place of the system's (the tests'
// plain one, or the benchmark's).
#pragma once

#include <cstddef>
#include <cstdint>

#include "xml_file_bytes.h"

// UTF-8 (bad sequences give U+FFFD), UTF-16 either way round, UTF-32, and one unit per byte
// for every other encoding; 0 when room is too small.
int PortableToUtf16(const XmlString& sourceName, const void* source, int count, XmlChar* destination, int room);

struct LoadedBytes {
  XmlString text;
  XmlString status;  // as CXmlDoc::LoadFile composes it
  int flags = 0;
};
LoadedBytes LoadBytes(const uint8_t* data, size_t size, XmlToUtf16 toUtf16 = PortableToUtf16);
