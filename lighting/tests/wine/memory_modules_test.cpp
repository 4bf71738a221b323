// The WMI query of the memory modules against Wine's own WMI.
#include "memory_modules.h"

#include <objbase.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MemoryModules, KeepsEveryStringPropertyOfEveryModule) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  {
    memory_module_list modules;
    modules.push_back({SysAllocString(L"stale")});  // emptied first (freed by whoever filled it)
    SysFreeString(modules[0][0]);
    EXPECT_EQ(query_memory_modules(modules), 0);
    ASSERT_FALSE(modules.empty());
    for (const auto& entry : modules) {
      EXPECT_EQ(entry.size() % 2, 0u);
      EXPECT_EQ(entry.size(), modules[0].size());  // the same property list
      std::vector<std::wstring> names;
      for (size_t i = 0; i < entry.size(); i += 2) {
        ASSERT_NE(entry[i], nullptr);
        ASSERT_NE(entry[i + 1], nullptr);  // a null value is an empty string
        names.push_back(entry[i]);
        EXPECT_NE(entry[i][0], L'_') << "system properties are left out";
      }
      // Strings enter the list; the 64-bit capacity and the numeric form factor do not.
      EXPECT_NE(std::find(names.begin(), names.end(), L"DeviceLocator"), names.end());
      EXPECT_EQ(std::find(names.begin(), names.end(), L"Capacity"), names.end());
      EXPECT_EQ(std::find(names.begin(), names.end(), L"FormFactor"), names.end());
    }
    for (auto& entry : modules)
      for (bstr text : entry) SysFreeString(text);
  }
  CoUninitialize();
}

}  // namespace
