#include "hid/hid_com.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "app/pellworth_dlg.h"
#include "sim_bus.h"

namespace {

// The ids the device was last found by are the UI thread's own: the update worker reads
// them only as the one pair its job took before it started, never as two values the UI
// thread may change between the two reads.
static_assert(std::is_same_v<decltype(CPellworthDlg::m_nCurVid), int> &&
                  std::is_same_v<decltype(CPellworthDlg::m_nCurPid), int> &&
                  std::is_same_v<decltype(CPellworthDlg::m_job), UpdateJob> &&
                  std::is_same_v<decltype(UpdateJob::vid), int> && std::is_same_v<decltype(UpdateJob::pid), int>,
              "the worker takes the device's ids as one pair");

// Two boards with the same ids (versions 1 and 2) and one other device.
const char kBus[] =
    "[device]\nname = first\nversion = 1\nnormal.ids = 0x1209 0x000A\n"
    "normal.interface = 0xFF01 1 feature=264\nnormal.interface = 0xFF00 0xFF00 input=16\n"
    "normal.interface = 0x0C 1 input=4\n"
    "[device]\nname = second\nversion = 2\nnormal.ids = 0x1209 0x000A\n"
    "normal.interface = 0xFF01 1 feature=65\nnormal.interface = 0xFF00 0xFF00 input=16\n"
    "[device]\nversion = 9\nnormal.ids = 0xFFFE 0x0009\nnormal.interface = 0xFF01 1 feature=8\n";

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
  ASSERT_TRUE(Open(0x1209, 0x000A, 0xFF01, 1));
  EXPECT_NE(device.load(), nullptr);
  EXPECT_EQ(device.load(), com.m_hMain);
  EXPECT_EQ(com.m_attributes.VersionNumber, 2);  // the second board came last
  EXPECT_EQ(com.m_nFeatureReportLength, 65);
  EXPECT_NE(com.m_hRead.load(), INVALID_HANDLE_VALUE);
  // Open again: the old handles are closed first, the new ones are different.
  HANDLE before = device.load();
  ASSERT_TRUE(Open(0xFFFE, 0x0009, 0xFF01, 1));
  EXPECT_NE(device.load(), before);
  EXPECT_EQ(com.m_hRead.load(), INVALID_HANDLE_VALUE);
  EXPECT_EQ(com.m_nFeatureReportLength, 8);
}

TEST_F(HidCom, InputInterfaceAloneCountsAsFound) {
  EXPECT_TRUE(Open(0x1209, 0x000A, 0xFF02, 1));
  EXPECT_EQ(device.load(), nullptr);
  EXPECT_EQ(com.m_hMain, INVALID_HANDLE_VALUE);
  EXPECT_NE(com.m_hRead.load(), INVALID_HANDLE_VALUE);
}

TEST_F(HidCom, MainTestComesBeforeTheInputTest) {
  ASSERT_TRUE(Open(0x1209, 0x000A, 0xFF00, 0xFF00));
  EXPECT_NE(device.load(), nullptr);
  EXPECT_EQ(com.m_hRead.load(), INVALID_HANDLE_VALUE);
}

TEST_F(HidCom, OtherIdsFindNothing) {
  struct Case {
    int vid, pid;
  } cases[] = {{0x1209, 0x000B}, {0xFFFF, 0x000A}, {0, 0}, {0x7FFFFFFF, 0x000A}};
  for (const Case& c : cases) {
    device = reinterpret_cast<HANDLE>(1);
    EXPECT_FALSE(Open(c.vid, c.pid, 0xFF01, 1)) << c.vid << ":" << c.pid;
    EXPECT_EQ(device.load(), nullptr);
  }
}

// What the read thread handed to the input callback.
std::mutex g_seenLock;
std::vector<std::vector<BYTE>> g_seen;
void Seen(const BYTE* report, int length) {
  std::lock_guard<std::mutex> lock(g_seenLock);
  g_seen.emplace_back(report, report + length);
}

bool WaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

class HidComReading : public HidCom {
 protected:
  void SetUp() override {
    HidCom::SetUp();
    g_seen.clear();
    g_pfnHidInputCallback = Seen;
  }
  void TearDown() override { g_pfnHidInputCallback = nullptr; }
  size_t SeenCount() {
    std::lock_guard<std::mutex> lock(g_seenLock);
    return g_seen.size();
  }
};

TEST_F(HidComReading, ReadThreadDrainsTheInputInterface) {
  ASSERT_TRUE(Open(0x1209, 0x000A, 0xFF01, 1));
  std::vector<uint8_t> report(16);
  for (size_t i = 0; i < report.size(); ++i) report[i] = static_cast<uint8_t>(0xA0 + i);
  hidsim::SharedBus().SendInput("second", 1, report);
  ASSERT_TRUE(WaitUntil([&] { return SeenCount() == 1; }));
  std::lock_guard<std::mutex> lock(g_seenLock);
  EXPECT_EQ(g_seen[0], std::vector<BYTE>(report.begin(), report.end()));
}

TEST_F(HidComReading, OpenCancelsTheReadPendingOnTheOldInterface) {
  ASSERT_TRUE(Open(0x1209, 0x000A, 0xFF01, 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the read thread waits in a read
  ASSERT_TRUE(Open(0x1209, 0x000A, 0xFF01, 1));                  // must not hang on it
  hidsim::SharedBus().SendInput("second", 1, std::vector<uint8_t>(16, 0x42));
  ASSERT_TRUE(WaitUntil([&] { return SeenCount() == 1; }));  // the new interface is read
}

TEST_F(HidComReading, DestructionEndsAPendingRead) {
  auto other = std::make_unique<CHIDCom>();
  other->m_nWantedVid = 0x1209;
  other->m_nWantedPid = 0x000A;
  std::atomic<HANDLE> handle{nullptr};
  ASSERT_TRUE(other->Open(&handle));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  other.reset();  // returns once the read thread has ended
  SUCCEED();
}

TEST_F(HidCom, SendsOnlyOnTheCurrentHandle) {
  ASSERT_TRUE(Open(0x1209, 0x000A, 0xFF01, 1));
  std::vector<uint8_t> report(65, 0);
  report[0] = 0x07;
  report[1] = 0x30;
  std::atomic<HANDLE> none{nullptr};
  EXPECT_FALSE(com.SendFeature(none, report.data(), 65));
  EXPECT_FALSE(com.SendFeature(device, report.data(), 65));  // reaches the device, which has no protocol
  std::vector<std::string> journal = hidsim::SharedBus().Journal();
  EXPECT_EQ(journal.back(), "feature second #0: refused: no protocol for command 48");
}

// Windows cuts a feature report longer than the interface's and reports success: such a
// report never leaves the program, a shorter one is the device's to refuse.
TEST_F(HidCom, NeverSendsAReportLongerThanTheInterfaces) {
  ASSERT_TRUE(Open(0x1209, 0x000A, 0xFF01, 1));
  std::atomic<HANDLE> none{nullptr};
  EXPECT_EQ(com.FeatureLength(device), 65u);
  EXPECT_EQ(com.FeatureLength(none), 0u);
  std::vector<uint8_t> report(2056, 0);
  report[0] = 0x07;
  size_t before = hidsim::SharedBus().Journal().size();
  EXPECT_FALSE(com.SendFeature(device, report.data(), 66));
  EXPECT_FALSE(com.SendFeature(device, report.data(), 2056));
  EXPECT_EQ(hidsim::SharedBus().Journal().size(), before);
  EXPECT_FALSE(com.SendFeature(device, report.data(), 64));
  EXPECT_EQ(hidsim::SharedBus().Journal().size(), before + 1);
}

// A send from another thread while the UI thread re-opens the device: every send reaches an
// open handle of the device or none, never a closed one.
TEST_F(HidCom, ReopenNeverClosesAHandleUnderASend) {
  ASSERT_TRUE(Open(0x1209, 0x000A, 0xFF01, 1));
  std::atomic<bool> stop{false};
  std::thread sender([&] {
    std::vector<uint8_t> report(65, 0);
    report[0] = 0x07;
    while (!stop) com.SendFeature(device, report.data(), 65);
  });
  for (int i = 0; i < 50; ++i) Open(0x1209, 0x000A, 0xFF01, 1);
  stop = true;
  sender.join();
  for (const std::string& line : hidsim::SharedBus().Journal()) {
    EXPECT_NE(line, "feature refused: handle not open");
  }
}

}  // namespace
