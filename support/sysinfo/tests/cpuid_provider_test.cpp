// CpuidProvider against the stand-in CPUID SDK.
#include "cpuid_provider.h"

#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>

#include "sdk_folder.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// Defined only under AddressSanitizer; the leak test uses it and skips itself without it.
#define ORVEL_LEAK_CHECK 1
#endif

namespace {
using sysinfo::CpuidProvider;

// Builds the exact Init line the SDK journal should record: the quoted folder, then the library
// path and a fixed number; an empty folder gives Init "" followed by the same rest.
std::string InitCall(const std::string& folder) {
  return "Init \"" + folder + "\" \"DllSDK\\cpuidsdk64.dll\" 2147483647";
}

// Each row gives a scenario, the library SdkFolder provides (nullptr for none), the code Init
// should return and the FailureText; for example, init_error 2 0x51 yields 2 and "Driver error
// 0x51.", while 0x123 falls back to "Error code 0x123".
TEST(CpuidProviderInit, CodesAndDescriptions) {
  const struct {
    const char* name;
    const char* library;
    const char* scenario;
    int32_t code;
    const char* description;
  } cases[] = {
      {"started", CPUIDSDK, "", 1, ""},
      {"driver error", CPUIDSDK, "init_error 2 0x51", 2, "Driver error 0x51."},
      {"virtual machine", CPUIDSDK, "init_error 4", 4, "Virtual machine detected."},
      {"mutex locked", CPUIDSDK, "init_error 8", 8, "SDK mutex locked."},
      {"other error", CPUIDSDK, "init_error 0x123", 0x123, "Error code 0x123"},
      {"no initialise entry", CPUIDSDK, "withhold Init", 16, "Error code 0x10"},
      {"no QueryInterface", CPUIDSDK_WITHOUT_QUERY, "", 16, "Error code 0x10"},
      {"no library", nullptr, "", 64, ""},
  };
  // Each row gets a fresh folder and provider, so no row sees another row's scenario or journal.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SdkFolder folder(c.library);
    folder.Scenario(c.scenario);
    CpuidProvider provider("pc");
    // A withheld Init entry and a missing QueryInterface both come out as 16 with the same text; a
    // missing library comes out as 64 with no text.
    EXPECT_EQ(provider.Init(), c.code);
    EXPECT_EQ(provider.FailureText(), c.description);
    // Close is called after a failed Init as well as after a successful one.
    provider.Close();
  }
}

// Checks the whole exchange with the SDK for one start and one stop.
TEST(CpuidProviderInit, HandsTheSdkTheFolderAndTheLibraryPath) {
  SdkFolder folder(CPUIDSDK);
  CpuidProvider provider("pc");
  ASSERT_EQ(provider.Init(), 1);
  provider.Close();
  // Every entry asked for, then the instance's life.
  EXPECT_EQ(folder.Calls("QueryInterface").size(), 16u);
  // The 21 journal entries are the 16 lookups plus five more, among them the single Init call and
  // the three checked last.
  EXPECT_EQ(folder.Journal().size(), 16u + 4u + 1u);
  EXPECT_EQ(folder.Calls("Init"), std::vector<std::string>{InitCall(folder.path())});
  // Closed and destroyed, in that order, before the library is unloaded.
  const std::vector<std::string> journal = folder.Journal();
  EXPECT_EQ(std::vector<std::string>(journal.end() - 3, journal.end()),
            (std::vector<std::string>{"Close", "DestroyInstance", "Detach"}));
}

TEST(CpuidProviderInit, AnOverLongOrUnreadableFolderFallsBackToTheSearchOrder) {
  {
    // No library is given to the folder itself, so only the link reached through the current
    // directory can be found.
    SdkFolder folder(nullptr);
    // A folder 300 characters long below the temporary one, holding the SDK.
    std::filesystem::path deep = folder.path();
    while (deep.string().size() <= 300) deep /= std::string(40, 'd');
    std::filesystem::create_directories(deep / "DllSDK");
    std::filesystem::create_symlink(CPUIDSDK, deep / "DllSDK" / "cpuidsdk64.dll");
    std::filesystem::current_path(deep);
    CpuidProvider provider("pc");
    // Found by the search order (the current directory comes last), with no folder.
    EXPECT_EQ(provider.Init(), 64);
    EXPECT_EQ(provider.GetDeviceCount(), 0);
    provider.Close();
    // The SDK's Init was still reached, with an empty folder in place of the over-long path.
    EXPECT_EQ(folder.Calls("Init"), std::vector<std::string>{InitCall("")});
  }
  {
    SdkFolder folder(CPUIDSDK);
    const std::filesystem::path gone = std::filesystem::path(folder.path()) / "gone";
    std::filesystem::create_directory(gone);
    std::filesystem::current_path(gone);
    // Removing the directory while it is current leaves a current path that can no longer be read.
    std::filesystem::remove(gone);
    CpuidProvider provider("pc");
    EXPECT_EQ(provider.Init(), 64);
    // Unlike the over-long case, the SDK is never called at all.
    EXPECT_TRUE(folder.Journal().empty());
  }
}

// Every answer of a provider whose SDK gave no table, or a table without entries.
struct Answers {
  int32_t device_count, device_class, device_name, device_name2, sensor_count, sensor_info,
      core_text, memory_size;
  float memory_clock;
};

Answers Ask(CpuidProvider& provider) {
  std::string name = "unchanged";
  sysinfo::SensorInfo info;
  // Every query goes to device 0, sensor 0 and class 0x2000, and one string receives both device
  // names and the core count text, so any write to it would show below.
  Answers answers{provider.GetDeviceCount(),      provider.GetDeviceClass(0),
                  provider.GetDeviceName(0, name), provider.GetDeviceName2(0, name),
                  provider.GetSensorCount(0, -1), provider.GetSensorInfo(0, 0, 0x2000, info),
                  provider.GetCoreCountText(name), provider.GetMemorySize(),
                  provider.GetMemoryClock()};
  provider.Refresh();
  provider.VisitAllSensors();
  EXPECT_EQ(name, "unchanged");
  return answers;
}

TEST(CpuidProviderDefaults, WithoutTableAndWithoutEntries) {
  const char* scenario = "device 4 \"CPU\"\nsensor 0x2000 \"T\" 40\ncores 4\nmemory 8192 1600\n";
  {
    SdkFolder folder(nullptr);
    folder.Scenario(scenario);
    // Init is never called, although the scenario describes a device, a sensor, cores and memory.
    CpuidProvider never_started("pc");
    const Answers a = Ask(never_started);
    EXPECT_EQ(a.device_count, 0);
    EXPECT_EQ(a.device_class, -1);
    EXPECT_EQ(a.device_name + a.device_name2 + a.sensor_info + a.core_text + a.memory_size, 0);
    // The sensor count is 0 here, where the base class answers -1.
    EXPECT_EQ(a.sensor_count, 0);
    EXPECT_EQ(a.memory_clock, 0.0f);
  }
  {
    SdkFolder folder(CPUIDSDK);
    // Every entry the queries use is withheld, so Init succeeds but each query finds no SDK
    // function.
    folder.Scenario(std::string(scenario) +
                    "withhold RefreshInformation GetNumberOfDevices GetDeviceClass GetDeviceName "
                    "GetDeviceName2 GetNumberOfSensors GetSensorReport PerSensorOperation "
                    "GetProcessorCoreGroupCount GetProcessorCoreCount GetMemorySize GetMemoryClock\n");
    CpuidProvider provider("pc");
    ASSERT_EQ(provider.Init(), 1);
    const Answers a = Ask(provider);
    // A withheld count answers -1, unlike the 0 of a provider that was never started.
    EXPECT_EQ(a.device_count, -1);
    EXPECT_EQ(a.device_class, -1);
    EXPECT_EQ(a.device_name + a.device_name2 + a.sensor_info, 0);
    EXPECT_EQ(a.sensor_count, -1);
    EXPECT_EQ(a.core_text, 1);  // answered, text untouched
    EXPECT_EQ(a.memory_size, -1);
    EXPECT_EQ(a.memory_clock, 0.0f);
    provider.Close();
    // Even with the entries withheld, the journal ends with DestroyInstance and Detach.
    const std::vector<std::string> journal = folder.Journal();
    EXPECT_EQ(std::vector<std::string>(journal.end() - 2, journal.end()),
              (std::vector<std::string>{"DestroyInstance", "Detach"}));
  }
}

TEST(CpuidProviderAnswers, NamesAreCutToTheirAreas) {
  SdkFolder folder(CPUIDSDK);
  const std::string long_device(600, 'D');
  const std::string long_sensor(300, 'S');
  // A "-" marks a missing name: the first device has a 600-character name and two sensors, one
  // with 300 characters and one unnamed, and the second device is unnamed with one empty-named
  // sensor.
  folder.Scenario("device 32 \"" + long_device + "\"\nsensor 0x2000 \"" + long_sensor +
                  "\" 50\nsensor 0x2000 - 51\ndevice 32 -\nsensor 0x2000 \"\" 52\n");
  CpuidProvider provider("pc");
  ASSERT_EQ(provider.Init(), 1);
  std::string name;
  ASSERT_EQ(provider.GetDeviceName(0, name), 1);
  // The name is cut to kDeviceNameMax, 511 characters.
  EXPECT_EQ(name, long_device.substr(0, 511));
  ASSERT_EQ(provider.GetDeviceName2(0, name), 1);
  EXPECT_EQ(name.size(), 511u);
  name = "kept";
  // An unnamed device answers 0 and leaves the string as it was.
  EXPECT_EQ(provider.GetDeviceName(1, name), 0);
  EXPECT_EQ(name, "kept");
  sysinfo::SensorInfo info;
  ASSERT_EQ(provider.GetSensorInfo(0, 0, 0x2000, info), 1);
  EXPECT_EQ(info.name, long_sensor.substr(0, 127));
  EXPECT_EQ(info.value, 50.0f);
  ASSERT_EQ(provider.GetSensorInfo(0, 1, 0x2000, info), 1);
  // An unnamed sensor still answers 1, with an empty name.
  EXPECT_EQ(info.name, "");
  EXPECT_EQ(info.value, 51.0f);
  // Device 0 has only two sensors, so index 2 fails.
  EXPECT_EQ(provider.GetSensorInfo(0, 2, 0x2000, info), 0);
  EXPECT_EQ(provider.GetDeviceClass(1), 32);
  EXPECT_EQ(provider.GetSensorCount(1, -1), 1);
  // Index 7 is past both devices, so the count is -1.
  EXPECT_EQ(provider.GetSensorCount(7, -1), -1);
}

// One sensor whose value changes at each refresh: 40, then a failure, then NaN, then 42.
TEST(CpuidProviderAnswers, SensorReportsFollowTheRefreshesAndFailuresLeaveNothing) {
  SdkFolder folder(CPUIDSDK);
  folder.Scenario("device 4 \"CPU\"\nsensor 0x2000 \"T\" 40,fail,nan,42\n");
  CpuidProvider provider("pc");
  ASSERT_EQ(provider.Init(), 1);
  sysinfo::SensorInfo info;
  provider.Refresh();
  ASSERT_EQ(provider.GetSensorInfo(0, 0, 0x2000, info), 1);
  EXPECT_EQ(info.value, 40.0f);
  provider.Refresh();
  sysinfo::SensorInfo failed;
  failed.name = "untouched";
  // The failed report answers 0 and writes nothing into the SensorInfo.
  EXPECT_EQ(provider.GetSensorInfo(0, 0, 0x2000, failed), 0);
  EXPECT_EQ(failed.name, "untouched");
  provider.Refresh();
  // The NaN refresh passes without a read, and the fourth refresh brings 42.
  provider.Refresh();
  ASSERT_EQ(provider.GetSensorInfo(0, 0, 0x2000, info), 1);
  EXPECT_EQ(info.value, 42.0f);
  EXPECT_EQ(info.extra1, 40.0f);  // the SDK's running minimum and maximum
  EXPECT_EQ(info.extra2, 42.0f);
}

// Ten rounds of every string-returning query, including a failing report, a 700-character device
// name that gets cut and sensor indices that do not exist, then a check that nothing stays
// allocated.
TEST(CpuidProviderAnswers, EveryStringFromTheSdkIsFreed) {
  SdkFolder folder(CPUIDSDK);
  folder.Scenario("device 4 \"CPU\"\nsensor 0x2000 \"T\" fail\nsensor 0x2000 \"U\" 40\n"
                  "device 32 \"" + std::string(700, 'G') + "\"\nsensor 0xE000 \"L\" 5\n");
  {
    CpuidProvider provider("pc");
    ASSERT_EQ(provider.Init(), 1);
    std::string name;
    sysinfo::SensorInfo info;
    for (int round = 0; round < 10; ++round) {
      provider.Refresh();
      for (int32_t device = 0; device < 2; ++device) {
        provider.GetDeviceName(device, name);
        provider.GetDeviceName2(device, name);
        for (int32_t sensor = 0; sensor < 2; ++sensor) {
          provider.GetSensorInfo(device, sensor, 0x2000, info);  // the failed one brings a name too
          provider.GetSensorInfo(device, sensor, 0xE000, info);
        }
      }
    }
  }
#ifdef ORVEL_LEAK_CHECK
  // The provider was destroyed at the end of the block, so anything still held counts as a leak
  // and makes the result nonzero.
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#else
  GTEST_SKIP() << "no leak checker in this build";
#endif
}

// Core groups are joined with " + ". A withheld core count gives -1 per group, and a withheld
// group count gives one total, with 8 and 8 becoming "16".
TEST(CpuidProviderAnswers, CoreCountText) {
  const struct {
    std::string scenario;
    std::string expected;
  } cases[] = {
      {"cores 8 8", "8 + 8"},
      {"cores 6", "6"},
      {"cores 4 2 1", "4 + 2 + 1"},
      {"", "before"},             // no core groups: the text stays
      {"cores 0", "before"},      // no cores
      {"cores 8 8\nwithhold GetProcessorCoreCount", "-1 + -1"},
      {"cores 8 8\nwithhold GetProcessorCoreGroupCount", "16"},
      {"cores 6\nwithhold GetProcessorCoreGroupCount GetProcessorCoreCount", "before"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    SdkFolder folder(CPUIDSDK);
    folder.Scenario(c.scenario + "\n");
    CpuidProvider provider("pc");
    ASSERT_EQ(provider.Init(), 1);
    std::string text = "before";
    // Answers 1 in every row, including the rows that leave "before" untouched: no groups, zero
    // cores, or both entries withheld.
    EXPECT_EQ(provider.GetCoreCountText(text), 1);
    EXPECT_EQ(text, c.expected);
  }
}

// Two hundred groups would need 200 × 10 + 199 × 3 = 2597 characters, and the text is cut to
// kCoreCountTextMax, 511.
TEST(CpuidProviderAnswers, ManyCoreGroupsStayWithinTheText) {
  SdkFolder folder(CPUIDSDK);
  std::string cores = "cores";
  for (int group = 0; group < 200; ++group) cores += " 2000000000";
  folder.Scenario(cores + "\n");
  CpuidProvider provider("pc");
  ASSERT_EQ(provider.Init(), 1);
  std::string text;
  provider.GetCoreCountText(text);
  EXPECT_EQ(text.size(), 511u);
  // rfind at position 0 tests that the text starts with the pattern, so the cut falls at the end.
  EXPECT_EQ(text.rfind("2000000000 + 2000000000 + ", 0), 0u);
}

// Memory answers pass through as reported, except that a negative or NaN clock becomes 0.0 while
// an infinite one stays; for example, "-1 -3" gives size -1 and clock 0.0.
TEST(CpuidProviderAnswers, MemoryAndTheSensorVisit) {
  const struct {
    const char* memory;
    int32_t size;
    float clock;
  } cases[] = {{"memory 16384 1600.5", 16384, 1600.5f},
               {"memory -1 -3", -1, 0.0f},
               {"memory 0 nan", 0, 0.0f},
               {"memory 1 inf", 1, INFINITY}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.memory);
    SdkFolder folder(CPUIDSDK);
    folder.Scenario(std::string("device 4 \"CPU\"\nsensor 0x2000 \"T\" 1\nsensor 0x2000 \"U\" 1\n"
                                "sensor 0xF000 \"C\" 1\ndevice 32 \"GPU\"\nsensor 0x7000 \"X\" 1\n") +
                    c.memory + "\n");
    CpuidProvider provider("pc");
    ASSERT_EQ(provider.Init(), 1);
    EXPECT_EQ(provider.GetMemorySize(), c.size);
    EXPECT_EQ(provider.GetMemoryClock(), c.clock);
    provider.VisitAllSensors();
    // One call per sensor, device by device and class by class, with the class in decimal: 8192 is
    // 0x2000, 61440 is 0xF000 and 28672 is 0x7000. The list is the same in every memory row.
    EXPECT_EQ(folder.Calls("PerSensorOperation"),
              (std::vector<std::string>{"PerSensorOperation 0 0 8192", "PerSensorOperation 0 1 8192",
                                        "PerSensorOperation 0 0 61440", "PerSensorOperation 1 0 28672"}));
  }
}

// Close can be repeated and leaves a provider that answers defaults.
TEST(CpuidProviderClose, ReleasesEverythingAndAnswersDefaultsAfterwards) {
  SdkFolder folder(CPUIDSDK);
  folder.Scenario("device 4 \"CPU\"\nsensor 0x2000 \"T\" 1\nmemory 4096 800\n");
  CpuidProvider provider("a name of the computer");
  EXPECT_EQ(provider.Name(), "a name of the computer");
  ASSERT_EQ(provider.Init(), 1);
  EXPECT_EQ(provider.GetDeviceCount(), 1);
  provider.Close();
  const size_t calls = folder.Journal().size();
  // The second Close adds no journal entries.
  provider.Close();
  EXPECT_EQ(folder.Journal().size(), calls);
  // After Close the device count is 0, as for a provider that was never started.
  EXPECT_EQ(provider.GetDeviceCount(), 0);
  EXPECT_EQ(provider.GetMemorySize(), 0);
  // No entry from Init through both Close calls may carry any of the four flags.
  for (const std::string& call : folder.Journal())
    for (const char* flag : {"OVERLAP", "BAD-INSTANCE", "BEFORE-INIT", "AFTER-DETACH"})
      EXPECT_EQ(call.find(flag), std::string::npos) << call;
}

// The base class alone answers each query with its neutral default and writes nothing.
TEST(SystemInfoProvider, NeutralDefaultsAndACutName) {
  sysinfo::SystemInfoProvider base(std::string(300, 'n'));
  // 300 characters are cut to kProviderNameMax, 255.
  EXPECT_EQ(base.Name().size(), 255u);
  std::string text = "kept";
  sysinfo::SensorInfo info;
  EXPECT_EQ(base.Init(), 0);
  EXPECT_EQ(base.GetDeviceCount(), 0);
  EXPECT_EQ(base.GetDeviceClass(0), -1);
  EXPECT_EQ(base.GetDeviceName(0, text), 0);
  // Answers -1, where a CpuidProvider that was never started answers 0.
  EXPECT_EQ(base.GetSensorCount(0, -1), -1);
  EXPECT_EQ(base.GetSensorInfo(0, 0, 0x2000, info), 0);
  EXPECT_EQ(base.GetCoreCountText(text), 0);
  EXPECT_EQ(base.GetMemorySize(), 0);
  EXPECT_EQ(base.GetMemoryClock(), 0.0f);
  // Neither GetDeviceName nor GetCoreCountText wrote into the string.
  EXPECT_EQ(text, "kept");
}
}  // namespace
