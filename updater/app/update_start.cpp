// The Update button's action until the update controller takes it over: the first step of
// an update, which keeps the button from starting a second one.
#include "pellworth_dlg.h"

void CPellworthDlg::StartUpdate() { m_btnUpdate.EnableWindow(FALSE); }
