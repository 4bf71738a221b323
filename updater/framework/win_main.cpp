// The framework's WinMain: starts the one application object and ends with it.
#include "application.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  CWinApp* app = AfxGetApp();
  if (!app) return 1;
  app->SetCurrentHandles(instance);
  app->InitInstance();  // a dialog program has finished when this returns
  return app->ExitInstance();
}
