// The simulated MERROW and LPC11Uxx devices check every report and keep their flash.
#include <gtest/gtest.h>

#include <vector>

#include "lpc_device.h"
#include "merrow_device.h"

namespace hidsim {
namespace {

// Normal mode only, with a 970-byte feature interface and a 31-byte input interface at index 1,
// where Answer expects the replies. The version 0x1019 and new version 0x1023 give version bytes
// 19 and 23.
DeviceSpec MerrowSpec() {
  DeviceSpec spec;
  spec.version = 0x1019;
  spec.new_version = 0x1023;
  spec.normal.interfaces = {InterfaceSpec{0xFF01, 1, 970, 0, 0}, InterfaceSpec{0xFF00, 1, 0, 31, 0}};
  return spec;
}

// A host's MERROW report, built here from the wire layout.
std::vector<uint8_t> Flash(uint8_t sub, const std::vector<uint8_t>& data = {}, uint32_t offset = 0) {
  std::vector<uint8_t> report(kMerrowReportLength, 0);
  report[0] = 0x07;
  report[1] = 0xF6;
  report[3] = sub;
  if (sub == 0x03) {
    report[4] = static_cast<uint8_t>(data.size());
    for (int i = 0; i < 4; ++i) report[5 + static_cast<size_t>(i)] = static_cast<uint8_t>(offset >> (8 * i));
    uint8_t x = 0;
    // Each data byte is stored into the report and folded into the running XOR in one expression.
    for (size_t i = 0; i < data.size(); ++i) x ^= report[9 + i] = data[i];
    report[9 + data.size()] = x;
  }
  return report;
}

struct Status {
  uint8_t version, status;
  uint32_t acked;
};
// Reads the single input report of a reply. Byte 10 is the version, byte 11 the status, and bytes
// 12 to 15 the acknowledged byte count, little-endian. When the report is missing, the expectation
// fails and zeros are returned.
Status Answer(const Reply& reply) {
  EXPECT_EQ(reply.inputs.size(), 1u);
  if (reply.inputs.empty()) return {};
  const std::vector<uint8_t>& b = reply.inputs[0].bytes;
  EXPECT_EQ(reply.inputs[0].interface, 1u);
  return {b[10], b[11], static_cast<uint32_t>(b[12] | b[13] << 8 | b[14] << 16 | b[15] << 24)};
}

TEST(MerrowDevice, TakesBlocksInOrderAndRestartsWithTheNewVersion) {
  MerrowDevice device(MerrowSpec());
  Clock::time_point now = Clock::now();
  std::vector<uint8_t> query(kMerrowReportLength, 0);
  query[0] = 0x07;
  query[1] = 0xB0;
  // Version 0x1019 reads as 19, by the same rule VersionByte is tested with below.
  Status idle = Answer(device.OnFeature(Mode::normal, 0, query.data(), query.size(), now));
  EXPECT_EQ(idle.version, 19);
  EXPECT_EQ(idle.status, 0);

  EXPECT_EQ(Answer(device.OnFeature(Mode::normal, 0, Flash(0x01).data(), kMerrowReportLength, now)).status, 1);
  std::vector<uint8_t> a(128, 0x11), b{1, 2, 3};
  // The acknowledged count is the end of the data taken so far. The first 128 bytes give 128, and
  // resending them still gives 128. Data at offset 256 would leave a gap after 128, so it is
  // refused.
  EXPECT_EQ(Answer(device.OnFeature(Mode::normal, 0, Flash(0x03, a, 0).data(), kMerrowReportLength, now)).acked, 128u);
  EXPECT_EQ(Answer(device.OnFeature(Mode::normal, 0, Flash(0x03, a, 0).data(), kMerrowReportLength, now)).acked, 128u)
      << "a block sent again is acknowledged again";
  EXPECT_FALSE(device.OnFeature(Mode::normal, 0, Flash(0x03, b, 256).data(), kMerrowReportLength, now).accepted)
      << "a gap";
  std::vector<uint8_t> badXor = Flash(0x03, b, 128);
  // Flipping byte 12, inside the data, breaks the XOR. A non-zero byte 500, past the data and its
  // XOR, is refused as well.
  badXor[12] ^= 1;
  EXPECT_FALSE(device.OnFeature(Mode::normal, 0, badXor.data(), kMerrowReportLength, now).accepted);
  std::vector<uint8_t> trailing = Flash(0x03, b, 128);
  trailing[500] = 1;
  EXPECT_FALSE(device.OnFeature(Mode::normal, 0, trailing.data(), kMerrowReportLength, now).accepted);
  // Three bytes at offset 128 bring the acknowledged count to 131.
  EXPECT_EQ(Answer(device.OnFeature(Mode::normal, 0, Flash(0x03, b, 128).data(), kMerrowReportLength, now)).acked, 131u);

  // Sub-command 0x04 ends the transfer. The device answers status 3 with the new version, asks for
  // a restart and a flash dump, and the flash holds exactly the 131 bytes written.
  Reply end = device.OnFeature(Mode::normal, 0, Flash(0x04).data(), kMerrowReportLength, now);
  Status done = Answer(end);
  EXPECT_EQ(done.status, 3);
  EXPECT_EQ(done.version, 23);
  EXPECT_EQ(end.move, Reply::Move::restart);
  EXPECT_TRUE(end.dumpFlash);
  std::vector<uint8_t> flash = device.Programmed();
  ASSERT_EQ(flash.size(), 131u);
  EXPECT_EQ(flash[127], 0x11);
  EXPECT_EQ(flash[130], 3);
}

TEST(MerrowDevice, VersionByteOfAHidVersion) {
  EXPECT_EQ(MerrowDevice::VersionByte(0x1023), 23);
  EXPECT_EQ(MerrowDevice::VersionByte(0x1123), 123);
  // 0x0105, below the 0x1000 the other two start from, gives 0.
  EXPECT_EQ(MerrowDevice::VersionByte(0x0105), 0);
}

DeviceSpec LpcSpec(const char* chip) {
  DeviceSpec spec;
  spec.chip = chip;
  spec.write_ms = 20;
  spec.erase_ms = 100;
  return spec;
}

// Bytes 2 and 3 carry the block index, with byte 3 as the high part, as the 11U36 test shows. For
// command 0x34, every byte from 8 on is the fill value.
std::vector<uint8_t> Lpc(uint8_t command, uint8_t b2 = 0, uint8_t b3 = 0, uint8_t fill = 0) {
  std::vector<uint8_t> report(kLpcReportLength, 0);
  report[0] = 0x07;
  report[1] = command;
  report[2] = b2;
  report[3] = b3;
  if (command == 0x34) std::fill(report.begin() + 8, report.end(), fill);
  return report;
}

TEST(LpcDevice, ClearsWritesEveryBlockAndStartsTheImage) {
  LpcDevice device(LpcSpec("11U14"));
  Clock::time_point now = Clock::now();
  // Advances the local clock before each report, so the 20 ms write time and 100 ms erase time of
  // LpcSpec apply.
  auto send = [&](const std::vector<uint8_t>& r, int afterMs) {
    now += std::chrono::milliseconds(afterMs);
    return device.OnFeature(Mode::bootloader, 0, r.data(), r.size(), now);
  };
  // A write before the 0x32 clear is refused. A write 50 ms after the clear, still inside its 100
  // ms erase time, is refused too.
  EXPECT_FALSE(send(Lpc(0x34, 0, 0, 1), 0).accepted) << "before the clear";
  EXPECT_TRUE(send(Lpc(0x32), 0).accepted);
  EXPECT_FALSE(send(Lpc(0x34, 0, 0, 1), 50).accepted) << "while the flash is cleared";
  // 0x60 blocks of 256 bytes, 100 ms apart so each 20 ms write has finished, fill the 0x6000 bytes
  // of the 11U14. Each block is filled with its own index.
  for (int i = 0; i < 0x60; ++i) ASSERT_TRUE(send(Lpc(0x34, static_cast<uint8_t>(i), 0, static_cast<uint8_t>(i)), 100).accepted) << i;
  EXPECT_FALSE(send(Lpc(0x34, 5, 0, 5), 100).accepted) << "twice without a clear";
  EXPECT_FALSE(send(Lpc(0x34, 0x60, 0, 0), 100).accepted) << "beyond the chip";
  Reply restart = send(Lpc(0x30), 100);
  EXPECT_EQ(restart.to, Mode::normal);
  EXPECT_TRUE(restart.dumpFlash);
  std::vector<uint8_t> flash = device.Programmed();
  ASSERT_EQ(flash.size(), 0x6000u);
  EXPECT_EQ(flash[95 * 256], 95);
}

TEST(LpcDevice, WideIndexOfThe11U36AndAnIncompleteImage) {
  LpcDevice device(LpcSpec("11U36"));
  Clock::time_point now = Clock::now() + std::chrono::seconds(1);
  ASSERT_TRUE(device.OnFeature(Mode::bootloader, 0, Lpc(0x32).data(), kLpcReportLength, now).accepted);
  now += std::chrono::seconds(1);
  // Index bytes 0x01 and 0x2C give block 0x12C, which is 300, beyond what one byte reaches. With
  // only that block written, the restart stays in the bootloader.
  EXPECT_TRUE(device.OnFeature(Mode::bootloader, 0, Lpc(0x34, 0x01, 0x2C, 7).data(), kLpcReportLength, now).accepted);
  EXPECT_EQ(device.Programmed()[300 * 256], 7);
  EXPECT_EQ(device.OnFeature(Mode::bootloader, 0, Lpc(0x30).data(), kLpcReportLength, now).to, Mode::bootloader);
  EXPECT_EQ(LpcDevice::BlocksOf("11U35_28K"), 0x70u);
  EXPECT_EQ(LpcDevice::BlocksOf("WT32"), 0xE0u);
}

}  // namespace
}  // namespace hidsim
