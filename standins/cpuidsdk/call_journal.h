// The stand-in SDK's call journal: one line per call, written when the call returns, to
// the file named by ORVEL_CPUIDSDK_JOURNAL (no journal when unset):
//   <thread id> <function> <arguments...> [OVERLAP] [BAD-INSTANCE] [BEFORE-INIT] [AFTER-DETACH]
// OVERLAP marks a call during which another call ran (both calls are marked). The loader's
// detach of the library is the line "<thread id> Detach"; a call after it is refused: it
// is journalled with AFTER-DETACH and does nothing else.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace cpuidsdk_standin {
class JournalEntry {
 public:
  // Starts the call; it counts as running until the entry is destroyed.
  explicit JournalEntry(const char* function);
  ~JournalEntry();
  JournalEntry(const JournalEntry&) = delete;
  JournalEntry& operator=(const JournalEntry&) = delete;

  JournalEntry& Arg(int64_t value);
  JournalEntry& Arg(const char* text);
  JournalEntry& Flag(const char* flag);
  // True for a call after the library's detach, which must touch nothing.
  bool refused() const { return refused_; }
  // The call lasts at least this long (it stays running meanwhile).
  void Dwell(uint32_t microseconds) { dwell_us_ = microseconds; }

 private:
  std::string line_;
  uint64_t entered_at_ = 0;
  bool overlapped_ = false;
  uint32_t dwell_us_ = 0;
  bool refused_ = false;
};

// Journals the loader's detach of the library; every later call is refused.
void RecordDetach();
}  // namespace cpuidsdk_standin
