/*
 * Tests parse_capability_xml by parsing a document while capturing what the parser prints, then
 * comparing the resulting device_caps, the kept text and the printed lines. The main table starts
 * from the full document kFull, removes one element per case, and applies that case's edit to
 * full_caps() to get the expected result. Further tests cover documents with no element, an
 * arbitrary root name, the integer conversion rules, child_element_int directly, bytes above 127,
 * text that ends inside a multibyte lead sequence, and malformed documents that must only not
 * crash.
 */
#include "capability_xml.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include <tinyxml.h>

namespace {

// kFull holds things the parser must skip or cut: an <other> among the <led> names, a second
// effect that has only a name and an id, and an SMBus address of 300, which does not fit in 8
// bits.
const std::string kFull =
    "<ene>"
    "<version>2.1</version>"
    "<type>65536</type>"
    "<device>"
    "<name>Glim</name>"
    "<model>X1</model>"
    "<fwinfo>FW9</fwinfo>"
    "<id>42</id>"
    "<layout>"
    "<led_count>8</led_count>"
    "<size><width>4</width><height>2</height></size>"
    "<led_name><led>A</led><other>x</other><led>B</led></led_name>"
    "</layout>"
    "<supported_effect>"
    "<effect><name>wave</name><id>6</id><synchronizable>1</synchronizable>"
    "<speed_supported>1</speed_supported><levels>5</levels><default>-1</default>"
    "<direction_supported>1</direction_supported></effect>"
    "<effect><name>flash</name><id>3</id></effect>"
    "</supported_effect>"
    "<smb_device_address>300</smb_device_address>"
    "</device>"
    "</ene>";

// kFull has both model and fwinfo, so only the header and the ID line are printed.
const std::string kFullOutput = "Do QueryDeviceCapability\nID : 42 \n";

// The expectation makes a misspelt part fail the test instead of leaving the document silently
// unchanged.
std::string without(const std::string& xml, const std::string& part) {
  const auto at = xml.find(part);
  EXPECT_NE(at, std::string::npos) << part;
  std::string out = xml;
  if (at != std::string::npos) out.erase(at, part.size());
  return out;
}

// Removes everything from the start of open to the end of close.
std::string without_span(const std::string& xml, const std::string& open, const std::string& close) {
  // Both searches take the first match, so "<device>" with "</device>" removes the whole device
  // subtree.
  const auto from = xml.find(open);
  const auto to = xml.find(close);
  EXPECT_TRUE(from != std::string::npos && to != std::string::npos) << open;
  return xml.substr(0, from) + xml.substr(to + close.size());
}

std::string replaced(const std::string& xml, const std::string& from, const std::string& to) {
  std::string out = without(xml, from);
  // The insert position is looked up in the original text; it equals the spot where the removal
  // happened, because only the text after it moved.
  out.insert(xml.find(from), to);
  return out;
}

struct parsed {
  bool ok;
  device_caps caps;
  std::string output;
};

parsed parse(const std::string& xml) {
  // Value-initialised, so caps starts from device_caps' own defaults, and stdout is captured only
  // around the parse.
  parsed p{};
  testing::internal::CaptureStdout();
  p.ok = parse_capability_xml(xml, p.caps);
  p.output = testing::internal::GetCapturedStdout();
  return p;
}

// A parse of the full document with one thing changed: expect the full result with the
// change the check makes.
struct caps_case {
  const char* what;
  std::string xml;
  std::string output;
  // expect edits full_caps() in place to turn it into the result this case should produce.
  std::function<void(device_caps&)> expect;
};

// The expected result of kFull: only <led> children become LED names, a levels value of 5 fills
// both maxima, a default of -1 becomes all-ones in both defaults, flash keeps the effect_caps
// defaults, and smb_idx keeps the low 8 bits of 300, which is 44.
device_caps full_caps() {
  device_caps c;
  c.version = "2.1";
  c.type = 65536;
  c.name = "Glim";
  c.model = "X1";
  c.fwinfo = "FW9";
  c.id = 42;
  c.led_count = 8;
  c.width = 4;
  c.height = 2;
  c.led_names = {"A", "B"};
  effect_caps wave;
  wave.name = "wave";
  wave.id = 6;
  wave.synchronizable = 1;
  wave.speed_supported = 1;
  wave.direction_supported = 1;
  wave.max_speed = wave.max_direction = 5;
  wave.default_speed = wave.default_direction = ~uint64_t(0);
  effect_caps flash;
  flash.name = "flash";
  flash.id = 3;
  c.effects = {wave, flash};
  c.smb_idx = 300 & 0xFF;
  return c;
}

// Effect sizes are asserted before indexing; the kept xml text is checked separately by the
// caller.
void expect_same(const device_caps& a, const device_caps& b, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(a.version, b.version);
  EXPECT_EQ(a.type, b.type);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.model, b.model);
  EXPECT_EQ(a.fwinfo, b.fwinfo);
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.led_count, b.led_count);
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_EQ(a.led_names, b.led_names);
  ASSERT_EQ(a.effects.size(), b.effects.size());
  for (size_t i = 0; i < a.effects.size(); ++i) {
    const auto &x = a.effects[i], &y = b.effects[i];
    EXPECT_EQ(x.name, y.name) << i;
    EXPECT_EQ(x.id, y.id) << i;
    EXPECT_EQ(x.synchronizable, y.synchronizable) << i;
    EXPECT_EQ(x.direction_supported, y.direction_supported) << i;
    EXPECT_EQ(x.speed_supported, y.speed_supported) << i;
    EXPECT_EQ(x.default_speed, y.default_speed) << i;
    EXPECT_EQ(x.default_direction, y.default_direction) << i;
    EXPECT_EQ(x.max_speed, y.max_speed) << i;
    EXPECT_EQ(x.max_direction, y.max_direction) << i;
  }
  EXPECT_EQ(a.smb_idx, b.smb_idx);
}

// Must match the wave effect's children in kFull character for character, or replaced() finds
// nothing.
const std::string kWaveBody =
    "<name>wave</name><id>6</id><synchronizable>1</synchronizable>"
    "<speed_supported>1</speed_supported><levels>5</levels><default>-1</default>"
    "<direction_supported>1</direction_supported>";

// Notable results: without <device>, nothing is printed and only version and type are read;
// without <id>, the ID line is missing; without width, height is not read either; without
// supported_effect, smb_idx stays 0.
std::vector<caps_case> absent_cases() {
  const std::string out = kFullOutput;
  return {
      {"full document", kFull, out, [](device_caps&) {}},
      {"no version", without(kFull, "<version>2.1</version>"), out,
       [](device_caps& c) { c.version = ""; }},
      {"no type", without(kFull, "<type>65536</type>"), out, [](device_caps& c) { c.type = 0; }},
      {"no device", without_span(kFull, "<device>", "</device>"),
       "", [](device_caps& c) {
         // Version and type sit before <device>, so they survive; everything else goes back to its
         // default.
         const device_caps full = c;
         c = device_caps{};
         c.version = full.version;
         c.type = full.type;
       }},
      {"no name", without(kFull, "<name>Glim</name>"), out, [](device_caps& c) { c.name = ""; }},
      {"no model", without(kFull, "<model>X1</model>"), "Do QueryDeviceCapability\nNo model info\nID : 42 \n",
       [](device_caps& c) { c.model = ""; }},
      {"no fwinfo", without(kFull, "<fwinfo>FW9</fwinfo>"),
       "Do QueryDeviceCapability\nCan't Find FW Ver element \nID : 42 \n",
       [](device_caps& c) { c.fwinfo = ""; }},
      {"no id", without(kFull, "<id>42</id>"), "Do QueryDeviceCapability\n",
       [](device_caps& c) { c.id = 0; }},
      {"no layout",
       without_span(kFull, "<layout>", "</layout>"),
       out, [](device_caps& c) {
         c.led_count = c.width = c.height = 0;
         c.led_names.clear();
       }},
      {"no led_count", without(kFull, "<led_count>8</led_count>"), out,
       [](device_caps& c) { c.led_count = 0; }},
      {"no width: height is not read", without(kFull, "<width>4</width>"), out,
       [](device_caps& c) { c.width = c.height = 0; }},
      {"no height", without(kFull, "<height>2</height>"), out, [](device_caps& c) { c.height = 0; }},
      {"no size", without(kFull, "<size><width>4</width><height>2</height></size>"), out,
       [](device_caps& c) { c.width = c.height = 0; }},
      {"no led_name", without(kFull, "<led_name><led>A</led><other>x</other><led>B</led></led_name>"),
       out, [](device_caps& c) { c.led_names.clear(); }},
      {"no supported_effect: smb_device_address is ignored",
       without_span(kFull, "<supported_effect>", "</supported_effect>"),
       out, [](device_caps& c) {
         // smb_idx is 0 here even though its element is still present.
         c.effects.clear();
         c.smb_idx = 0;
       }},
      {"no smb_device_address", without(kFull, "<smb_device_address>300</smb_device_address>"), out,
       [](device_caps& c) { c.smb_idx = 0; }},
      {"effect without any child", replaced(kFull, kWaveBody, ""), out,
       [](device_caps& c) { c.effects[0] = effect_caps{}; }},
      {"effect without levels and default", without(without(kFull, "<levels>5</levels>"), "<default>-1</default>"),
       out, [](device_caps& c) {
         // Without levels and default, both maxima and both defaults stay 0.
         c.effects[0].max_speed = c.effects[0].max_direction = 0;
         c.effects[0].default_speed = c.effects[0].default_direction = 0;
       }},
  };
}

// Every case must parse, match its expected caps, keep the input text unchanged in caps.xml, and
// print exactly the expected lines.
TEST(CapabilityXml, AbsentElementsKeepTheirStartValues) {
  for (const auto& c : absent_cases()) {
    const parsed p = parse(c.xml);
    EXPECT_TRUE(p.ok) << c.what;
    device_caps expected = full_caps();
    c.expect(expected);
    expect_same(p.caps, expected, c.what);
    EXPECT_EQ(p.caps.xml, c.xml) << c.what;
    EXPECT_EQ(p.output, c.output) << c.what;
  }
}

TEST(CapabilityXml, DocumentsWithoutAnElementAreRejected) {
  // None of these contain an element, so each is rejected and nothing is printed.
  for (const std::string xml : {"", "   ", "just text", "<!-- only a comment -->", "<?xml version=\"1.0\"?>"}) {
    const parsed p = parse(xml);
    EXPECT_FALSE(p.ok) << xml;
    EXPECT_EQ(p.output, "") << xml;
  }
}

TEST(CapabilityXml, RootNameIsNeverExamined) {
  // The root here is neither ene nor r, and an XML declaration comes first; both are accepted.
  const parsed p = parse("<?xml version=\"1.0\"?><anything><version>3</version><device><id>1</id>"
                         "</device></anything>");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.caps.version, "3");
  EXPECT_EQ(p.caps.id, 1u);
}

struct int_case {
  const char* what;
  std::string xml;
  std::function<void(const device_caps&)> check;
  std::string output;
};

TEST(CapabilityXml, IntegerRules) {
  // Wraps the given children in a device element under a root named r.
  const auto dev = [](const std::string& inner) { return "<r><device>" + inner + "</device></r>"; };
  // A device without model and fwinfo prints these two notices before any ID line.
  const std::string no_model = "Do QueryDeviceCapability\nNo model info\nCan't Find FW Ver element \n";
  // type and id overflow differently: type clamps to INT32_MAX or INT32_MIN and keeps its bits,
  // while an id beyond 32 bits reads 0. Numbers read only a leading decimal run, so 0x10 is 0. The
  // id line prints the element's text as written, even when the number differs. smb -1 keeps its
  // low byte, 255.
  const std::vector<int_case> cases = {
      {"type 0x10 reads its leading 0", "<r><type>0x10</type></r>",
       [](const device_caps& c) { EXPECT_EQ(c.type, 0u); }, ""},
      {"type beyond 32 bits gives the limit", "<r><type>99999999999</type></r>",
       [](const device_caps& c) { EXPECT_EQ(c.type, uint32_t(INT32_MAX)); }, ""},
      {"type below 32 bits gives the limit", "<r><type> -99999999999</type></r>",
       [](const device_caps& c) { EXPECT_EQ(c.type, uint32_t(INT32_MIN)); }, ""},
      {"negative type keeps its bits", "<r><type>-5</type></r>",
       [](const device_caps& c) { EXPECT_EQ(c.type, 0xFFFFFFFBu); }, ""},
      {"id 42abc is 42 and printed as written", dev("<id>42abc</id>"),
       [](const device_caps& c) { EXPECT_EQ(c.id, 42u); }, no_model + "ID : 42abc \n"},
      {"empty id element is empty text", dev("<id/>"),
       [](const device_caps& c) { EXPECT_EQ(c.id, 0u); }, no_model + "ID :  \n"},
      {"id without digits reads 0", dev("<id>abc</id>"),
       [](const device_caps& c) { EXPECT_EQ(c.id, 0u); }, no_model + "ID : abc \n"},
      {"id beyond 32 bits reads 0", dev("<id>4294967296</id>"),
       [](const device_caps& c) { EXPECT_EQ(c.id, 0u); }, no_model + "ID : 4294967296 \n"},
      {"id with an element first reads as empty text", dev("<id><x/>5</id>"),
       [](const device_caps& c) { EXPECT_EQ(c.id, 0u); }, no_model + "ID :  \n"},
      {"plus sign and blanks", dev("<layout><led_count> +12</led_count></layout>"),
       [](const device_caps& c) { EXPECT_EQ(c.led_count, 12u); }, no_model},
      {"smb address keeps its low 8 bits",
       dev("<supported_effect/><smb_device_address>-1</smb_device_address>"),
       [](const device_caps& c) { EXPECT_EQ(c.smb_idx, 255); }, no_model},
      {"second effect without id reads 0",
       dev("<supported_effect><effect><id>9</id></effect><effect><name>n</name></effect></supported_effect>"),
       [](const device_caps& c) {
         ASSERT_EQ(c.effects.size(), 2u);
         EXPECT_EQ(c.effects[0].id, 9u);
         EXPECT_EQ(c.effects[1].id, 0u);
       },
       no_model},
      {"empty elements are empty strings", dev("<name/><model></model><fwinfo/>"),
       [](const device_caps& c) {
         EXPECT_EQ(c.name, "");
         EXPECT_EQ(c.model, "");
       },
       "Do QueryDeviceCapability\n"},
  };
  for (const auto& c : cases) {
    const parsed p = parse(c.xml);
    EXPECT_TRUE(p.ok) << c.what;
    // The trace is set before check runs, so its failures name the case.
    SCOPED_TRACE(c.what);
    c.check(p.caps);
    EXPECT_EQ(p.output, c.output);
  }
}

// -2 is stored sign-extended to 64 bits; text without digits still returns true with 0; a missing
// child returns false and still overwrites v with 0.
TEST(CapabilityXml, ChildElementIntSignExtends) {
  TiXmlDocument doc;
  doc.Parse("<e><a>-2</a><b>x</b></e>", nullptr, TIXML_ENCODING_LEGACY);
  uint64_t v = 99;
  EXPECT_TRUE(child_element_int(doc.FirstChildElement(), "a", &v));
  EXPECT_EQ(v, uint64_t(-2));
  EXPECT_TRUE(child_element_int(doc.FirstChildElement(), "b", &v));
  EXPECT_EQ(v, 0u);
  v = 99;
  EXPECT_FALSE(child_element_int(doc.FirstChildElement(), "c", &v));
  EXPECT_EQ(v, 0u);
}

// ANSI text: bytes above 127 are single characters and never swallow what follows.
TEST(CapabilityXml, NonAsciiBytesLoseNoElement) {
  // Each text ends in a byte that could begin a multibyte sequence, yet every following element is
  // still read.
  const parsed p = parse("<r><version>v\xE9</version><device><name>caf\xE9</name><model>\xF0</model>"
                         "<fwinfo>\xC3</fwinfo><id>5</id></device></r>");
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.caps.version, "v\xE9");
  EXPECT_EQ(p.caps.name, "caf\xE9");
  EXPECT_EQ(p.caps.model, "\xF0");
  EXPECT_EQ(p.caps.fwinfo, "\xC3");
  EXPECT_EQ(p.caps.id, 5u);
}

TEST(CapabilityXml, TrailingLeadBytesStayInsideTheText) {
  // These end inside a lead sequence or an open attribute, or begin with a byte-order mark; the
  // kept text must still equal the input.
  for (const std::string xml : {"<r><version>1</version></r>\xE3", "<r><version>\xF0", "<r>\xEF\xBB",
                                "\xEF\xBB\xBF<r><version>2</version></r>", "<r a=\"\xE3"}) {
    device_caps caps;
    testing::internal::CaptureStdout();
    parse_capability_xml(xml, caps);  // ASan reports any read past the text
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(caps.xml, xml);
  }
}

// Only surviving the parse matters here; the results are not checked.
TEST(CapabilityXml, MalformedDocumentsDoNotCrash) {
  for (const std::string xml :
       {"<r><device><name>a</device></r>", "<r><device>", "<r><<>></r>", "<r>&#xFFFFFFFF;</r>",
        "<r><version>&amp;&lt;</version></r>", "</r>", "<r/><s/>"}) {
    device_caps caps;
    testing::internal::CaptureStdout();
    parse_capability_xml(xml, caps);
    testing::internal::GetCapturedStdout();
  }
}

}  // namespace
