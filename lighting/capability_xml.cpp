#include "capability_xml.h"

#include <cctype>
#include <climits>
#include <cstdio>

#include <tinyxml.h>

namespace {
// An element's text is its first child when that is a text node; anything else
// (no children, an element first, "<id/>") reads as empty.
const char* element_text(const TiXmlElement* element) {
  const TiXmlNode* first = element->FirstChild();
  const TiXmlText* text = first ? first->ToText() : nullptr;
  return text ? text->Value() : "";
}

std::string child_text(const TiXmlElement* parent, const char* name) {
  const TiXmlElement* child = parent->FirstChildElement(name);
  return child ? element_text(child) : std::string();
}

// Leading white space, an optional sign and the digits up to the first other character.
// Returns false when there are no digits; *value is the magnitude-limited result and
// *overflow tells whether the digits went beyond the signed 32-bit range.
bool scan_decimal(const char* s, int64_t* value, bool* overflow) {
  while (std::isspace(static_cast<unsigned char>(*s))) ++s;
  const bool negative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
  const int64_t limit = negative ? -int64_t(INT32_MIN) : INT32_MAX;
  int64_t magnitude = 0;
  *overflow = false;
  for (; std::isdigit(static_cast<unsigned char>(*s)); ++s) {
    magnitude = magnitude * 10 + (*s - '0');
    if (magnitude > limit) {
      magnitude = limit;
      *overflow = true;
    }
  }
  *value = negative ? -magnitude : magnitude;
  return true;
}

// A field integer: a text without digits or beyond 32 bits reads as 0.
int32_t strict_int(const char* text) {
  int64_t value = 0;
  bool overflow = false;
  if (!scan_decimal(text, &value, &overflow) || overflow) return 0;
  return int32_t(value);
}

// The type: no digits read 0, a value beyond 32 bits gives the nearest limit.
int32_t lenient_int(const char* text) {
  int64_t value = 0;
  bool overflow = false;
  return scan_decimal(text, &value, &overflow) ? int32_t(value) : 0;
}

// The child's integer, when the child is there.
bool child_int32(const TiXmlElement* parent, const char* name, int32_t* value) {
  const TiXmlElement* child = parent->FirstChildElement(name);
  if (!child) return false;
  *value = strict_int(element_text(child));
  return true;
}

template <class Field>
void read_child_int(const TiXmlElement* parent, const char* name, Field* field) {
  int32_t value = 0;
  if (child_int32(parent, name, &value)) *field = static_cast<Field>(value);
}

void parse_layout(const TiXmlElement* layout, device_caps& caps) {
  read_child_int(layout, "led_count", &caps.led_count);
  if (const TiXmlElement* size = layout->FirstChildElement("size")) {
    if (size->FirstChildElement("width")) {
      read_child_int(size, "width", &caps.width);
      read_child_int(size, "height", &caps.height);
    }
  }
  if (const TiXmlElement* names = layout->FirstChildElement("led_name")) {
    for (const TiXmlElement* led = names->FirstChildElement("led"); led;
         led = led->NextSiblingElement("led"))
      caps.led_names.emplace_back(element_text(led));
  }
}

effect_caps parse_effect(const TiXmlElement* effect) {
  effect_caps e;
  e.name = child_text(effect, "name");
  read_child_int(effect, "id", &e.id);
  read_child_int(effect, "synchronizable", &e.synchronizable);
  read_child_int(effect, "speed_supported", &e.speed_supported);
  child_element_int(effect, "levels", &e.max_speed);
  child_element_int(effect, "default", &e.default_speed);
  read_child_int(effect, "direction_supported", &e.direction_supported);
  // The capability XML has one levels/default pair; direction shares it.
  child_element_int(effect, "levels", &e.max_direction);
  child_element_int(effect, "default", &e.default_direction);
  return e;
}
}  // namespace

bool child_element_int(const TiXmlElement* element, const char* name, uint64_t* value) {
  *value = 0;
  int32_t v = 0;
  if (!child_int32(element, name, &v)) return false;
  *value = uint64_t(int64_t(v));
  return true;
}

void parse_device_capability(const TiXmlElement* device, device_caps& caps) {
  std::printf("Do QueryDeviceCapability\n");
  caps.name = child_text(device, "name");
  if (device->FirstChildElement("model"))
    caps.model = child_text(device, "model");
  else
    std::printf("No model info\n");
  if (device->FirstChildElement("fwinfo"))
    caps.fwinfo = child_text(device, "fwinfo");
  else
    std::printf("Can't Find FW Ver element \n");
  if (const TiXmlElement* id = device->FirstChildElement("id")) {
    caps.id = uint32_t(strict_int(element_text(id)));
    std::printf("ID : %s \n", element_text(id));
  }
  if (const TiXmlElement* layout = device->FirstChildElement("layout")) parse_layout(layout, caps);
  if (const TiXmlElement* effects = device->FirstChildElement("supported_effect")) {
    for (const TiXmlElement* effect = effects->FirstChildElement("effect"); effect;
         effect = effect->NextSiblingElement("effect"))
      caps.effects.push_back(parse_effect(effect));
    read_child_int(device, "smb_device_address", &caps.smb_idx);
  }
  std::fflush(stdout);
}

bool parse_capability_xml(const std::string& text, device_caps& caps) {
  caps.xml = text;
  // The text is in the ANSI code page, not UTF-8: read it byte by byte so that a byte
  // above 127 never reads as the start of a longer sequence.
  // A UTF-8 byte-order mark is skipped: in this encoding TinyXML would take it for text.
  const char* start = caps.xml.c_str();
  if (caps.xml.compare(0, 3, "\xEF\xBB\xBF") == 0) start += 3;
  TiXmlDocument document;
  document.Parse(start, nullptr, TIXML_ENCODING_LEGACY);
  const TiXmlElement* root = document.FirstChildElement();
  if (!root) return false;
  caps.version = child_text(root, "version");
  if (const TiXmlElement* type = root->FirstChildElement("type"))
    caps.type = uint32_t(lenient_int(element_text(type)));
  if (const TiXmlElement* device = root->FirstChildElement("device"))
    parse_device_capability(device, caps);
  return true;
}
