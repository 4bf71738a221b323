// The transfer methods, one per firmware kind. Each runs on the update worker, reaches the
// dialog through g_pMainDlg and ends in one of the controller's ways (transfer_support.h).
// The result is not used.
#pragma once

#include <cstdint>
#include <vector>

int SendFwToDevice_MERROWBIN();
int SendFwToDevice_DFUBIN();
int SendFwToDevice_NXPHEX();
int SendFwToDevice_SNXISP();

// The firmware file read into *bytes and checked as its method will take it (its size fits
// the method, a HEX file parses and fits the chip), before anything is sent to the device;
// the method then sends these bytes (CheckedFirmware) and checks them again. False when
// the update ends here, with the box the method shows for such bytes (none for an empty
// path or a file that cannot be opened). UI thread.
bool CheckFirmware_MERROWBIN(std::vector<uint8_t>* bytes);
bool CheckFirmware_DFUBIN(std::vector<uint8_t>* bytes);
bool CheckFirmware_NXPHEX(std::vector<uint8_t>* bytes);

// The MERROW device's firmware version from its status reports; fallback when the device
// is absent or reports no version. Opens and closes the device's interfaces itself.
unsigned int QueryMerrowFwVersion(unsigned int fallback);
