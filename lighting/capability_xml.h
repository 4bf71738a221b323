// Reads a device's capability XML into its device_caps, printing the module's
// progress lines on standard output.
#pragma once
#include <cstdint>
#include <string>

#include "device_caps.h"

class TiXmlElement;

// Keeps the text in caps.xml and fills the rest from it; false only when the document
// has no element.
bool parse_capability_xml(const std::string& text, device_caps& caps);

// Reads everything below the "device" element.
void parse_device_capability(const TiXmlElement* device, device_caps& caps);

// Sets *value to 0 and, when the element has a child of that name, to the child's
// decimal integer sign-extended to 64 bits; false when there is no such child.
bool child_element_int(const TiXmlElement* element, const char* name, uint64_t* value);
