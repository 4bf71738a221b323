// The memory modules the stand-in WMI locator reports, read from the file named by
// ORVEL_WMI_SCENARIO (none: no module):
//
//   module                        starts the next Win32_PhysicalMemory instance
//   string <name> <text to the end of the line>   a string property
//   null <name>                   a string property whose value is null
//   number <name> <cim type> <value>   a numeric property; type 21 (64-bit) is handed
//                                 out as text, as WMI does, any other as a 32-bit integer
//   names_fail                    the instance cannot list its property names
//
// Blank lines and lines starting with # are ignored.
#pragma once
#include <windows.h>
#include <wbemcli.h>

#include <string>
#include <vector>

struct memory_property {
  std::wstring name;
  enum kind_t { string, null_string, number } kind;
  std::wstring value;  // a string's text, or a number's digits
  long cim_type;
};

struct memory_module {
  std::vector<memory_property> properties;
  bool names_fail = false;
};

// False with a reason when the file names something it cannot read.
bool read_memory_scenario(std::vector<memory_module>& out, std::string& error);
