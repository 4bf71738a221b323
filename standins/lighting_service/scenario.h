// What the stand-in lighting service does, read from a scenario file:
//
//   create_result <hr>              result of creating the service (default 0)
//   list <hr>:<count> ...           answers to the counting calls, one per attempt; the
//                                   last repeats (default: 0 and the number of devices)
//   fill_result <hr>                result of the call that fills the device array
//   device                          starts the next device; the lines below belong to it
//   xml <text to the end of line>   its capability XML (UTF-8 in the file)
//   xml_null                        it hands out a null text
//   result <method> <hr> ...        results of that method in call order; the last repeats
//   delay <method> <ms>             it waits this long inside every call of that method
//
// Methods: capability_xml, set_effect, synchronize, set_effect_opt_speed,
// set_effect_opt_discrete. Blank lines and lines starting with # are ignored.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

struct device_scenario {
  std::wstring xml;
  bool xml_null = false;
  std::map<std::string, std::vector<HRESULT>> results;
  std::map<std::string, DWORD> delays;
};

struct list_answer {
  HRESULT result;
  UINT32 count;
};

struct scenario {
  HRESULT create_result = S_OK;
  std::vector<list_answer> list;
  HRESULT fill_result = S_OK;
  std::vector<device_scenario> devices;
};

// Reads the file; false with a reason when a line cannot be understood.
bool read_scenario(const std::wstring& path, scenario& out, std::string& error);
