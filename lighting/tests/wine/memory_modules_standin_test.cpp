// The WMI query of the memory modules against the stand-in locator, which reports a
// scenario's modules and logs every call.
#include "memory_modules.h"

#include <objbase.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "scenario_files.h"

namespace {

using entry_texts = std::vector<std::vector<std::wstring>>;

// The list as texts; a null BSTR shows as "<null>".
entry_texts texts_of(const memory_module_list& modules) {
  entry_texts out;
  for (const auto& entry : modules) {
    out.emplace_back();
    // Each text is copied into a std::wstring, so the BSTRs can be freed before the comparison.
    for (bstr text : entry) out.back().push_back(text ? text : L"<null>");
  }
  return out;
}

// One module of the scenario. The module line opens it, and each following line gives a property
// kind, its name and value; %d becomes the slot index.
const char kModule[] =
    "module\n"
    "string Manufacturer Orvel Test Memory\n"
    "number Capacity 21 8589934592\n"
    "null SerialNumber\n"
    "number FormFactor 18 8\n"
    "string DeviceLocator SLOT-%d\n";

// Repeats the template for slots 0 to count−1. The 256-character buffer holds one filled-in
// template.
std::string modules(int count) {
  std::string out;
  char text[256];
  for (int i = 0; i < count; ++i) {
    std::snprintf(text, sizeof text, kModule, i);
    out += text;
  }
  return out;
}

// Only string properties appear, as name/value pairs in scenario order. The null SerialNumber
// comes back as an empty string, and the number properties are left out.
std::vector<std::wstring> module_texts(int i) {
  return {L"Manufacturer", L"Orvel Test Memory", L"SerialNumber", L"",
          L"DeviceLocator", L"SLOT-" + std::to_wstring(i)};
}

struct query_case {
  const char* what;
  std::string scenario;
  entry_texts expected;
};

TEST(MemoryModulesStandin, KeepsTheStringPropertiesOfEveryModuleInOrder) {
  const query_case cases[] = {
      {"no module", "", {}},
      {"two modules", modules(2), {module_texts(0), module_texts(1)}},
      {"four modules", modules(4), {module_texts(0), module_texts(1), module_texts(2), module_texts(3)}},
      {"a module without string properties and one whose names cannot be read",
       "module\nnumber Capacity 21 1024\nmodule\nnames_fail\nstring Manufacturer X\n" + modules(1),
       {{}, {}, module_texts(0)}},
  };
  // COM is initialized once for all cases on this thread.
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The lighting scenario is empty because only the WMI scenario matters here. Each case gets
    // fresh files and so a fresh log.
    standin_files files("", c.scenario);
    memory_module_list list;
    EXPECT_EQ(query_memory_modules(list), 0);
    EXPECT_EQ(texts_of(list), c.expected);
    // The caller owns every BSTR in the list and frees each one.
    for (auto& entry : list)
      for (bstr text : entry) SysFreeString(text);

    const auto refusals = files.log_matching("error=");
    EXPECT_TRUE(refusals.empty()) << refusals.front();
    EXPECT_EQ(files.log_matching("wmi_locator ConnectServer namespace=\\\\.\\root\\cimv2 -> 0x00000000").size(), 1u);
    EXPECT_EQ(files.log_matching("wmi_services SetBlanket authn=10 authz=0 principal=null level=3 "
                                 "impersonation=3 identity=null capabilities=0 -> 0x00000000").size(), 1u);
    EXPECT_EQ(files.log_matching("wmi_services CreateInstanceEnum class=Win32_PhysicalMemory "
                                 "flags=0x00000021 -> 0x00000000").size(), 1u);
    // One object per call, without waiting, until none is left.
    const auto nexts = files.log_matching("wmi_enumerator Next");
    // For example, four modules give five Next calls; the last one finds nothing.
    EXPECT_EQ(nexts.size(), c.expected.size() + 1);
    EXPECT_EQ(files.log_matching("wmi_enumerator Next timeout=0 count=1 ").size(), nexts.size());
    // Every object is given back: the locator, the services, the enumerator and each module.
    EXPECT_EQ(files.log_matching("Release -> 0").size(), 3 + c.expected.size());
    const auto lines = files.log_lines();
    ASSERT_GE(lines.size(), 3u);
    // The last three lines give the teardown order: enumerator, services, then locator, the
    // reverse of how they were obtained.
    EXPECT_NE(lines[lines.size() - 3].find("wmi_enumerator Release"), std::string::npos);
    EXPECT_NE(lines[lines.size() - 2].find("wmi_services Release"), std::string::npos);
    EXPECT_NE(lines[lines.size() - 1].find("wmi_locator Release"), std::string::npos);
  }
  CoUninitialize();
}

}  // namespace
