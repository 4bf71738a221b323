// A library under the SDK's file name that lacks the "QueryInterface" export.
#ifdef _WIN32
extern "C" __declspec(dllexport) int NotTheSdk() { return 0; }
#else
extern "C" __attribute__((visibility("default"))) int NotTheSdk() { return 0; }
#endif
