// The SDK found by the system's search order: this test program lies in a folder that
// holds DllSDK/cpuidsdk64.dll, and runs in a folder that does not.
#include <gtest/gtest.h>

#include "cpuid_provider.h"
#include "sdk_folder.h"

TEST(CpuidProviderInit, FindsTheLibraryBesideTheHostByTheSearchOrder) {
  SdkFolder folder(nullptr);
  folder.Scenario("device 4 \"CPU\"\nsensor 0x2000 \"T\" 40\ndevice 32 \"GPU\"\nsensor 0x2000 \"G\" 50\n");
  sysinfo::CpuidProvider provider("pc");
  EXPECT_EQ(provider.Init(), 64);
  // Bound and started all the same, with an empty folder.
  EXPECT_EQ(provider.GetDeviceCount(), 2);
  provider.Close();
  EXPECT_EQ(folder.Calls("Init"),
            std::vector<std::string>{"Init \"\" \"DllSDK\\cpuidsdk64.dll\" 2147483647"});
}
