/*
 * Runs the MERROW transfer over a MerrowLink: the start report and the wait for ready, each block
 * until its end offset is acknowledged, the end report, then queries until the device reports
 * status 3 or the expected running version. Every read goes through ReadInputReport into
 * g_InputReport and the caller's MerrowInput in one step. The tests look only at that copy, which
 * keeps its last report when a read brings nothing.
 */
#include "merrow_protocol.h"

#include <algorithm>
#include <cstring>
#include <vector>

SharedInputReport g_InputReport;

namespace {
constexpr int kReadyReads = 20;
constexpr int kReadyReadMs = 50;
constexpr int kFirstReadyMs = 100;
constexpr size_t kAnswerBytes = 30;  // the single reads after a send take 30 bytes
constexpr int kSends = 5;
constexpr int kAckReadMs = 200;
constexpr int kLateAckReads = 10;
constexpr int kLateAckReadMs = 50;
constexpr int kBeforeRestartCheckMs = 500;
constexpr int kRestartChecks = 10;
constexpr int kRestartReadMs = 500;
constexpr int kVersionReads = 30;
constexpr int kVersionReadMs = 50;

bool Sent(MerrowLink& link, const uint8_t* report) {
  return link.SendFeature(report, kMerrowReportBytes) == static_cast<int>(kMerrowReportBytes);
}

// After the start report: true when the device is ready for blocks, or when the first read
// failed and the status test of the first block decides.
bool AwaitReady(MerrowLink& link, MerrowInput* input) {
  // A read error returns true at once; a timeout leaves the previous report to decide. After that
  // come up to 20 reads of about 50 ms.
  if (ReadInputReport(link, kAnswerBytes, kFirstReadyMs, input) == -1 || input->Status() == kMerrowReady) return true;
  for (int i = 0; i < kReadyReads; ++i) {
    ReadInputReports(link, kReadyReadMs, input);
    if (input->Status() == kMerrowReady) return true;
  }
  return false;
}

// Sends one block report up to five times; true once the device acknowledged it, directly
// after a send (the next block starts at once) or in the reads that follow.
bool SendBlock(MerrowLink& link, const uint8_t* report, uint32_t expected, MerrowInput* input) {
  // Set by a late acknowledgement; the report is then sent again, and any later break returns
  // true.
  bool acknowledged = false;
  for (int send = 0; send < kSends; ++send) {
    if (!Sent(link, report)) break;
    // A timeout keeps the previous report for both the status test and the count test.
    if (ReadInputReport(link, kAnswerBytes, kAckReadMs, input) == -1) break;
    if (input->Status() != kMerrowReady) break;
    // Block 2 of a 300-byte image starts at 256 and holds 44 bytes, so expected is 300.
    if (input->Acked() == expected) return true;
    for (int i = 0; i < kLateAckReads; ++i) {
      ReadInputReports(link, kLateAckReadMs, input);
      if (input->Acked() == expected) {
        acknowledged = true;
        break;
      }
    }
  }
  return acknowledged;
}

bool RestartConfirmed(const MerrowInput& input, int newVersion) {
  // newVersion is 1000 plus the byte: a configured 1023 needs byte 23 together with status 0.
  return input.Status() == kMerrowDone ||
         (input.Status() == kMerrowRunning && newVersion == 1000 + static_cast<int>(input.Version()));
}

MerrowResult Failed(const MerrowInput& input, uint32_t sendCount) {
  // Status 3 at failure gives kSilent, which shows no failure box.
  return MerrowResult{input.Status() == kMerrowDone ? MerrowResult::Kind::kSilent : MerrowResult::Kind::kFailed,
                      sendCount};
}
}  // namespace

uint32_t MerrowInput::Acked() const {
  uint32_t value = 0;
  // Bytes 12..15 are little-endian: 2C 01 00 00 gives 300.
  for (int i = 3; i >= 0; --i) value = value << 8 | bytes[kMerrowAckAt + static_cast<size_t>(i)];
  return value;
}

void SharedInputReport::Store(const uint8_t* report, size_t length, MerrowInput* reader) {
  // Bytes past length keep their earlier values in both buffers; both copies are made in one step
  // under the lock.
  length = std::min(length, kMerrowInputBytes);
  std::lock_guard<std::mutex> lock(m_lock);
  std::memcpy(m_bytes, report, length);
  std::memcpy(reader->bytes, report, length);
}

MerrowInput SharedInputReport::Last() const {
  MerrowInput copy;
  std::lock_guard<std::mutex> lock(m_lock);
  std::memcpy(copy.bytes, m_bytes, kMerrowInputBytes);
  return copy;
}

int ReadInputReport(MerrowLink& link, size_t length, int timeoutMs, MerrowInput* reader) {
  uint8_t report[kMerrowInputBytes] = {};
  length = std::min(length, kMerrowInputBytes);
  int n = link.Read(report, length, timeoutMs);
  // Only a positive read is stored; 0 and -1 change nothing.
  if (n > 0) g_InputReport.Store(report, std::min(static_cast<size_t>(n), length), reader);
  return n;
}

void ReadInputReports(MerrowLink& link, int ms, MerrowInput* reader) {
  int64_t start = ms > 0 ? link.NowNs() : 0;
  while (ReadInputReport(link, kMerrowInputBytes, 0, reader) > 0) {
  }
  if (ms <= 0) return;
  // Each report restarts the read with the time left plus 1 ms, truncated: ms 50 after 30.4 ms
  // gives 20. Time spent draining counts against the deadline, and an empty read ends the wait.
  for (int got = ReadInputReport(link, kMerrowInputBytes, ms, reader); got > 0;) {
    int64_t elapsed = std::max<int64_t>(1, link.NowNs() - start);
    int remaining = static_cast<int>(ms - elapsed / 1000000.0 + 1.0);
    if (remaining <= 0) break;
    got = ReadInputReport(link, kMerrowInputBytes, remaining, reader);
  }
}

MerrowResult RunMerrowTransfer(MerrowLink& link, const uint8_t* image, uint32_t length, int newVersion,
                               MerrowObserver& observer) {
  std::vector<uint8_t> report(kMerrowReportBytes, 0);
  MerrowInput input;
  MerrowBlocks count = CountMerrowBlocks(length);

  ReadInputReports(link, 0, &input);
  BuildMerrowStart(report.data());
  bool ready = true;
  // A start report that was not sent leaves ready true; the status test before block 0 then
  // decides.
  if (Sent(link, report.data())) ready = AwaitReady(link, &input);
  uint32_t i = 0;
  // When the device is not ready, control falls through to the status test before the end report,
  // which fails with sendCount 0.
  if (!ready) {
    observer.InitiateFailed();
  } else {
    // There are blocks + 1 reports, and the last carries the rest, possibly 0 bytes: 300 bytes
    // give 128, 128 and 44.
    for (; i <= count.blocks; ++i) {
      observer.BlockStarts(MerrowProgress(i, count.blocks));
      if (input.Status() != kMerrowReady) return Failed(input, i);
      BuildMerrowBlock(image, length, i, report.data());
      // A block the device never took ends the transfer: the end report would make it
      // start an incomplete image.
      if (!SendBlock(link, report.data(), MerrowBlockOffset(i) + MerrowBlockSize(length, i), &input)) {
        return Failed(input, i);
      }
    }
  }

  if (input.Status() != kMerrowReady) return Failed(input, i);
  BuildMerrowEnd(report.data());
  if (!Sent(link, report.data())) return Failed(input, i);

  observer.Restarting();
  // About 500 ms, then ten rounds of a query followed by about 500 ms of reads.
  link.Sleep(kBeforeRestartCheckMs);
  for (int check = 0; check < kRestartChecks; ++check) {
    BuildMerrowRestartQuery(report.data());
    link.SendFeature(report.data(), kMerrowReportBytes);
    ReadInputReports(link, kRestartReadMs, &input);
    if (RestartConfirmed(input, newVersion)) return MerrowResult{MerrowResult::Kind::kSuccess, i};
  }
  return Failed(input, i);
}

unsigned QueryMerrowVersion(MerrowLink& link, unsigned fallback) {
  std::vector<uint8_t> report(kMerrowReportBytes, 0);
  BuildMerrowVersionQuery(report.data());
  link.SendFeature(report.data(), kMerrowReportBytes);
  MerrowInput input;  // this query's own reports only
  unsigned result = fallback;
  // Each non-zero version byte replaces result, so the last one wins; fallback stays when every
  // report held 0 or none came.
  for (int i = 0; i < kVersionReads; ++i) {
    ReadInputReports(link, kVersionReadMs, &input);
    if (input.Version() != 0) result = MerrowVersionFromByte(input.Version());
  }
  return result;
}
