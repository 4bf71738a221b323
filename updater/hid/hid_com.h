// The dialog's raw-HID object: finds the configured device among the HID interfaces and
// keeps its main interface (the wanted usage page and usage) and its input interface
// (usage page 0xFF00, usage 0xFF00).
#pragma once

#include <atomic>

#include "hid_platform.h"

class CHIDCom {
 public:
  CHIDCom() = default;
  CHIDCom(const CHIDCom&) = delete;
  CHIDCom& operator=(const CHIDCom&) = delete;
  ~CHIDCom();

  // Examines every interface and keeps the last main and the last input interface of the
  // device with the wanted ids; the main handle (or 0) goes to *device. True when either
  // interface was kept.
  bool Open(std::atomic<HANDLE>* device);

  std::atomic<HANDLE> m_hRead{INVALID_HANDLE_VALUE};
  int m_nWantedPid = 0;
  int m_nWantedVid = 0;
  int m_nWantedUsagePage = 0;
  int m_nWantedUsage = 0;
  HANDLE m_hMain = INVALID_HANDLE_VALUE;
  HIDD_ATTRIBUTES m_attributes{};
  int m_nFeatureReportLength = 0;

 private:
  void CloseAll();
};
