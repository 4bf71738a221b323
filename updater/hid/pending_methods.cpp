// The transfer methods that this version of the program does not carry yet: each tells
// the user and ends the update like a failure.
#include "../app/transfer_support.h"
#include "transfer_methods.h"

namespace {
int NotAvailable(const wchar_t* kind) {
  CString text;
  text.Format(L"Update failed.\nThis version of the program cannot update %ls firmware.", kind);
  FailUpdate(text);
  return 0;
}
}  // namespace

int SendFwToDevice_MERROWBIN() { return NotAvailable(L"MERROW"); }
int SendFwToDevice_NXPHEX() { return NotAvailable(L"Intel-HEX"); }
int SendFwToDevice_SNXISP() { return NotAvailable(L"SONiX ISP"); }
