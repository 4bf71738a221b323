// The updater's application: starts the program and runs the main dialog modally.
#pragma once

#include "../framework/application.h"

class CPellworthApp : public CWinApp {
 public:
  CPellworthApp();
  BOOL InitInstance() override;
};

extern CPellworthApp theApp;
