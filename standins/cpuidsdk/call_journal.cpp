#include "call_journal.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "file_system.h"
#include "system_thread.h"

namespace cpuidsdk_standin {
namespace {
// Only trivially destructible statics: a host may still call in while it exits.
std::atomic<int> running_calls{0};
std::atomic<uint64_t> calls_entered{0};
std::atomic<bool> detached{false};
std::mutex journal_mutex;
// The journal stays open while its name stays the same. Under Wine, a thread ended with the
// process while it opened a file can leave the next thread's first use of a new handle
// fatally out of step with the server; a journal opened at every call held that window
// open on every thread.
support::AppendFile journal_file;
char journal_path[4096];

void Write(const std::string& line) {
  const char* path = std::getenv("ORVEL_CPUIDSDK_JOURNAL");
  if (!path || !*path) return;
  if (std::strncmp(path, journal_path, sizeof journal_path) != 0 || !journal_file.IsOpen()) {
    std::snprintf(journal_path, sizeof journal_path, "%s", path);
    if (!journal_file.Open(path)) return;
  }
  journal_file.Append(line + "\n");
}

void Append(const std::string& line) {
  std::lock_guard<std::mutex> lock(journal_mutex);
  Write(line);
}

}  // namespace

void RecordDetach() {
  detached.store(true);
  // At the end of a Windows process the system has ended every other thread, perhaps one
  // that held the lock: after a while the line is written without it.
  std::unique_lock<std::mutex> lock(journal_mutex, std::defer_lock);
  for (int tries = 0; tries < 200 && !lock.try_lock(); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  Write(std::to_string(support::CurrentThreadId()) + " Detach");
}

JournalEntry::JournalEntry(const char* function) : refused_(detached.load()) {
  overlapped_ = running_calls.fetch_add(1) > 0;
  entered_at_ = calls_entered.fetch_add(1) + 1;
  line_ = std::to_string(support::CurrentThreadId()) + " " + function;
}

JournalEntry::~JournalEntry() {
  if (dwell_us_) std::this_thread::sleep_for(std::chrono::microseconds(dwell_us_));
  // A call entered after this one, while this one still runs.
  if (calls_entered.load() != entered_at_) overlapped_ = true;
  running_calls.fetch_sub(1);
  if (overlapped_) line_ += " OVERLAP";
  if (refused_) line_ += " AFTER-DETACH";
  Append(line_);
}

JournalEntry& JournalEntry::Arg(int64_t value) {
  line_ += " " + std::to_string(value);
  return *this;
}

JournalEntry& JournalEntry::Arg(const char* text) {
  line_ += " \"";
  line_ += text ? text : "(null)";
  line_ += "\"";
  return *this;
}

JournalEntry& JournalEntry::Flag(const char* flag) {
  line_ += " ";
  line_ += flag;
  return *this;
}
}  // namespace cpuidsdk_standin
