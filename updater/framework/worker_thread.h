// A thread whose handle is kept: the owner waits for it before the state it uses goes away.
#pragma once

#include <windows.h>

class CWorkerThread {
 public:
  CWorkerThread() = default;
  CWorkerThread(const CWorkerThread&) = delete;
  CWorkerThread& operator=(const CWorkerThread&) = delete;
  ~CWorkerThread() { Wait(); }

  // Starts routine(argument); FALSE when a thread still runs or none could be made.
  BOOL Start(LPTHREAD_START_ROUTINE routine, void* argument, SIZE_T stackSize);
  // Waits until the thread has ended and closes its handle.
  void Wait();
  bool IsRunning() const;

 private:
  HANDLE m_hThread = nullptr;
};
