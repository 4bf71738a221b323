/*
 * Drives a DfuDevice directly through OnFeature with hand-built reports and a fake clock. It
 * checks the mode moves the device asks for, the flash it keeps and the refusals it gives. The
 * fixture builds a 5000-byte image and its byte sum once. Send advances the fixture's clock before
 * each report, so rules about flash time see a controlled gap. Most tests reach the last block
 * through SendAllButLast and then vary only that report, so each refusal is judged against the
 * same device state.
 */
#include "dfu_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

namespace hidsim {
namespace {

// A host's block report, built here from the wire layout (not from the updater's builder).
std::vector<uint8_t> BlockReport(const std::vector<uint8_t>& image, int index, int last, uint32_t sum) {
  // The report is always kDfuReportLength bytes long. Byte 0 is report id 7, byte 1 the block
  // command, byte 2 the block index, byte 3 the last index, and block data starts at byte 8. Bytes
  // 6 and 7 stay zero, which the device checks.
  std::vector<uint8_t> report(kDfuReportLength, 0);
  report[0] = 0x07;
  report[1] = 0x32;
  report[2] = static_cast<uint8_t>(index);
  report[3] = static_cast<uint8_t>(last);
  // The sum goes big-endian into bytes 4 and 5, keeping only its low 16 bits. It goes only into
  // the last block: SumBytesOnlyInTheLastBlock shows that a sum byte in another block is refused.
  if (index == last) {
    report[4] = static_cast<uint8_t>(sum >> 8);
    report[5] = static_cast<uint8_t>(sum);
  }
  // The image is cut into kDfuBlockSize pieces, and any part of a block past the image end is
  // zero. The 5000-byte image fills three blocks with a zero tail, which the first test checks
  // byte by byte.
  for (size_t k = 0; k < kDfuBlockSize; ++k) {
    size_t at = static_cast<size_t>(index) * kDfuBlockSize + k;
    report[8 + k] = at < image.size() ? image[at] : 0;
  }
  return report;
}

class DfuDeviceTest : public ::testing::Test {
 protected:
  DfuDeviceTest() {
    image.resize(5000);
    // i * 31 + 7 wraps modulo 256, so neighbouring bytes differ and a block written at the wrong
    // place would fail the std::equal comparison.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 31 + 7);
    // The 0u start makes the accumulation unsigned; BlockReport later keeps only the low 16 bits
    // of the sum.
    sum = std::accumulate(image.begin(), image.end(), 0u);
  }
  // Each call moves the fake clock forward, 30 ms by default, before the device sees the report.
  // The report is taken by value so that callers can pass brace lists and temporaries.
  Reply Send(DfuDevice& device, Mode mode, std::vector<uint8_t> report, int afterMs = 30) {
    now += std::chrono::milliseconds(afterMs);
    return device.OnFeature(mode, report.data(), report.size(), now);
  }
  // Sends blocks 0..last-1 of the image, all accepted.
  void SendAllButLast(DfuDevice& device) {
    // Blocks 0 and 1 of a transfer whose last index is 2, so the device next expects block 2. An
    // ASSERT failing here returns only from this helper, not from the calling test.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(Send(device, Mode::bootloader, BlockReport(image, i, 2, sum)).accepted) << i;
  }

  // Tests change spec before they construct a DfuDevice, because each device takes its spec when
  // it is built.
  DeviceSpec spec;
  std::vector<uint8_t> image;
  uint32_t sum;
  Clock::time_point now = Clock::now();
};

// Entering from normal mode answers with a restart into bootloader mode. After all three blocks,
// the flash holds three whole blocks: the image, then zeros. A restart then goes to normal mode
// because the image was checked.
TEST_F(DfuDeviceTest, TakesACompleteTransferAndStartsTheImage) {
  DfuDevice device(spec);
  Reply enter = Send(device, Mode::normal, {0x07, 0x30, 0, 0});
  EXPECT_TRUE(enter.accepted);
  EXPECT_EQ(enter.move, Reply::Move::restart);
  EXPECT_EQ(enter.to, Mode::bootloader);
  SendAllButLast(device);
  Reply last = Send(device, Mode::bootloader, BlockReport(image, 2, 2, sum));
  ASSERT_TRUE(last.accepted) << last.note;
  EXPECT_TRUE(device.ImageValid());
  std::vector<uint8_t> flash = device.Programmed();
  ASSERT_EQ(flash.size(), 3 * kDfuBlockSize);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
  EXPECT_TRUE(std::all_of(flash.begin() + 5000, flash.end(), [](uint8_t b) { return b == 0; }));
  std::vector<uint8_t> restart(kDfuReportLength, 0);
  restart[0] = 0x07;
  restart[1] = 0x30;
  Reply reply = Send(device, Mode::bootloader, restart);
  EXPECT_TRUE(reply.accepted);
  EXPECT_EQ(reply.move, Reply::Move::restart);
  EXPECT_EQ(reply.to, Mode::normal);
}

// Each case uses a fresh device waiting for block 2, spoils one part of the last block and expects
// a refusal whose note names the broken rule. The "data" case flips a data byte and is caught by
// the sum. Sending the correct block afterwards proves that the refusal left the expected index,
// the block count and the sum untouched.
TEST_F(DfuDeviceTest, RefusesReportsThatBreakARuleAndKeepsItsState) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
    const char* why;
  } cases[] = {
      {"report id", [](std::vector<uint8_t>& r) { r[0] = 0x06; }, "not report 7"},
      {"command", [](std::vector<uint8_t>& r) { r[1] = 0x34; }, "unknown in bootloader mode"},
      {"skipped block", [](std::vector<uint8_t>& r) { r[2] = 3; }, "block 3 out of order, expected 2"},
      {"out of order", [](std::vector<uint8_t>& r) { r[2] = 1; }, "out of order, expected 2"},
      {"count", [](std::vector<uint8_t>& r) { r[3] = 3; }, "block count 3, block 0 said 2"},
      {"sum", [](std::vector<uint8_t>& r) { r[5] ^= 1; }, "refused: sum"},
      {"byte 6", [](std::vector<uint8_t>& r) { r[6] = 1; }, "bytes 6 and 7"},
      {"data", [](std::vector<uint8_t>& r) { r[100] ^= 0xFF; }, "refused: sum"},
      {"short", [](std::vector<uint8_t>& r) { r.resize(2055); }, "block report of 2055 bytes"},
  };
  for (const Case& c : cases) {
    DfuDevice device(spec);
    SendAllButLast(device);
    std::vector<uint8_t> report = BlockReport(image, 2, 2, sum);
    c.spoil(report);
    Reply refused = Send(device, Mode::bootloader, report);
    EXPECT_FALSE(refused.accepted) << c.name;
    EXPECT_NE(refused.note.find(c.why), std::string::npos) << c.name << ": " << refused.note;
    // The refusal changed nothing: the right report is still taken.
    EXPECT_TRUE(Send(device, Mode::bootloader, BlockReport(image, 2, 2, sum)).accepted) << c.name;
    EXPECT_TRUE(device.ImageValid()) << c.name;
  }
}

// A sum in block 0 gets it refused, so no transfer has started, and block 1 is then out of order
// as well.
TEST_F(DfuDeviceTest, SumBytesOnlyInTheLastBlock) {
  DfuDevice device(spec);
  std::vector<uint8_t> report = BlockReport(image, 0, 2, sum);
  report[4] = 1;
  EXPECT_FALSE(Send(device, Mode::bootloader, report).accepted);
  EXPECT_FALSE(Send(device, Mode::bootloader, BlockReport(image, 1, 2, sum)).accepted);  // before block 0
}

// With the last block never sent, the image is not valid, so the restart command is accepted but
// keeps the device in bootloader mode.
TEST_F(DfuDeviceTest, RestartWithoutACheckedImageStaysInTheBootloader) {
  DfuDevice device(spec);
  SendAllButLast(device);
  Reply reply = Send(device, Mode::bootloader, {0x07, 0x30, 0, 0});
  EXPECT_TRUE(reply.accepted);
  EXPECT_EQ(reply.to, Mode::bootloader);
  EXPECT_FALSE(device.ImageValid());
}

// In normal mode, command 0x01 with 0xFF is taken but with 0xFE is refused, and a block report is
// refused outright.
TEST_F(DfuDeviceTest, NormalModeTakesOnlyItsTwoCommands) {
  DfuDevice device(spec);
  EXPECT_TRUE(Send(device, Mode::normal, {0x07, 0x01, 0xFF}).accepted);
  EXPECT_FALSE(Send(device, Mode::normal, {0x07, 0x01, 0xFE}).accepted);
  EXPECT_FALSE(Send(device, Mode::normal, BlockReport(image, 0, 2, sum)).accepted);
}

// refuse[1] = 2 makes the device refuse block 1 twice before taking it on the third try.
// disconnect_block = 2 turns the first block 2 into a drop move. Sending that block again is
// accepted, so progress survived the drop.
TEST_F(DfuDeviceTest, RefusalsAndDisconnectFromTheScenario) {
  spec.faults.refuse[1] = 2;
  spec.faults.disconnect_block = 2;
  DfuDevice device(spec);
  EXPECT_TRUE(Send(device, Mode::bootloader, BlockReport(image, 0, 2, sum)).accepted);
  EXPECT_FALSE(Send(device, Mode::bootloader, BlockReport(image, 1, 2, sum)).accepted);
  EXPECT_FALSE(Send(device, Mode::bootloader, BlockReport(image, 1, 2, sum)).accepted);
  EXPECT_TRUE(Send(device, Mode::bootloader, BlockReport(image, 1, 2, sum)).accepted);
  Reply drop = Send(device, Mode::bootloader, BlockReport(image, 2, 2, sum));
  EXPECT_FALSE(drop.accepted);
  EXPECT_EQ(drop.move, Reply::Move::drop);
  EXPECT_TRUE(Send(device, Mode::bootloader, BlockReport(image, 2, 2, sum)).accepted);  // back with its state
  EXPECT_TRUE(device.ImageValid());
}

// With write_ms at 20, a block sent 5 ms after the previous one is refused as busy. The same block
// sent 20 ms later, 25 ms after the write, is taken.
TEST_F(DfuDeviceTest, BlockWithinTheFlashTimeIsRefusedAsBusy) {
  spec.write_ms = 20;
  DfuDevice device(spec);
  EXPECT_TRUE(Send(device, Mode::bootloader, BlockReport(image, 0, 2, sum)).accepted);
  Reply busy = Send(device, Mode::bootloader, BlockReport(image, 1, 2, sum), 5);
  EXPECT_FALSE(busy.accepted);
  EXPECT_NE(busy.note.find("busy"), std::string::npos) << busy.note;
  EXPECT_TRUE(Send(device, Mode::bootloader, BlockReport(image, 1, 2, sum), 20).accepted);
}

}  // namespace
}  // namespace hidsim
