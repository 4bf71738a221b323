/*
 * Runs one thread at a time and joins it before its handle is reused or dropped.
 */
#include "worker_thread.h"

BOOL CWorkerThread::Start(LPTHREAD_START_ROUTINE routine, void* argument, SIZE_T stackSize) {
  if (IsRunning()) return FALSE;
  Wait();  // close the handle of a thread that has ended
  m_hThread = ::CreateThread(nullptr, stackSize, routine, argument, 0, nullptr);
  return m_hThread != nullptr;
}

void CWorkerThread::Wait() {
  if (!m_hThread) return;
  ::WaitForSingleObject(m_hThread, INFINITE);
  ::CloseHandle(m_hThread);
  m_hThread = nullptr;
}

bool CWorkerThread::IsRunning() const {
  // A zero timeout tests without blocking; WAIT_TIMEOUT means the thread has not ended.
  return m_hThread && ::WaitForSingleObject(m_hThread, 0) == WAIT_TIMEOUT;
}
