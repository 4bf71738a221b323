/*
 * Keeps a device's main HID interface for feature reports and its input interface, which a read
 * thread started by the constructor drains. Sends take m_sendLock. The read thread records the
 * handle it reads on under m_readLock, so KeepRead can cancel that read before it closes the
 * handle. The destructor stops the thread before closing anything.
 */
#include "hid_com.h"

#include <cstring>
#include <cwchar>

void (*g_pfnHidInputCallback)(const BYTE* report, int length) = nullptr;

namespace {
constexpr USHORT kInputUsagePage = 0xFF00;
constexpr USHORT kInputUsage = 0xFF00;
constexpr SIZE_T kReadThreadStack = 4096;
constexpr DWORD kPassPauseMs = 10;
}  // namespace

CHIDCom::CHIDCom() : m_pReadBuffer(new BYTE[kReadBufferSize]()) {
  // m_hRead is still INVALID_HANDLE_VALUE, so each pass returns at once until Open keeps an input
  // interface.
  m_hReadThread = ::CreateThread(nullptr, kReadThreadStack, &CHIDCom::HidReadThread, this, 0, nullptr);
}

CHIDCom::~CHIDCom() {
  m_bStop = true;
  // Must come before the wait, because a read blocked on the input handle would keep the thread
  // from seeing m_bStop.
  KeepRead(INVALID_HANDLE_VALUE);  // cancels a pending read
  if (m_hReadThread) {
    ::WaitForSingleObject(m_hReadThread, INFINITE);
    ::CloseHandle(m_hReadThread);
  }
  std::lock_guard<std::mutex> lock(m_sendLock);
  if (m_hMain != INVALID_HANDLE_VALUE) hid_platform::Close(m_hMain);
  m_hMain = INVALID_HANDLE_VALUE;
}

DWORD WINAPI CHIDCom::HidReadThread(LPVOID param) {
  auto* com = static_cast<CHIDCom*>(param);
  while (!com->m_bStop) {
    com->ReadPass();
    ::Sleep(kPassPauseMs);
  }
  return 0;
}

void CHIDCom::ReadPass() {
  HANDLE handle;
  {
    // Setting m_hReading under the lock lets KeepRead, which swaps m_hRead first, see that a read
    // has taken the old handle.
    std::lock_guard<std::mutex> lock(m_readLock);
    handle = m_hRead.load();
    if (handle == INVALID_HANDLE_VALUE || m_bStop) return;
    m_hReading = handle;
  }
  int got = hid_platform::ReadInput(handle, m_pReadBuffer.get(), static_cast<DWORD>(m_nReadLength));
  {
    std::lock_guard<std::mutex> lock(m_readLock);
    m_hReading = nullptr;
  }
  m_readEnded.notify_all();
  if (got <= 0) return;
  BYTE copy[kReadBufferSize] = {};
  // m_nReadLength must stay within kReadBufferSize, since that many bytes are copied.
  std::memcpy(copy, m_pReadBuffer.get(), static_cast<size_t>(m_nReadLength));
  wchar_t trace[96];
  std::swprintf(trace, 96, L"CHIDCom:%d: %02x %02x %02x %02x %02x %02x %02x %02x\n", m_nReadLength, copy[0], copy[1],
                copy[2], copy[3], copy[4], copy[5], copy[6], copy[7]);
  ::OutputDebugStringW(trace);
  if (g_pfnHidInputCallback) g_pfnHidInputCallback(copy, m_nReadLength);
}

void CHIDCom::KeepMain(HANDLE handle, size_t featureLength, std::atomic<HANDLE>* device) {
  std::lock_guard<std::mutex> lock(m_sendLock);
  // A cleared handle reads as null in *device, and SendFeature and FeatureLength treat null as no
  // device.
  device->store(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
  if (m_hMain != INVALID_HANDLE_VALUE) hid_platform::Close(m_hMain);
  m_hMain = handle;
  m_mainFeatureLength = featureLength;
}

void CHIDCom::KeepRead(HANDLE handle) {
  HANDLE previous = m_hRead.exchange(handle);
  if (previous == INVALID_HANDLE_VALUE) return;
  std::unique_lock<std::mutex> lock(m_readLock);
  // The read thread may take the handle just before the cancel: cancel until it let go.
  while (m_hReading == previous) {
    hid_platform::CancelRead(previous, m_hReadThread);
    // The wait times out so that the cancel is repeated if it landed before the read had begun.
    m_readEnded.wait_for(lock, std::chrono::milliseconds(10));
  }
  hid_platform::Close(previous);
}

bool CHIDCom::SendFeature(const std::atomic<HANDLE>& device, const void* report, ULONG length) {
  std::lock_guard<std::mutex> lock(m_sendLock);
  HANDLE handle = device.load();
  return handle && length <= m_mainFeatureLength && hid_platform::SetFeature(handle, report, length);
}

size_t CHIDCom::FeatureLength(const std::atomic<HANDLE>& device) {
  std::lock_guard<std::mutex> lock(m_sendLock);
  return device.load() ? m_mainFeatureLength : 0;
}

bool CHIDCom::Open(std::atomic<HANDLE>* device) {
  // Both interfaces are dropped first, so a scan that finds nothing leaves no handle and a null
  // *device.
  KeepMain(INVALID_HANDLE_VALUE, 0, device);
  KeepRead(INVALID_HANDLE_VALUE);
  bool found = false;
  for (const std::wstring& path : hid_platform::ListInterfaces()) {
    HANDLE handle = hid_platform::Open(path);
    if (handle == INVALID_HANDLE_VALUE) continue;
    HIDP_CAPS caps{};
    HIDD_ATTRIBUTES attributes{};
    if (!hid_platform::GetCaps(handle, &caps) || !hid_platform::GetAttributes(handle, &attributes) ||
        attributes.VendorID != m_nWantedVid || attributes.ProductID != m_nWantedPid) {
      hid_platform::Close(handle);
    } else if (caps.Usage == m_nWantedUsage && caps.UsagePage == m_nWantedUsagePage) {
      m_attributes = attributes;
      m_nFeatureReportLength = caps.FeatureReportByteLength;
      KeepMain(handle, caps.FeatureReportByteLength, device);
      found = true;
    } else if (caps.Usage == kInputUsage && caps.UsagePage == kInputUsagePage) {
      KeepRead(handle);
      found = true;
    } else {
      hid_platform::Close(handle);
    }
  }
  return found;
}
