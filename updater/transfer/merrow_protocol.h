// The host side of the MERROW block protocol over one pair of open interfaces: the
// input-report reader with its drain and deadline, the transfer with its acknowledgement
// rules and restart check, and the version query. Kept apart from hidapi and the window so
// that it runs on a scripted link in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "merrow_report.h"

// One reader's view of the status interface: the last report it read itself (zeros before
// its first), so a test after a read that brought nothing sees its own previous report.
struct MerrowInput {
  uint8_t bytes[kMerrowInputBytes] = {};
  uint8_t Status() const { return bytes[kMerrowStatusAt]; }
  uint8_t Version() const { return bytes[kMerrowVersionAt]; }
  uint32_t Acked() const;
};

// The process-wide input-report buffer that every read lands in. The transfer (worker)
// and the version query (UI thread) share it: each read is stored under its lock, and in
// the same step the reader takes the bytes into its own MerrowInput, so no reader ever
// examines a report that another read brought in.
class SharedInputReport {
 public:
  void Store(const uint8_t* report, size_t length, MerrowInput* reader);
  MerrowInput Last() const;

 private:
  mutable std::mutex m_lock;
  uint8_t m_bytes[kMerrowInputBytes] = {};
};
extern SharedInputReport g_InputReport;

// The command and status interfaces of the MERROW device, and time.
class MerrowLink {
 public:
  virtual ~MerrowLink() = default;
  // A feature report on the command interface: the bytes sent, or -1.
  virtual int SendFeature(const uint8_t* report, size_t length) = 0;
  // One input report of the status interface: its length, 0 when none came within
  // timeoutMs, -1 on error.
  virtual int Read(uint8_t* buffer, size_t length, int timeoutMs) = 0;
  // A steady clock in nanoseconds.
  virtual int64_t NowNs() = 0;
  virtual void Sleep(int ms) = 0;
};

// One read of the status interface into the shared buffer and the reader's copy.
int ReadInputReport(MerrowLink& link, size_t length, int timeoutMs, MerrowInput* reader);
// ms 0 or less: drains the reports waiting. Otherwise drains them, then takes every report
// that arrives within about ms milliseconds; the reader keeps the last one.
void ReadInputReports(MerrowLink& link, int ms, MerrowInput* reader);

// What the transfer shows while it runs.
class MerrowObserver {
 public:
  virtual ~MerrowObserver() = default;
  virtual void BlockStarts(int progress) = 0;  // "Transfering Firmware" and the progress
  virtual void InitiateFailed() = 0;           // the device never became ready
  virtual void Restarting() = 0;               // the end report was taken
};

struct MerrowResult {
  enum class Kind {
    kSuccess,  // the device confirmed its restart
    kFailed,   // the failure box
    kSilent,   // the device reported status 3 when the transfer failed: no word
  } kind;
  uint32_t sendCount;  // the index of the block being sent (0 before the first)
};

// Sends the image (length bytes, at least one block) and checks the restart; newVersion
// is the version the configuration expects (1000 + the version byte).
MerrowResult RunMerrowTransfer(MerrowLink& link, const uint8_t* image, uint32_t length, int newVersion,
                               MerrowObserver& observer);

// Asks the device for its version: the last non-zero version byte of 30 reads of 50 ms
// turned into a version, else fallback.
unsigned QueryMerrowVersion(MerrowLink& link, unsigned fallback);
