// The DFU-style block transfer: the binary image in 2048-byte blocks, each in one
// 2056-byte feature report, refused reports retried every 100 ms, then the restart command
// and the finish by timer.
#include <vector>

#include "../app/config.h"
#include "../app/log_writer.h"
#include "../app/pellworth_dlg.h"
#include "../app/transfer_support.h"
#include "dfu_report.h"
#include "transfer_methods.h"

namespace {
constexpr DWORD kAfterSendMs = 25;
constexpr DWORD kRetryMs = 100;
constexpr int kRetries = 20;
constexpr DWORD kBeforeRestartMs = 3000;
constexpr wchar_t kFileSizeText[] = L"Update failed.\nThe firmware file must hold 2048 to 60000 bytes.";

// Sends one block report; a refused one up to 20 more times, each to the handle current then.
bool SendBlock(const std::vector<uint8_t>& report) {
  bool sent = SendToDevice(report.data(), static_cast<ULONG>(report.size()));
  ::Sleep(kAfterSendMs);
  for (int retry = 0; !sent && retry < kRetries; ++retry) {
    ::Sleep(kRetryMs);
    sent = SendToDevice(report.data(), static_cast<ULONG>(report.size()));
  }
  return sent;
}

bool SizeFits(uint64_t length) { return CheckDfuFileSize(length) == DfuFileCheck::kOk; }

// The image of the checked bytes; false when the update ends here.
bool MakeImage(const std::vector<uint8_t>& bytes, DfuImage* image) {
  if (!FirmwareSizeAccepted(bytes.size(), SizeFits, kFileSizeText)) return false;
  *image = MakeDfuImage(bytes.data(), bytes.size());
  return true;
}
}  // namespace

bool CheckFirmware_DFUBIN(std::vector<uint8_t>* bytes) { return ReadFirmwareFile(SizeFits, kFileSizeText, bytes); }

int SendFwToDevice_DFUBIN() {
  Trace(L"SendFwToDevice_DFUBIN'\n");
  DfuImage image;
  if (!MakeImage(CheckedFirmware(), &image) || !ReportsFitDevice(kDfuReportBytes)) return 0;

  std::vector<uint8_t> report(kDfuReportBytes, 0);
  WriteLog(L"Write FLASH(0x34)");
  for (uint32_t i = 0; i <= image.lastBlock; ++i) {
    ShowStatus(DfuStatusText(g_pMainDlg->m_nProgress));
    ShowProgress(DfuProgress(i, image.lastBlock));
    BuildDfuBlockReport(image, i, report.data());
    if (!SendBlock(report)) {
      CString line;
      line.Format(L"Write FLASH Fail...SendCnt:%d", static_cast<int>(i));
      WriteLog(line);
      FailUpdate(kUpdateFailedText);
      return 0;
    }
  }
  ::Sleep(kBeforeRestartMs);
  BuildDfuRestartReport(report.data());
  SendToDevice(report.data(), static_cast<ULONG>(report.size()));
  ForgetDevice();
  ShowStatus(L"Device restarting", true);
  FinishByTimer(RestartWait());
  return 0;
}
