// The MERROW transfer and version query on the MERROW device's two hidapi interfaces.
#include <chrono>
#include <memory>
#include <vector>

#include "../app/config.h"
#include "../app/log_writer.h"
#include "../app/pellworth_dlg.h"
#include "../app/transfer_support.h"
#include "../hid/hid_device.h"
#include "merrow_protocol.h"
#include "transfer_methods.h"

namespace {
constexpr wchar_t kFileSizeText[] = L"Update failed.\nThe firmware file must hold 128 to 60000 bytes.";

// The command interface (feature reports) and the status interface (input reports).
class HidapiMerrowLink : public MerrowLink {
 public:
  // Both handles are built for the one MERROW vendor and product and are told apart by usage page.
  HidapiMerrowLink()
      : m_command(kMerrowVendorId, kMerrowProductId, kMerrowUsage, kMerrowCommandPage),
        m_status(kMerrowVendorId, kMerrowProductId, kMerrowUsage, kMerrowStatusPage) {}

  // Both interfaces open; when one does not, none stays open.
  bool Open() {
    // A zero result counts as open; the status interface is opened only after the command
    // interface.
    if (m_command.Open() == 0 && m_status.Open() == 0) return true;
    m_command.Close();
    m_status.Close();
    Trace(L"failed to open device\n");
    return false;
  }

  int SendFeature(const uint8_t* report, size_t length) override {
    // hidapi returns the bytes sent or -1; report byte 0 is the report id.
    return hid_send_feature_report(m_command.m_pDev, report, length);
  }
  int Read(uint8_t* buffer, size_t length, int timeoutMs) override {
    // hidapi gives the bytes read, 0 on timeout and -1 on error.
    return hid_read_timeout(m_status.m_pDev, buffer, length, timeoutMs);
  }
  int64_t NowNs() override {
    // Only differences are used, so the steady clock's epoch does not matter.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void Sleep(int ms) override { ::Sleep(static_cast<DWORD>(ms)); }

 private:
  CHidDevice m_command;
  CHidDevice m_status;
};

class ShowOnDialog : public MerrowObserver {
 public:
  void BlockStarts(int progress) override {
    // The dialog's progress field is set here as well as posted.
    g_pMainDlg->m_nProgress = progress;
    ShowStatus(L"Transfering Firmware");
    PostProgress(progress);
  }
  void InitiateFailed() override { PostStatus(L"Failed to Initiate Update"); }
  void Restarting() override {
    PostProgress(90);
    ShowStatus(L"Restarting Device", true);
  }
};

bool SizeFits(uint64_t length) { return CheckMerrowFileSize(length) == MerrowFileCheck::kOk; }
}  // namespace

bool CheckFirmware_MERROWBIN(std::vector<uint8_t>* bytes) { return ReadFirmwareFile(SizeFits, kFileSizeText, bytes); }

int SendFwToDevice_MERROWBIN() {
  Trace(L"SendFwToDevice_MERROWBIN'\n");
  const std::vector<uint8_t>& image = CheckedFirmware();
  // The bytes held are checked again, so the transfer gets at least one block and never divides
  // progress by zero.
  if (!FirmwareSizeAccepted(image.size(), SizeFits, kFileSizeText)) return 0;
  WriteLog(L"Write FLASH(0x34)");

  g_pMainDlg->m_nProgress = 0;
  // Stays kFailed with sendCount 0 when the interfaces do not open, which gives the failure box.
  MerrowResult result{MerrowResult::Kind::kFailed, 0};
  {
    HidapiMerrowLink link;  // closed before any box
    ShowOnDialog observer;
    if (link.Open()) {
      result = RunMerrowTransfer(link, image.data(), static_cast<uint32_t>(image.size()), g_pMainDlg->m_nFwVer, observer);
    }
  }
  switch (result.kind) {
    case MerrowResult::Kind::kSuccess:
      ShowStatus(L"Update Complete");
      PostProgress(100);
      SucceedUpdate();
      return 1;
    case MerrowResult::Kind::kSilent:
      // kSilent ends with no log line and no box.
      return 0;
    case MerrowResult::Kind::kFailed:
      break;
  }
  CString line;
  // sendCount is the block index the transfer stopped at.
  line.Format(L"Write FLASH Fail...SendCnt:%d", static_cast<int>(result.sendCount));
  WriteLog(line);
  FailUpdate(kUpdateFailedText);
  return 0;
}

unsigned int QueryMerrowFwVersion(unsigned int fallback) {
  // Uses its own link; returns fallback when the interfaces do not open.
  HidapiMerrowLink link;
  if (!link.Open()) return fallback;
  return QueryMerrowVersion(link, fallback);
}
