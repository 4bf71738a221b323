/*
 * Checks the simulated hidapi functions against the process-wide bus. SetUp reloads SharedBus with
 * two devices: one with a feature interface and a 31-byte input interface, and one with a single
 * interface. Each test then enumerates, opens, reads and sends feature reports only through hidapi
 * calls. Reloading in every SetUp gives each test fresh devices and makes handles left from
 * earlier tests stale.
 */
#include <gtest/gtest.h>
#include <hidapi.h>

#include <vector>

#include "sim_bus.h"

namespace {

class HidapiSim : public ::testing::Test {
 protected:
  void SetUp() override {
    hidsim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(hidsim::ParseScenario("[device]\nversion = 0x23\n"
                                      "normal.ids = 0x1209 0x000A\n"
                                      "normal.interface = 0xFF01 1 feature=970\n"
                                      "normal.interface = 0xFF00 1 input=31\n"
                                      "[device]\nnormal.ids = 0xFFFE 0x0009\nnormal.interface = 1 2\n",
                                      &scenario, &error))
        << error;
    hidsim::SharedBus().Load(scenario);
  }
};

TEST_F(HidapiSim, EnumeratesByIds) {
  struct Case {
    unsigned short vid, pid;
    int count;
  } cases[] = {{0, 0, 3}, {0x1209, 0, 2}, {0x1209, 0x000A, 2}, {0x1209, 0x0009, 0}, {0xFFFE, 0x0009, 1}};
  for (const Case& c : cases) {
    hid_device_info* list = hid_enumerate(c.vid, c.pid);
    int count = 0;
    for (hid_device_info* entry = list; entry; entry = entry->next) {
      ++count;
      EXPECT_TRUE(entry->path && entry->serial_number && entry->product_string);
    }
    EXPECT_EQ(count, c.count) << c.vid << ":" << c.pid;
    hid_free_enumeration(list);
  }
}

TEST_F(HidapiSim, OpensByPathAndCloses) {
  hid_device_info* list = hid_enumerate(0x1209, 0x000A);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->release_number, 0x23);
  // Entries follow scenario order, so the second entry is the 31-byte input interface with
  // interface number 1.
  EXPECT_EQ(list->next->usage_page, 0xFF00);
  EXPECT_EQ(list->next->interface_number, 1);
  hid_device* dev = hid_open_path(list->next->path);
  hid_free_enumeration(list);
  ASSERT_NE(dev, nullptr);
  unsigned char report[31];
  // No input has been sent yet, so the 5 ms read times out with 0.
  EXPECT_EQ(hid_read_timeout(dev, report, sizeof report, 5), 0);
  unsigned char query[2] = {0x07, 0xB0};
  EXPECT_EQ(hid_send_feature_report(dev, query, sizeof query), -1);  // that interface has no feature report
  hid_close(dev);
  EXPECT_EQ(hid_open_path("no such path"), nullptr);
}

// hidapi reads the whole report and hands over what fits the caller's buffer.
TEST_F(HidapiSim, ShortReadTakesThePartThatFits) {
  hid_device_info* list = hid_enumerate(0x1209, 0x000A);
  hid_device* dev = hid_open_path(list->next->path);
  hid_free_enumeration(list);
  ASSERT_NE(dev, nullptr);
  std::vector<uint8_t> sent(31);
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i);
  // The first device has no name in the scenario, so it is addressed here by the empty name, on
  // interface index 1.
  hidsim::SharedBus().SendInput("", 1, sent);
  unsigned char report[30] = {};
  // 30 of the 31 bytes come back, and the last one copied is byte 29, whose value is its own
  // index.
  EXPECT_EQ(hid_read_timeout(dev, report, sizeof report, 50), 30);
  EXPECT_EQ(report[29], 29);
  hid_close(dev);
}

TEST_F(HidapiSim, ShortFeatureReportIsPaddedToTheReportLength) {
  hid_device_info* list = hid_enumerate(0x1209, 0x000A);
  hid_device* dev = hid_open_path(list->path);
  hid_free_enumeration(list);
  ASSERT_NE(dev, nullptr);
  unsigned char query[2] = {0x07, 0xB0};
  // The bus refuses feature reports shorter than the interface's 970 bytes. The journal line
  // naming command 176, which is 0xB0, shows that the 2-byte report was padded and got as far as
  // the device.
  EXPECT_EQ(hid_send_feature_report(dev, query, sizeof query), -1);  // the device has no protocol yet
  EXPECT_EQ(hidsim::SharedBus().Journal().back(), "feature  #0: refused: no protocol for command 176");
  hid_close(dev);
}

}  // namespace
