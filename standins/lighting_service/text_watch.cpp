#include "text_watch.h"

#include <objbase.h>
#include <oleauto.h>

#include <iterator>
#include <map>
#include <mutex>

namespace {
std::mutex g_mutex;
std::map<void*, const void*> g_live;  // allocation -> owner
thread_local const void* t_owner = nullptr;  // set while this thread allocates a watched text

// Sees every allocation and free of the task allocator; notes only the watched ones.
class allocation_spy final : public IMallocSpy {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IMallocSpy)) {
      *out = static_cast<IMallocSpy*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // static: never freed
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // A spy that answers 0 makes the allocation fail: a request for 0 bytes gets 1.
  SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T size) override { return size ? size : 1; }
  void* STDMETHODCALLTYPE PostAlloc(void* block) override {
    if (block && t_owner) {
      std::lock_guard<std::mutex> lock(g_mutex);
      g_live[block] = t_owner;
    }
    return block;
  }
  void* STDMETHODCALLTYPE PreFree(void* block, BOOL) override {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_live.erase(block);
    return block;
  }
  void STDMETHODCALLTYPE PostFree(BOOL) override {}
  SIZE_T STDMETHODCALLTYPE PreRealloc(void* block, SIZE_T size, void** out, BOOL) override {
    *out = block;
    return size;
  }
  void* STDMETHODCALLTYPE PostRealloc(void* block, BOOL) override { return block; }
  void* STDMETHODCALLTYPE PreGetSize(void* block, BOOL) override { return block; }
  SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T size, BOOL) override { return size; }
  void* STDMETHODCALLTYPE PreDidAlloc(void* block, BOOL) override { return block; }
  int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int result) override { return result; }
  void STDMETHODCALLTYPE PreHeapMinimize() override {}
  void STDMETHODCALLTYPE PostHeapMinimize() override {}
};

allocation_spy g_spy;
const char g_probe_owner = 0;
}  // namespace

bool text_watch_start(std::string& why) {
  // Without OANOCACHE the spy could not see the frees: it is not put in the process at all.
  if (GetEnvironmentVariableW(L"OANOCACHE", nullptr, 0) == 0) {
    why = "OANOCACHE-unset";
    return false;
  }
  const HRESULT hr = CoRegisterMallocSpy(&g_spy);
  if (FAILED(hr) && hr != CO_E_OBJISREG) {
    why = "spy-refused";
    return false;
  }
  // A probe text must be seen both when it is made and when it is freed.
  BSTR probe = text_watch_alloc(&g_probe_owner, L"probe");
  const bool made = text_watch_outstanding(&g_probe_owner) == 1;
  SysFreeString(probe);
  const bool freed = text_watch_outstanding(&g_probe_owner) == 0;
  if (!made || !freed) {
    why = "frees-unseen";
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto it = g_live.begin(); it != g_live.end();)
      it = it->second == &g_probe_owner ? g_live.erase(it) : std::next(it);
    return false;
  }
  return true;
}

BSTR text_watch_alloc(const void* owner, const wchar_t* text) {
  t_owner = owner;
  BSTR out = SysAllocString(text);
  t_owner = nullptr;
  return out;
}

size_t text_watch_outstanding(const void* owner) {
  std::lock_guard<std::mutex> lock(g_mutex);
  size_t n = 0;
  for (const auto& entry : g_live) n += entry.second == owner;
  return n;
}
