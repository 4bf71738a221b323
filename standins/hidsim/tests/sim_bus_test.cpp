/*
 * Tests Bus on its own: listing, opening, feature-report checks with their journal lines, reads,
 * and the timeline thread that takes a device through leave and arrive. BusTest loads a private
 * Bus with two devices: board in normal mode, with a feature and an input interface, and other,
 * which starts in bootloader mode. Timeline tests build their own bus. They wait on a condition
 * variable that the listener signals from the bus's thread, with a ten-second limit.
 */
#include "sim_bus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "dfu_device.h"

namespace hidsim {
namespace {

class BusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(ParseScenario("[device]\nname = board\nversion = 0x0105\n"
                              "normal.ids = 0x1209 0x000A\n"
                              "normal.interface = 0xFF01 1 feature=65\n"
                              "normal.interface = 0xFF00 0xFF00 input=16\n"
                              "bootloader.ids = 0x1209 0x000B\n"
                              "bootloader.interface = 0xFF01 1 feature=264\n"
                              "[device]\nname = other\nmode = bootloader\n"
                              "bootloader.ids = 0x1234 0x5678\n"
                              "bootloader.interface = 0x0C 0x01 feature=9\n",
                              &scenario, &error))
        << error;
    bus.Load(scenario);
  }
  // Interfaces come in bus order: index 0 is board's feature interface, 1 its input interface, and
  // 2 the interface of other.
  uint32_t OpenInterface(size_t index) { return bus.Open(bus.Interfaces().at(index).path); }

  Scenario scenario;
  Bus bus;
};

TEST_F(BusTest, ListsEachDeviceInItsCurrentMode) {
  std::vector<InterfaceInfo> list = bus.Interfaces();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].product_id, 0x000A);
  EXPECT_EQ(list[0].version, 0x0105);
  EXPECT_EQ(list[0].spec.feature_length, 65);
  EXPECT_EQ(list[1].number, 1);
  EXPECT_EQ(list[1].spec.usage_page, 0xFF00);
  EXPECT_EQ(list[2].vendor_id, 0x1234);
  EXPECT_EQ(list[2].product_id, 0x5678);
  // Interface paths are lower case and carry the mi_ interface number, unlike the upper-case USB
  // paths the listener receives.
  EXPECT_EQ(list[0].path.rfind("\\\\?\\hid#vid_1209&pid_000a&mi_00#", 0), 0u) << list[0].path;
  EXPECT_NE(list[0].path, list[1].path);
}

TEST_F(BusTest, OpensKnownPathsOnly) {
  uint32_t handle = OpenInterface(1);
  ASSERT_NE(handle, 0u);
  InterfaceInfo info;
  ASSERT_TRUE(bus.Describe(handle, &info));
  EXPECT_EQ(info.spec.input_length, 16);
  // A path shaped like a real one but naming an unknown interface opens nothing.
  EXPECT_EQ(bus.Open("\\\\?\\hid#vid_1209&pid_000a&mi_09#nothing"), 0u);
  bus.Close(handle);
  EXPECT_FALSE(bus.Describe(handle, &info));
}

// Reloading the same scenario gives new paths, so both the old handle and the old path are
// refused, even though the ids are unchanged.
TEST_F(BusTest, ReloadingMakesOldHandlesAndPathsStale) {
  std::string oldPath = bus.Interfaces()[0].path;
  uint32_t handle = bus.Open(oldPath);
  bus.Load(scenario);
  InterfaceInfo info;
  EXPECT_FALSE(bus.Describe(handle, &info));
  EXPECT_EQ(bus.Open(oldPath), 0u);
}

TEST_F(BusTest, ValidatesFeatureReports) {
  uint32_t handle = OpenInterface(0);
  uint32_t inputOnly = OpenInterface(1);
  std::vector<uint8_t> report(65, 0);
  report[0] = 0x07;
  report[1] = 0x30;
  // 64 bytes against a 65-byte feature report is short, and short reports never reach the device.
  EXPECT_FALSE(bus.SetFeature(handle, report.data(), 64));  // shorter than the feature report
  std::vector<uint8_t> noId(65, 0);
  EXPECT_FALSE(bus.SetFeature(handle, noId.data(), noId.size()));
  EXPECT_FALSE(bus.SetFeature(inputOnly, report.data(), report.size()));  // no feature reports there
  // board has no protocol, so the well-formed report with command 0x30 is refused by the device;
  // the journal writes it as 48.
  EXPECT_FALSE(bus.SetFeature(handle, report.data(), report.size()));     // no protocol takes the command
  bus.Close(handle);
  EXPECT_FALSE(bus.SetFeature(handle, report.data(), report.size()));
  std::vector<std::string> journal = bus.Journal();
  ASSERT_GE(journal.size(), 5u);
  // Only the last five lines are compared, because lines written before the feature reports are
  // not part of this check. The line for the closed handle names neither device nor interface.
  std::vector<std::string> last(journal.end() - 5, journal.end());
  EXPECT_EQ(last, (std::vector<std::string>{"feature board #0: refused: 64 bytes, the report has 65",
                                            "feature board #0: refused: report id 0",
                                            "feature board #1: refused: the interface has no feature report",
                                            "feature board #0: refused: no protocol for command 48",
                                            "feature refused: handle not open"}));
}

// As the HID stack on Windows: a report longer than the interface's feature report is cut
// to that length and sent as if whole, and the device judges what arrives; a shorter one
// never reaches the device.
TEST(BusFeature, LongerReportsAreCutAndJudgedByTheDevice) {
  // kDfuReportLength bytes of 0x5A behind a header for block 0 of last index 1. It is not the last
  // block, so it needs no sum.
  std::vector<uint8_t> block(kDfuReportLength, 0x5A);  // block 0 of blocks 0..1
  const uint8_t head[8] = {0x07, 0x32, 0, 1, 0, 0, 0, 0};
  std::copy(head, head + 8, block.begin());
  std::vector<uint8_t> blockAndTail(block);
  blockAndTail.resize(kDfuReportLength + 8, 0xEE);
  std::vector<uint8_t> shortBlock(block.begin(), block.end() - 1);
  std::vector<uint8_t> restart(300, 0xEE);
  restart[0] = 0x07;
  restart[1] = 0x30;
  struct Case {
    const char* name;
    int featureLength;  // of the bootloader interface
    std::vector<uint8_t> report;
    bool accepted;
    std::vector<std::string> journal;  // after the open
    size_t programmed;                 // flash bytes, all 0x5A
  };
  // 2064 bytes sent to a 2056-byte interface are cut to 2056, and the block is written. The same
  // block sent to a 264-byte interface is cut to 264, and the device refuses it. 2055 bytes are
  // refused by the bus alone, so only one journal line appears.
  const Case cases[] = {
      {"a block with a tail", 2056, blockAndTail, true,
       {"feature kb #0: cut: 2064 bytes to 2056", "feature kb #0: block 0/1 written"}, kDfuBlockSize},
      {"a block to a 264-byte report", 264, block, false,
       {"feature kb #0: cut: 2056 bytes to 264", "feature kb #0: refused: block report of 264 bytes"}, 0},
      {"a block one byte short", 2056, shortBlock, false, {"feature kb #0: refused: 2055 bytes, the report has 2056"},
       0},
      {"restart with a tail", 264, restart, true,
       {"feature kb #0: cut: 300 bytes to 264", "feature kb #0: restart, no image to start"}, 0},
      {"report id 0 with a tail", 264, std::vector<uint8_t>(300, 0), false,
       {"feature kb #0: cut: 300 bytes to 264", "feature kb #0: refused: report id 0"}, 0},
  };
  for (const Case& c : cases) {
    Scenario scenario;
    std::string error;
    // leave_ms = 60000 delays any leave after an accepted restart far past the end of the case, so
    // journal and flash are read while the device is still attached.
    ASSERT_TRUE(ParseScenario("[device]\nname = kb\nprotocol = dfu\nmode = bootloader\nleave_ms = 60000\n"
                              "normal.ids = 0x1209 0x000A\nnormal.interface = 0xFF01 1 feature=264\n"
                              "bootloader.ids = 0x1209 0x000B\nbootloader.interface = 0xFF01 1 feature=" +
                                  std::to_string(c.featureLength) + "\n",
                              &scenario, &error))
        << error;
    Bus bus;
    bus.Load(scenario);
    uint32_t handle = bus.Open(bus.Interfaces().at(0).path);
    EXPECT_EQ(bus.SetFeature(handle, c.report.data(), c.report.size()), c.accepted) << c.name;
    std::vector<std::string> journal = bus.Journal();
    ASSERT_GE(journal.size(), 2u) << c.name;
    // The comparison skips the two journal lines that come before the feature report.
    EXPECT_EQ(std::vector<std::string>(journal.begin() + 2, journal.end()), c.journal) << c.name;
    const std::vector<uint8_t> flash = bus.Flash("kb");
    EXPECT_EQ(flash.size(), c.programmed) << c.name;
    // Every flash byte must be 0x5A, so the 0xEE tail of a cut report never reaches the flash.
    EXPECT_EQ(std::count(flash.begin(), flash.end(), 0x5A), static_cast<std::ptrdiff_t>(flash.size())) << c.name;
  }
}

TEST_F(BusTest, ReadWithoutReportTimesOut) {
  uint8_t buffer[32];
  // An unknown handle fails at once with -1 instead of waiting out the 10 ms.
  EXPECT_EQ(bus.ReadInput(OpenInterface(1), buffer, sizeof buffer, 10), 0);
  EXPECT_EQ(bus.ReadInput(12345, buffer, sizeof buffer, 10), -1);
}

TEST_F(BusTest, ReadIntoABufferShorterThanTheReportFails) {
  uint32_t handle = OpenInterface(1);
  bus.SendInput("board", 1, std::vector<uint8_t>(16, 0xAB));
  uint8_t buffer[32] = {};
  // 15 bytes for a 16-byte input report gives -1 and a journal line. The buffer is left untouched
  // and the report stays queued for the next read.
  EXPECT_EQ(bus.ReadInput(handle, buffer, 15, 10), -1);
  EXPECT_EQ(bus.Journal().back(), "read board #1: refused: 15 bytes, the input report has 16");
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(bus.ReadInput(handle, buffer, 16, 10), 16);  // the report still waits
  EXPECT_EQ(buffer[15], 0xAB);
}

TEST_F(BusTest, ClosingEndsAWaitingRead) {
  uint32_t handle = OpenInterface(1);
  int result = 0;
  std::thread reader([&] {
    uint8_t buffer[32];
    result = bus.ReadInput(handle, buffer, sizeof buffer, -1);
  });
  bus.Close(handle);  // whether the reader already waits or not, it must end with -1
  reader.join();
  EXPECT_EQ(result, -1);
}

}  // namespace
}  // namespace hidsim

namespace hidsim {
namespace {

// A DFU device that restarts: it leaves the bus and arrives again in its new mode, and the
// listener hears both by the USB interface paths.
TEST(BusTimeline, DfuDeviceReenumeratesAndIsAnnounced) {
  Scenario scenario;
  std::string error;
  // leave_ms and return_ms set when the restarted device leaves and arrives. install_pending_ms
  // keeps a driver install pending for 150 ms after the arrival.
  ASSERT_TRUE(ParseScenario("[device]\nname = kb\nprotocol = dfu\nleave_ms = 10\nreturn_ms = 20\n"
                            "install_pending_ms = 150\n"
                            "normal.ids = 0x1209 0x000A\nnormal.interface = 0xFF01 1 feature=264\n"
                            "bootloader.ids = 0x1209 0x000B\nbootloader.interface = 0xFF01 1 feature=2056\n",
                            &scenario, &error))
      << error;
  Bus bus;
  std::mutex lock;
  std::condition_variable heard;
  std::vector<std::pair<bool, std::string>> notices;
  bus.SetListener([&](bool arrived, const std::string& path) {
    std::lock_guard<std::mutex> guard(lock);
    notices.emplace_back(arrived, path);
    heard.notify_all();
  });
  bus.Load(scenario);
  // Nothing has arrived since Load, so no install is pending.
  EXPECT_EQ(bus.WaitNoPendingInstall(0), 0);
  uint32_t handle = bus.Open(bus.Interfaces().at(0).path);
  std::vector<uint8_t> enter(264, 0);
  enter[0] = 0x07;
  enter[1] = 0x30;
  // Command 0x30 in normal mode restarts the DFU device into its bootloader. The timeline thread
  // carries out the leave and the arrival after SetFeature has returned.
  ASSERT_TRUE(bus.SetFeature(handle, enter.data(), enter.size()));
  {
    std::unique_lock<std::mutex> guard(lock);
    ASSERT_TRUE(heard.wait_for(guard, std::chrono::seconds(10), [&] { return notices.size() == 2; }));
  }
  // The removal is announced by the normal-mode ids and the arrival by the bootloader ids. Only
  // the start of the arrival path is compared.
  EXPECT_EQ(notices[0], std::make_pair(false, std::string("\\\\?\\USB#VID_1209&PID_000A#SIM0000#"
                                                          "{a5dcbf10-6530-11d2-901f-00c04fb951ed}")));
  EXPECT_TRUE(notices[1].first);
  EXPECT_EQ(notices[1].second.substr(0, 25), "\\\\?\\USB#VID_1209&PID_000B");
  InterfaceInfo info;
  EXPECT_FALSE(bus.Describe(handle, &info));  // the old handle went with the old device
  ASSERT_EQ(bus.Interfaces().size(), 1u);
  EXPECT_EQ(bus.Interfaces()[0].product_id, 0x000B);
  // The arrival began the 150 ms install, so a zero wait gives kInstallPending, while a long wait
  // ends with 0 once the install is over.
  EXPECT_EQ(bus.WaitNoPendingInstall(0), kInstallPending);  // the driver installs after the arrival
  EXPECT_EQ(bus.WaitNoPendingInstall(10000), 0);
}

TEST(BusTimeline, CancelEndsAWaitingRead) {
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(ParseScenario("[device]\nnormal.ids = 1 2\nnormal.interface = 0xFF00 0xFF00 input=16\n", &scenario,
                            &error));
  Bus bus;
  bus.Load(scenario);
  uint32_t handle = bus.Open(bus.Interfaces().at(0).path);
  int result = 0;
  std::thread reader([&] {
    uint8_t buffer[16];
    result = bus.ReadInput(handle, buffer, sizeof buffer, -1);
  });
  bus.CancelRead(handle);  // before or during the read: it ends with -1 either way
  reader.join();
  EXPECT_EQ(result, -1);
  uint8_t buffer[16];
  EXPECT_EQ(bus.ReadInput(handle, buffer, sizeof buffer, 10), 0);  // the handle still works
}

}  // namespace
}  // namespace hidsim

namespace hidsim {
namespace {

// A device unplugged and plugged in again while nothing talks to it: it leaves and arrives
// by itself, with the version it was given.
TEST(BusTimeline, ReplugArrivesWithItsNewVersion) {
  Scenario scenario;
  std::string error;
  // replug = 30 0x1024 makes the device leave by itself and come back with version 0x1024. No
  // report is sent in this test.
  ASSERT_TRUE(ParseScenario("[device]\nname = kb\nversion = 0x1019\nreturn_ms = 20\nreplug = 30 0x1024\n"
                            "normal.ids = 0x1209 0x000A\nnormal.interface = 0xFF01 1 feature=264\n",
                            &scenario, &error))
      << error;
  Bus bus;
  std::mutex lock;
  std::condition_variable heard;
  std::vector<bool> notices;
  bus.SetListener([&](bool arrived, const std::string&) {
    std::lock_guard<std::mutex> guard(lock);
    notices.push_back(arrived);
    heard.notify_all();
  });
  bus.Load(scenario);
  EXPECT_EQ(bus.Interfaces().at(0).version, 0x1019);
  {
    std::unique_lock<std::mutex> guard(lock);
    ASSERT_TRUE(heard.wait_for(guard, std::chrono::seconds(10), [&] { return notices.size() == 2; }));
  }
  EXPECT_EQ(notices, (std::vector<bool>{false, true}));
  EXPECT_EQ(bus.Interfaces().at(0).version, 0x1024);
  // The arrival is the last journal line, and it shows the mode and the new version.
  EXPECT_EQ(bus.Journal().back(), "kb arrived in normal mode, version 0x1024");
}

}  // namespace
}  // namespace hidsim
