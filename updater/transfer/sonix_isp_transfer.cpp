// The SONiX ISP method: the library bound for this one download, the job built from the
// configuration, the progress polled, and the end through timer 535 or the failure box.
#include "../app/config.h"
#include "../app/pellworth_dlg.h"
#include "../app/transfer_support.h"
#include "snx_hid_lib.h"
#include "sonix_isp.h"
#include "sonix_isp_rules.h"
#include "transfer_methods.h"

namespace {
constexpr UINT kFinishAfterMs = 100;

SonixIspJob MakeJob(const CPellworthDlg& dlg) {
  SonixIspJob job;
  job.window = dlg.m_hWnd;
  job.chip = g_strIcName.str();
  job.path = g_strFirmwarePath.str();
  job.extension = g_strFwExt.str();
  job.password = ReadIniString(dlg.m_strIniPath, kIniSection, L"ISP_PASSWORD", kDefaultIspPassword).str();
  job.vendorId = dlg.m_nVid;
  job.productId = dlg.m_bInBootloader ? dlg.m_nPidBoot : dlg.m_nPid;
  job.expectedChecksum = ParseIspChecksum(g_strFwChecksum.str());
  return job;
}

// The failure box. The library is unloaded only when no download of it may still run.
int Fail(const wchar_t* error, bool unload = true) {
  PostStatus(L"Update Failed");
  if (unload) UnloadSnxHidLib();
  CString text;
  text.Format(L"Update failed.\n(%ls)\nPlease check USB connection and try again.", error);
  FailUpdate(text);
  return 0;
}

void ShowIspProgress(int position) {
  g_pMainDlg->m_nProgress = position;
  PostProgress(IspBarPosition(position));
  if (position == 100) PostStatus(L"Restarting Device");
}
}  // namespace

int SendFwToDevice_SNXISP() {
  if (const wchar_t* error = LoadSnxHidLib()) return Fail(error);
  if (const wchar_t* error = RunSonixIsp(MakeJob(*g_pMainDlg))) return Fail(error);
  PostStatus(L"Transfering Firmware");
  // A download that stands still or never ends is given up, so the worker and with it the
  // program always end. It may still run inside the library, which offers no way to stop
  // it: the library stays loaded.
  if (!PollSonixIsp(ShowIspProgress)) return Fail(L"The ISP download did not finish!!", false);
  if (const wchar_t* error = SonixIspResult()) return Fail(error);
  g_pMainDlg->m_nProgress = 90;
  PostProgress(90);
  PostStatus(L"Restarting Device");
  UnloadSnxHidLib();
  FinishByTimer(kFinishAfterMs);
  return 0;
}
