// The transfer methods, one per firmware kind. Each runs on the update worker, reaches the
// dialog through g_pMainDlg and ends in one of the controller's ways (transfer_support.h).
// The result is not used.
#pragma once

int SendFwToDevice_MERROWBIN();
int SendFwToDevice_DFUBIN();
int SendFwToDevice_NXPHEX();
int SendFwToDevice_SNXISP();

// The firmware file checked as its method will read it (it opens and reads, its size fits
// the method, a HEX file parses and fits the chip), before anything is sent to the device.
// False when the update ends here, with the box the method shows for that file (none for
// an empty path or a file that cannot be opened, as the method itself). UI thread.
bool CheckFirmware_MERROWBIN();
bool CheckFirmware_DFUBIN();
bool CheckFirmware_NXPHEX();

// The MERROW device's firmware version from its status reports; fallback when the device
// is absent or reports no version. Opens and closes the device's interfaces itself.
unsigned int QueryMerrowFwVersion(unsigned int fallback);
