// The MERROW host side on a scripted link: the device's answers come at scripted times on
// a virtual clock, so the acknowledgement rules and the read deadlines are checked without
// real waits.
#include "transfer/merrow_protocol.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <vector>

namespace {

// The virtual clock counts nanoseconds, so this is one millisecond in clock units.
constexpr int64_t kMs = 1000000;

// How the scripted device answers one send of a block.
enum class Answer { kDirect, kLate, kNone, kStatus3, kSendFails };

class ScriptedDevice : public MerrowLink {
 public:
  // Each sent report is recorded first; 0xB0 is a query, and otherwise byte 3 selects start (01),
  // block (03) or end (04). Start and end queue a status report at once, with the end report
  // carrying the count taken so far.
  int SendFeature(const uint8_t* report, size_t length) override {
    std::vector<uint8_t> copy(report, report + length);
    sent.push_back(copy);
    if (report[1] == 0xB0) return Query();
    if (report[3] == 0x01) {
      Queue(0, startStatus, 0);
    } else if (report[3] == 0x03) {
      return Block(copy);
    } else if (report[3] == 0x04) {
      Queue(0, endStatus, taken);
    }
    return static_cast<int>(length);
  }

  int Read(uint8_t* buffer, size_t length, int timeoutMs) override {
    // A queued report is delivered if it falls due within timeoutMs of now. The clock moves up to
    // its due time but never back, so reports that are already waiting come without advancing
    // time; otherwise the whole timeout passes and 0 is returned.
    if (!pending.empty() && pending.front().first <= now + timeoutMs * kMs) {
      now = std::max(now, pending.front().first);
      std::vector<uint8_t> report = pending.front().second;
      pending.pop_front();
      size_t n = std::min(length, report.size());
      std::copy(report.begin(), report.begin() + static_cast<std::ptrdiff_t>(n), buffer);
      return static_cast<int>(n);
    }
    // A negative timeout is counted as zero, so it never moves the clock back.
    now += std::max(timeoutMs, 0) * kMs;
    return 0;
  }
  int64_t NowNs() override { return now; }
  void Sleep(int ms) override { now += ms * kMs; }

  // A status report that arrives afterMs from now.
  void Queue(int afterMs, uint8_t status, uint32_t acked, uint8_t version = 0) {
    // Input report layout: 0x07 in byte 0, the version in byte 10, the status in byte 11, and the
    // acknowledged count little-endian in bytes 12 to 15.
    std::vector<uint8_t> report(kMerrowInputBytes, 0);
    report[0] = 0x07;
    report[10] = version;
    report[11] = status;
    for (int i = 0; i < 4; ++i) report[12 + static_cast<size_t>(i)] = static_cast<uint8_t>(acked >> (8 * i));
    int64_t due = now + afterMs * kMs;
    auto at = pending.begin();
    while (at != pending.end() && at->first <= due) ++at;
    pending.insert(at, {due, report});
  }

  std::vector<std::vector<uint8_t>> Blocks() const {
    std::vector<std::vector<uint8_t>> blocks;
    for (const auto& r : sent) {
      if (r[1] == 0xF6 && r[3] == 0x03) blocks.push_back(r);
    }
    return blocks;
  }
  size_t Count(uint8_t command, uint8_t sub) const {
    size_t n = 0;
    // Queries are counted by command alone; other commands must also match the sub-command in byte
    // 3.
    for (const auto& r : sent) n += r[1] == command && (command == 0xB0 || r[3] == sub);
    return n;
  }

  int64_t now = 0;
  std::deque<std::pair<int64_t, std::vector<uint8_t>>> pending;
  std::vector<std::vector<uint8_t>> sent;
  // The front answer is used for each send and removed only while others follow, so the last
  // answer repeats for all later sends.
  std::map<uint32_t, std::vector<Answer>> answers;  // per block offset, one per send
  uint8_t startStatus = kMerrowReady;
  uint8_t endStatus = kMerrowReady;
  std::vector<std::pair<uint8_t, uint8_t>> queryAnswers;  // status, version; the last repeats
  // The count acknowledged so far; the end report and query answers carry it.
  uint32_t taken = 0;

 private:
  int Block(const std::vector<uint8_t>& report) {
    // The offset is little-endian in bytes 5 to 8 and the length is in byte 4, so the
    // acknowledgement that accepts the block is offset + length.
    uint32_t offset = report[5] | report[6] << 8 | report[7] << 16 | static_cast<uint32_t>(report[8]) << 24;
    uint32_t acked = offset + report[4];
    std::vector<Answer>& script = answers[offset];
    Answer answer = script.empty() ? Answer::kDirect : script.front();
    if (script.size() > 1) script.erase(script.begin());
    switch (answer) {
      case Answer::kDirect:
        Queue(5, kMerrowReady, taken = acked);
        break;
      case Answer::kLate:  // busy at once, the count after the 200 ms read, inside the ten reads
        // The first report repeats the old count, so it accepts nothing; the full count comes 300
        // ms later.
        Queue(5, kMerrowReady, offset);
        Queue(300, kMerrowReady, taken = acked);
        break;
      case Answer::kNone:
        break;
      case Answer::kStatus3:
        Queue(5, kMerrowDone, taken);
        break;
      case Answer::kSendFails:
        // A failed send queues nothing.
        return -1;
    }
    return static_cast<int>(report.size());
  }

  int Query() {
    // With no answers scripted the query send succeeds, but no report ever comes back.
    if (queryAnswers.empty()) return static_cast<int>(kMerrowReportBytes);
    auto [status, version] = queryAnswers.front();
    if (queryAnswers.size() > 1) queryAnswers.erase(queryAnswers.begin());
    // The answer comes 20 ms later and carries the current acknowledged count with the scripted
    // status and version.
    Queue(20, status, taken, version);
    return static_cast<int>(kMerrowReportBytes);
  }
};

class Recorder : public MerrowObserver {
 public:
  void BlockStarts(int progress) override { progress_.push_back(progress); }
  void InitiateFailed() override { initiateFailed = true; }
  void Restarting() override { restarting = true; }
  std::vector<int> progress_;
  bool initiateFailed = false;
  bool restarting = false;
};

std::vector<uint8_t> Image(size_t length) {
  std::vector<uint8_t> image(length);
  for (size_t i = 0; i < length; ++i) image[i] = static_cast<uint8_t>(i * 13 + 5);
  return image;
}

class MerrowTransfer : public ::testing::Test {
 protected:
  // The image is kept in the fixture, so tests can compare the sent blocks with it.
  MerrowResult Run(size_t length = 300, int newVersion = 1023) {
    image = Image(length);
    return RunMerrowTransfer(device, image.data(), static_cast<uint32_t>(image.size()), newVersion, recorder);
  }
  ScriptedDevice device;
  Recorder recorder;
  std::vector<uint8_t> image;
};

// 300 bytes go in blocks of 128, 128 and 44, with progress 10, 50 and 90. A running status with
// version byte 23 is accepted for newVersion 1023 at the first query, so exactly six reports are
// sent.
TEST_F(MerrowTransfer, SendsStartBlocksEndAndConfirmsTheRestart) {
  device.queryAnswers = {{kMerrowRunning, 23}};
  MerrowResult result = Run(300);
  EXPECT_EQ(result.kind, MerrowResult::Kind::kSuccess);
  EXPECT_EQ(recorder.progress_, (std::vector<int>{10, 50, 90}));
  EXPECT_TRUE(recorder.restarting);
  ASSERT_EQ(device.sent.size(), 6u);  // start, three blocks, end, one query
  const std::vector<uint8_t>& start = device.sent[0];
  EXPECT_EQ(std::vector<uint8_t>(start.begin(), start.begin() + 4), (std::vector<uint8_t>{0x07, 0xF6, 0x00, 0x01}));
  std::vector<std::vector<uint8_t>> blocks = device.Blocks();
  ASSERT_EQ(blocks.size(), 3u);
  const uint32_t sizes[] = {128, 128, 44};
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(blocks[i][4], sizes[i]);
    // The low 16 bits of the offset are checked; at these sizes the upper bytes are zero.
    EXPECT_EQ(blocks[i][5] | blocks[i][6] << 8, static_cast<int>(i * 128));
    // Block data starts at report byte 9, after the offset bytes 5 to 8.
    EXPECT_TRUE(std::equal(image.begin() + i * 128, image.begin() + i * 128 + sizes[i], blocks[i].begin() + 9));
  }
  // The end report and the first query carry the last block's bytes after their own.
  const std::vector<uint8_t>& end = device.sent[4];
  const std::vector<uint8_t>& query = device.sent[5];
  EXPECT_EQ(std::vector<uint8_t>(end.begin(), end.begin() + 4), (std::vector<uint8_t>{0x07, 0xF6, 0x00, 0x04}));
  EXPECT_TRUE(std::equal(end.begin() + 4, end.end(), blocks[2].begin() + 4));
  EXPECT_EQ(std::vector<uint8_t>(query.begin(), query.begin() + 4), (std::vector<uint8_t>{0x07, 0xB0, 0x00, 0x04}));
  EXPECT_TRUE(std::equal(query.begin() + 4, query.end(), blocks[2].begin() + 4));
}

// Only the block at offset 128 is scripted; the others are answered at once. The cases fix at most
// five sends of a block: five late answers still succeed, five unanswered sends fail without an
// end report, status 3 ends silently after one send, and a failed send stops at once.
TEST_F(MerrowTransfer, AcknowledgementRules) {
  struct Case {
    const char* name;
    std::vector<Answer> block1;  // answers to the sends of block 1 (the last repeats)
    size_t sends;                // sends of block 1
    MerrowResult::Kind result;
    bool endSent;
  } cases[] = {
      {"direct", {Answer::kDirect}, 1, MerrowResult::Kind::kSuccess, true},
      {"late once, then direct", {Answer::kLate, Answer::kDirect}, 2, MerrowResult::Kind::kSuccess, true},
      {"late on every send counts after the fifth", {Answer::kLate}, 5, MerrowResult::Kind::kSuccess, true},
      {"unanswered, then direct", {Answer::kNone, Answer::kNone, Answer::kDirect}, 3, MerrowResult::Kind::kSuccess, true},
      {"never acknowledged ends without the end report", {Answer::kNone}, 5, MerrowResult::Kind::kFailed, false},
      {"status 3 ends without a word", {Answer::kStatus3}, 1, MerrowResult::Kind::kSilent, false},
      {"a failed send ends the blocks", {Answer::kSendFails}, 1, MerrowResult::Kind::kFailed, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDevice scripted;
    scripted.answers[128] = c.block1;
    scripted.queryAnswers = {{kMerrowDone, 0}};
    Recorder observer;
    std::vector<uint8_t> data = Image(300);
    MerrowResult result = RunMerrowTransfer(scripted, data.data(), 300, 1023, observer);
    EXPECT_EQ(result.kind, c.result);
    size_t sends = 0;
    // Offsets are 0, 128 and 256, whose low bytes are 0, 128 and 0, so byte 5 == 128 counts only
    // the sends of block 1.
    for (const auto& block : scripted.Blocks()) sends += block[5] == 128;
    EXPECT_EQ(sends, c.sends);
    EXPECT_EQ(scripted.Count(0xF6, 0x04), c.endSent ? 1u : 0u);
    if (c.result != MerrowResult::Kind::kSuccess) {
      EXPECT_EQ(result.sendCount, 1u);
      EXPECT_EQ(scripted.Blocks().back()[5], 128) << "no block after the one that failed";
    }
  }
}

TEST_F(MerrowTransfer, ADeviceThatNeverBecomesReadyGetsNoBlock) {
  for (uint8_t status : {uint8_t{2}, kMerrowDone}) {
    ScriptedDevice scripted;
    scripted.startStatus = status;
    Recorder observer;
    std::vector<uint8_t> data = Image(300);
    MerrowResult result = RunMerrowTransfer(scripted, data.data(), 300, 1023, observer);
    EXPECT_TRUE(observer.initiateFailed);
    EXPECT_EQ(result.kind, status == kMerrowDone ? MerrowResult::Kind::kSilent : MerrowResult::Kind::kFailed);
    EXPECT_TRUE(scripted.Blocks().empty());
    EXPECT_EQ(scripted.Count(0xF6, 0x04), 0u);
    // One read of 100 ms, then 20 reads of about 50 ms each.
    EXPECT_GE(scripted.now, 1000 * kMs);
    EXPECT_LE(scripted.now, 1200 * kMs);
  }
}

// 256 bytes make two full blocks and then a third block of length 0 at offset 256. A running
// status with version byte 22, or a ready status, is retried up to 10 queries and fails; running
// with 23, or done, passes on the first query.
TEST_F(MerrowTransfer, RestartCheck) {
  struct Case {
    std::pair<uint8_t, uint8_t> answer;  // status, version byte
    MerrowResult::Kind result;
    size_t queries;
  } cases[] = {
      {{kMerrowRunning, 23}, MerrowResult::Kind::kSuccess, 1},
      {{kMerrowDone, 0}, MerrowResult::Kind::kSuccess, 1},
      {{kMerrowRunning, 22}, MerrowResult::Kind::kFailed, 10},
      {{kMerrowReady, 23}, MerrowResult::Kind::kFailed, 10},
  };
  for (const Case& c : cases) {
    ScriptedDevice scripted;
    scripted.queryAnswers = {c.answer};
    Recorder observer;
    std::vector<uint8_t> data = Image(256);  // the last block carries no data
    MerrowResult result = RunMerrowTransfer(scripted, data.data(), 256, 1023, observer);
    EXPECT_EQ(result.kind, c.result) << int(c.answer.first) << "/" << int(c.answer.second);
    EXPECT_EQ(scripted.Count(0xB0, 0), c.queries);
    std::vector<std::vector<uint8_t>> blocks = scripted.Blocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[2][4], 0);
    EXPECT_EQ(blocks[2][5] | blocks[2][6] << 8, 256);
    EXPECT_EQ(blocks[2][9], 0);
  }
}

TEST(MerrowRead, DrainsWaitingReportsAndTakesThoseWithinTheDeadline) {
  ScriptedDevice device;
  // Report i falls due at i*10 ms and carries status i, so the last status read shows how far
  // reading got.
  for (int i = 1; i <= 20; ++i) device.Queue(i * 10, static_cast<uint8_t>(i), 0);  // every 10 ms
  device.now = 35 * kMs;  // three reports wait already
  MerrowInput input;
  // With deadline 0 the three reports due at 10, 20 and 30 ms are all drained without moving the
  // clock, and the last one read, status 3, is kept.
  ReadInputReports(device, 0, &input);
  EXPECT_EQ(input.Status(), 3);
  EXPECT_EQ(device.now, 35 * kMs);

  ReadInputReports(device, 50, &input);  // reports up to about 86 ms
  // Reports 4 to 8 (40 to 80 ms) are taken and 12 stay queued (90 to 200 ms).
  EXPECT_EQ(input.Status(), 8);
  EXPECT_EQ(device.pending.size(), 12u);
}

TEST(MerrowRead, ADeadlineReadWithoutReportsKeepsTheLastOne) {
  ScriptedDevice device;
  device.Queue(0, 7, 0);
  MerrowInput input;
  // The one report is read at once; the next read finds none, so 50 ms pass and the status stays
  // 7.
  ReadInputReports(device, 50, &input);
  EXPECT_EQ(input.Status(), 7);
  EXPECT_EQ(device.now, 50 * kMs);
}

// The cases map version byte 23 to 0x1023 and 5 to 0x1005; a byte of 0, or no answer at all, gives
// back the fallback argument.
TEST(MerrowVersion, ReadsTheVersionByteOrFallsBack) {
  struct Case {
    std::vector<std::pair<uint8_t, uint8_t>> answers;
    unsigned version;
  } cases[] = {
      {{{kMerrowRunning, 23}}, 0x1023},
      {{{kMerrowRunning, 5}}, 0x1005},
      {{{kMerrowRunning, 0}}, 0x0105},
      {{}, 0x0105},
  };
  for (const Case& c : cases) {
    ScriptedDevice device;
    device.queryAnswers = c.answers;
    EXPECT_EQ(QueryMerrowVersion(device, 0x0105), c.version);
  }
}

// g_InputReport is shared by readers: after another device leaves version 99 in it, a query to a
// silent device must still return the fallback rather than that report.
TEST(MerrowVersion, IgnoresAnotherReadersReportInTheSharedBuffer) {
  ScriptedDevice other;
  other.Queue(0, kMerrowRunning, 0, 99);
  MerrowInput otherInput;
  ReadInputReports(other, 0, &otherInput);
  ASSERT_EQ(g_InputReport.Last().Version(), 99);

  ScriptedDevice silent;
  EXPECT_EQ(QueryMerrowVersion(silent, 0x0105), 0x0105u);
}

}  // namespace
