// The Intel-HEX transfer for NXP controllers: the file checked and turned into the image,
// the ids stamped, the flash cleared, the blocks written in 264-byte reports, then the
// restart command and the finish by timer.
#include <cstdint>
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

constexpr wchar_t kFileSizeText[] = L"Update failed.\nThe firmware file must hold at most 16777216 bytes.";

bool SizeFits(uint64_t length) { return length <= kLargestFile; }

// The image of the HEX file's bytes for the chip; false when the update ends here, after
// "File format error" for bytes that are not the expected image or would not be written
// whole.
bool MakeImage(const std::vector<uint8_t>& bytes, HexImage* image) {
  const std::wstring& icName = g_strIcName.str();
  *image = ParseHexImage(bytes.data(), bytes.size(), IsWt32(icName), NxpChipFor(icName).end);
  if (image->check == HexCheck::kOk) return true;
  CString line;
  line.Format(L"HEX file refused at line %u", static_cast<unsigned>(image->badLine));
  WriteLog(line);
  ShowFileFormatError();
  return false;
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

bool CheckFirmware_NXPHEX(std::vector<uint8_t>* bytes) {
  HexImage image;
  return ReadFirmwareFile(SizeFits, kFileSizeText, bytes) && MakeImage(*bytes, &image);
}

int SendFwToDevice_NXPHEX() {
  Trace(L"SendFwToDevice_NXPHEX'\n");
  NxpChip chip = NxpChipFor(g_strIcName.str());
  // Bytes that are not the expected HEX image, or do not fit the chip or the device's
  // reports, are refused before the flash is cleared.
  HexImage image;
  if (!MakeImage(CheckedFirmware(), &image) || !ReportsFitDevice(kNxpReportBytes)) return 0;
  CPellworthDlg& dlg = *g_pMainDlg;
  int vid = chip.configuredIds ? dlg.m_nVid : dlg.m_job.vid;
  int pid = chip.configuredIds ? dlg.m_nPid : dlg.m_job.pid;
  StampNxpImage(chip, static_cast<uint16_t>(vid), static_cast<uint16_t>(pid), image.bytes.data());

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
