// Watches the capability texts a service hands out, through a spy on COM's task
// allocator (which allocates every BSTR): each text must be freed with SysFreeString
// before its service is released. OLE Automation's string cache hides frees from the
// spy, so the watch works only in a process started with OANOCACHE set.
#pragma once
#include <windows.h>
#include <oleauto.h>

#include <string>

// Registers the spy (once per process) and checks that it sees a free; false with the
// reason when it cannot watch.
bool text_watch_start(std::string& why);

// A BSTR copy of the text, noted as the owner's.
BSTR text_watch_alloc(const void* owner, const wchar_t* text);

// The owner's texts that were not freed yet.
size_t text_watch_outstanding(const void* owner);
