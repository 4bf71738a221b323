// The installed memory modules as WMI's Win32_PhysicalMemory reports them.
#pragma once
#include "lighting_service.h"
#include "worker_platform.h"

// Could not allocate the namespace or the class name.
constexpr hresult kNoNamespaceString = hresult(0xA0000001);
constexpr hresult kNoClassString = hresult(0xA0000002);

// Empties the list, then appends one entry per module with every string property
// (name, value, ...). 0 on success, else the failing call's code; what was read
// before a failure stays. Needs COM on the calling thread.
hresult query_memory_modules(memory_module_list& modules);
