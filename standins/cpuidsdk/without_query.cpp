// A library under the SDK's file name that lacks the "QueryInterface" export.
extern "C" __attribute__((visibility("default"))) int NotTheSdk() { return 0; }
