// The class and interface ids of the lighting service, kept as the text the service
// publishes and parsed when the DLL loads, so that the stand-in shares no binary id with
// its client.
#pragma once
#include <windows.h>

inline constexpr wchar_t kServiceClassText[] = L"{84D8717B-4E1F-4607-9C1A-14E1BDB7B675}";
inline constexpr wchar_t kServiceInterfaceText[] = L"{F2C8D5B4-3854-4325-8A4F-FD7C5072E3B9}";

// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" in hex digits of either case; false otherwise.
bool guid_from_text(const wchar_t* text, GUID& out);

struct service_ids {
  bool valid;  // both texts parsed
  GUID service_class;
  GUID service_interface;
};

// Parsed once, while the DLL loads.
const service_ids& standin_ids();
