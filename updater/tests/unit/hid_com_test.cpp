#include "hid/hid_com.h"

#include <gtest/gtest.h>

#include "sim_bus.h"

namespace {

// Two boards with the same ids (versions 1 and 2) and one other device.
const char kBus[] =
    "[device]\nversion = 1\nnormal.ids = 0x0B05 0x1A2B\n"
    "normal.interface = 0xFF01 1 feature=264\nnormal.interface = 0xFF00 0xFF00 input=16\n"
    "normal.interface = 0x0C 1 input=4\n"
    "[device]\nversion = 2\nnormal.ids = 0x0B05 0x1A2B\n"
    "normal.interface = 0xFF01 1 feature=65\nnormal.interface = 0xFF00 0xFF00 input=16\n"
    "[device]\nversion = 9\nnormal.ids = 0x1111 0x2222\nnormal.interface = 0xFF01 1 feature=8\n";

class HidCom : public ::testing::Test {
 protected:
  void SetUp() override {
    hidsim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(hidsim::ParseScenario(kBus, &scenario, &error)) << error;
    hidsim::SharedBus().Load(scenario);
  }
  bool Open(int vid, int pid, int page, int usage) {
    com.m_nWantedVid = vid;
    com.m_nWantedPid = pid;
    com.m_nWantedUsagePage = page;
    com.m_nWantedUsage = usage;
    return com.Open(&device);
  }
  CHIDCom com;
  std::atomic<HANDLE> device{nullptr};
};

TEST_F(HidCom, KeepsTheLastMatchingMainAndInputInterfaces) {
  ASSERT_TRUE(Open(0x0B05, 0x1A2B, 0xFF01, 1));
  EXPECT_NE(device.load(), nullptr);
  EXPECT_EQ(device.load(), com.m_hMain);
  EXPECT_EQ(com.m_attributes.VersionNumber, 2);  // the second board came last
  EXPECT_EQ(com.m_nFeatureReportLength, 65);
  EXPECT_NE(com.m_hRead.load(), INVALID_HANDLE_VALUE);
  // Open again: the old handles are closed first, the new ones are different.
  HANDLE before = device.load();
  ASSERT_TRUE(Open(0x1111, 0x2222, 0xFF01, 1));
  EXPECT_NE(device.load(), before);
  EXPECT_EQ(com.m_hRead.load(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(com.m_nFeatureReportLength, 8);
}

TEST_F(HidCom, InputInterfaceAloneCountsAsFound) {
  EXPECT_TRUE(Open(0x0B05, 0x1A2B, 0xFF02, 1));
  EXPECT_EQ(device.load(), nullptr);
  EXPECT_EQ(com.m_hMain, INVALID_HANDLE_VALUE);
  EXPECT_NE(com.m_hRead.load(), INVALID_HANDLE_VALUE);
}

TEST_F(HidCom, MainTestComesBeforeTheInputTest) {
  ASSERT_TRUE(Open(0x0B05, 0x1A2B, 0xFF00, 0xFF00));
  EXPECT_NE(device.load(), nullptr);
  EXPECT_EQ(com.m_hRead.load(), INVALID_HANDLE_VALUE);
}

TEST_F(HidCom, OtherIdsFindNothing) {
  struct Case {
    int vid, pid;
  } cases[] = {{0x0B05, 0x1A2C}, {0x0B06, 0x1A2B}, {0, 0}, {0x7FFFFFFF, 0x1A2B}};
  for (const Case& c : cases) {
    device = reinterpret_cast<HANDLE>(1);
    EXPECT_FALSE(Open(c.vid, c.pid, 0xFF01, 1)) << c.vid << ":" << c.pid;
    EXPECT_EQ(device.load(), nullptr);
  }
}

}  // namespace
