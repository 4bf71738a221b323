// The transfer methods, one per firmware kind. Each runs on the update worker, reaches the
// dialog through g_pMainDlg and ends in one of the controller's ways (transfer_support.h).
// The result is not used.
#pragma once

int SendFwToDevice_MERROWBIN();
int SendFwToDevice_DFUBIN();
int SendFwToDevice_NXPHEX();
int SendFwToDevice_SNXISP();

// The MERROW device's firmware version from its status reports; fallback when the device
// is absent or reports no version. Opens and closes the device's interfaces itself.
unsigned int QueryMerrowFwVersion(unsigned int fallback);
