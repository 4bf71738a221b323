/*
 * Tests ParseScenario on its line-based text. A [device] line opens a section, keys are key =
 * value lines, and lines starting with # or ; are skipped, even when indented. A failure returns
 * false with one error string that names either the line or the device.
 */
#include "scenario.h"

#include <gtest/gtest.h>

namespace hidsim {
namespace {

TEST(Scenario, ReadsDevicesInBothModes) {
  // The first device starts in bootloader mode, so Current() gives its bootloader ids and
  // interface. There, input=, feature= and output= follow the usage page and usage. The second
  // device sets no mode and so defaults to normal, and its interface with no feature= has a
  // feature length of 0.
  const char* text =
      "# two devices\n"
      "[device]\n"
      "name = board\n"
      "mode = bootloader\n"
      "version = 0x0105\n"
      "normal.ids = 0x1209 0x000A\n"
      "normal.interface = 0xFF01 1 feature=65\n"
      "bootloader.ids = 0x1209 0x000B\n"
      "bootloader.interface = 0xFF00 0xFF00 input=16 feature=264 output=3\n"
      "  ; a comment\n"
      "[device]\n"
      "normal.ids = 1 2\n"
      "normal.interface = 3 4\n";
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(ParseScenario(text, &scenario, &error)) << error;
  ASSERT_EQ(scenario.devices.size(), 2u);
  const DeviceSpec& board = scenario.devices[0];
  EXPECT_EQ(board.name, "board");
  EXPECT_EQ(board.mode, Mode::bootloader);
  EXPECT_EQ(board.version, 0x0105);
  EXPECT_EQ(board.normal.vendor_id, 0x1209);
  EXPECT_EQ(board.normal.product_id, 0x000A);
  ASSERT_EQ(board.normal.interfaces.size(), 1u);
  EXPECT_EQ(board.normal.interfaces[0].usage_page, 0xFF01);
  EXPECT_EQ(board.normal.interfaces[0].usage, 1);
  EXPECT_EQ(board.normal.interfaces[0].feature_length, 65);
  const InterfaceSpec& boot = board.Current().interfaces.at(0);
  EXPECT_EQ(board.Current().product_id, 0x000B);
  EXPECT_EQ(boot.input_length, 16);
  EXPECT_EQ(boot.feature_length, 264);
  EXPECT_EQ(boot.output_length, 3);
  EXPECT_EQ(scenario.devices[1].mode, Mode::normal);
  EXPECT_EQ(scenario.devices[1].normal.interfaces[0].feature_length, 0);
}

TEST(Scenario, EmptyTextHasNoDevices) {
  Scenario scenario;
  std::string error;
  ASSERT_TRUE(ParseScenario("", &scenario, &error));
  EXPECT_TRUE(scenario.devices.empty());
}

TEST(Scenario, RejectsBadEntriesNamingTheLine) {
  const std::string device = "[device]\nnormal.ids = 1 2\nnormal.interface = 3 4\n";
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"vid = 1\n", "line 1: a key outside a [device] section"},
      {"[devices]\n", "line 1: unknown section [devices]"},
      {device + "colour = red\n", "line 4: bad colour entry"},
      {device + "mode = Normal\n", "line 4: bad mode entry"},
      {device + "version = 0x10000\n", "line 4: bad version entry"},
      {device + "version = -1\n", "line 4: bad version entry"},
      {device + "normal.ids = 0x1209\n", "line 4: bad normal.ids entry"},
      {device + "normal.interface = 0xFF00 1 feature=12x\n", "line 4: bad normal.interface entry"},
      {device + "normal.interface = 0xFF00 1 report=8\n", "line 4: bad normal.interface entry"},
      {device + "just words\n", "line 4: expected key = value"},
      {"[device]\nname = lost\nmode = bootloader\nnormal.ids = 1 2\nnormal.interface = 3 4\n",
       "device lost: no ids or interfaces for the mode it starts in"},
  };
  for (const Case& c : cases) {
    Scenario scenario;
    std::string error;
    EXPECT_FALSE(ParseScenario(c.text, &scenario, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace hidsim
