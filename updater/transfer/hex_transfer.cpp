// The Intel-HEX transfer for NXP controllers: the file checked and turned into the image,
// the ids stamped, the flash cleared, the blocks written in 264-byte reports, then the
// restart command and the finish by timer.
#include <cstdio>
#include <string>
#include <vector>

#include "../app/config.h"
#include "../app/log_writer.h"
#include "../app/pellworth_dlg.h"
#include "../app/transfer_support.h"
#include "hex_image.h"
#include "nxp_report.h"
#include "transfer_methods.h"

namespace {
constexpr int kRetries = 10;
constexpr DWORD kBeforeRetryMs = 500;
constexpr DWORD kAfterRetryMs = 200;
constexpr DWORD kAfterClearMs = 2000;
constexpr DWORD kBeforeRestartMs = 1000;
constexpr size_t kLargestFile = 16 * 1024 * 1024;  // far above any image a chip holds

// The file's text; false when the path is empty or the file cannot be opened or read.
bool ReadHexText(std::string* text) {
  if (g_strFirmwarePath.IsEmpty()) {
    Trace(L"Please select a file");
    return false;
  }
  FILE* file = _wfopen(g_strFirmwarePath, L"rb");
  if (!file) return false;
  char chunk[4096];
  bool ok = true;
  for (size_t n; ok && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
    text->append(chunk, n);
    ok = text->size() <= kLargestFile;
  }
  ok = ok && !std::ferror(file);
  std::fclose(file);
  return ok;
}

// Sends a report; a refused one again up to ten times, 500 ms before and 200 ms after each
// retry, each to the handle current then. logFormat names the retries in the log.
bool SendWithRetries(const uint8_t* report, const wchar_t* logFormat) {
  bool sent = SendToDevice(report, kNxpReportBytes);
  for (int retry = 0; !sent; ++retry) {
    CString line;
    line.Format(logFormat, retry);
    WriteLog(line);
    if (retry == kRetries) return false;
    ::Sleep(kBeforeRetryMs);
    sent = SendToDevice(report, kNxpReportBytes);
    ::Sleep(kAfterRetryMs);
  }
  return true;
}

void Fail() {
  WriteLog(L"Write FLASH Fail...");
  FailUpdate(kUpdateFailedText);
}
}  // namespace

int SendFwToDevice_NXPHEX() {
  Trace(L"SendFwToDevice_NXPHEX'\n");
  std::string text;
  if (!ReadHexText(&text)) return 0;
  const std::wstring& icName = g_strIcName.str();
  NxpChip chip = NxpChipFor(icName);
  // A file that is not the expected HEX image, or does not fit the chip, is refused
  // before the flash is cleared; the window stays open.
  HexImage image = ParseHexImage(text, IsWt32(icName), chip.end);
  if (image.check != HexCheck::kOk) {
    CString line;
    line.Format(L"HEX file refused at line %u", static_cast<unsigned>(image.badLine));
    WriteLog(line);
    ShowFileFormatError();
    return 0;
  }
  CPellworthDlg& dlg = *g_pMainDlg;
  if (chip.configuredIds) {
    StampNxpImage(chip, static_cast<uint16_t>(dlg.m_nVid), static_cast<uint16_t>(dlg.m_nPid), image.bytes.data());
  } else {
    StampNxpImage(chip, static_cast<uint16_t>(dlg.m_nCurVid), static_cast<uint16_t>(dlg.m_nCurPid), image.bytes.data());
  }

  std::vector<uint8_t> report(kNxpReportBytes, 0);
  WriteLog(L"CLEAR FLASH(0x32)");
  BuildNxpClear(report.data());
  if (!SendWithRetries(report.data(), L"CLEAR FLASH(0x32)Times....:%d")) {
    Fail();
    return 0;
  }
  ::Sleep(kAfterClearMs);

  WriteLog(L"Write FLASH(0x34)");
  for (uint32_t i = 0; i < chip.blocks; ++i) {
    ShowStatus(L"Transfering Firmware");
    ShowProgress(NxpProgress(i, chip.blocks));
    BuildNxpWrite(chip, image.bytes.data(), i, report.data());
    // A block the device did not take must not end in a success.
    if (!SendWithRetries(report.data(), L"WRITE FLASH(0x34)Times....:%d")) {
      Fail();
      return 0;
    }
    ::Sleep(chip.writeDelayMs);
  }

  ::Sleep(kBeforeRestartMs);
  BuildNxpRestart(report.data());
  SendToDevice(report.data(), kNxpReportBytes);
  ForgetDevice();
  PostProgress(90);
  ShowStatus(L"Device restarting", true);
  FinishByTimer(RestartWait());
  return 0;
}
