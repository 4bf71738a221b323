// The dialog's raw-HID object: finds the configured device among the HID interfaces and
// keeps its main interface (the wanted usage page and usage) and its input interface
// (usage page 0xFF00, usage 0xFF00), whose input reports its read thread drains for the
// whole life of the object.
//
// Handles cross threads safely: the main handle is replaced or closed only under the send
// lock, so a send through SendFeature uses either no handle or an open one; the input
// handle is closed only after a read pending on it was cancelled and has ended.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "hid_platform.h"

// Called by the read thread with each input report when set; nothing in the program sets it.
extern void (*g_pfnHidInputCallback)(const BYTE* report, int length);

class CHIDCom {
 public:
  // Starts the read thread at once.
  CHIDCom();
  CHIDCom(const CHIDCom&) = delete;
  CHIDCom& operator=(const CHIDCom&) = delete;
  // Ends the read thread, then closes the handles.
  ~CHIDCom();

  // Examines every interface and keeps the last main and the last input interface of the
  // device with the wanted ids; the main handle (or 0) goes to *device. True when either
  // interface was kept. UI thread only.
  bool Open(std::atomic<HANDLE>* device);

  // Sends a feature report on the handle that device holds now; false when it holds none,
  // the report is longer than that interface's feature report (Windows would cut it and
  // report success) or the device refuses it. Any thread.
  bool SendFeature(const std::atomic<HANDLE>& device, const void* report, ULONG length);
  // The feature report length of the interface that device names now; 0 when none. Any thread.
  size_t FeatureLength(const std::atomic<HANDLE>& device);

  std::atomic<HANDLE> m_hRead{INVALID_HANDLE_VALUE};
  std::unique_ptr<BYTE[]> m_pReadBuffer;
  int m_nReadLength = 16;
  HANDLE m_hReadThread = nullptr;
  int m_nWantedPid = 0;
  int m_nWantedVid = 0;
  int m_nWantedUsagePage = 0;
  int m_nWantedUsage = 0;
  HANDLE m_hMain = INVALID_HANDLE_VALUE;
  HIDD_ATTRIBUTES m_attributes{};
  int m_nFeatureReportLength = 0;

 private:
  static constexpr int kReadBufferSize = 1000;

  static DWORD WINAPI HidReadThread(LPVOID param);
  void ReadPass();
  // Makes handle, whose feature reports are featureLength bytes long, the main interface
  // (closing the one before) and names it in *device.
  void KeepMain(HANDLE handle, size_t featureLength, std::atomic<HANDLE>* device);
  // Makes handle the input interface; the one before is closed once no read uses it.
  void KeepRead(HANDLE handle);
  std::mutex m_sendLock;  // guards m_hMain and m_mainFeatureLength against sends on it
  size_t m_mainFeatureLength = 0;  // of m_hMain, the only handle a device names
  std::mutex m_readLock;  // guards m_hReading
  std::condition_variable m_readEnded;
  HANDLE m_hReading = nullptr;  // the handle a read is pending on
  std::atomic<bool> m_bStop{false};
};
