#include "ene_session.h"

#include <new>

#include "capability_xml.h"

namespace {
constexpr int kListAttempts = 10;
constexpr ole_char kByteOrderMark = 0xFEFF;

bool succeeded(hresult hr) { return hr >= 0; }

int32_t fail(int32_t status, worker_state* state, worker_platform& platform) {
  ene_session_close(state, platform);
  return status;
}

// Up to ten attempts to get a non-zero device count. A failed attempt leaves no count.
// Returns false when an item arrived on the request queue during a wait.
bool find_device_count(queue_pair pair, worker_state* state, worker_platform& platform,
                       void** interrupt) {
  for (int i = 0; i < kListAttempts; ++i) {
    if (i > 0 && pair.in->pop(interrupt, 1, platform.device_list_wait_ms()) == 1) return false;
    uint32_t count = 0;
    if (succeeded(state->service->svc_get_devices(nullptr, &count)) && count != 0) {
      state->device_count = count;
      state->nb_retry = i;
      return true;
    }
  }
  return true;
}

bool allocate_device_tables(worker_state* state) {
  const uint32_t n = state->device_count;
  state->devices = new (std::nothrow) lighting_device*[n]();
  state->caps = new (std::nothrow) device_caps[n];
  // Every start time begins at the clock's origin until script stamps it.
  state->sync_starts = new (std::nothrow) uint64_t[n]();
  return state->devices && state->caps && state->sync_starts;
}

bool read_capabilities(lighting_device* device, device_caps& caps, worker_state* state,
                       worker_platform& platform) {
  if (!device) return false;
  bstr xml = nullptr;
  const hresult hr = device->dev_get_capability_xml(&xml);
  bool ok = false;
  if (xml && succeeded(hr)) {
    caps = device_caps{};
    // A byte-order mark has no place in the ANSI text (it would read as "?").
    const ole_char* text = xml[0] == kByteOrderMark ? xml + 1 : xml;
    ok = parse_capability_xml(platform.wide_to_ansi(text), caps);
  }
  if (xml && state->sys_free_string) state->sys_free_string(xml);
  return ok;
}

// Drops the devices whose capability XML is missing or unreadable, keeping the
// service's order; devices and caps stay aligned.
void read_all_capabilities(worker_state* state, worker_platform& platform) {
  uint32_t j = 0;
  while (j < state->device_count) {
    if (read_capabilities(state->devices[j], state->caps[j], state, platform)) {
      ++j;
      continue;
    }
    for (uint32_t k = j + 1; k < state->device_count; ++k) state->devices[k - 1] = state->devices[k];
    --state->device_count;
    state->devices[state->device_count] = nullptr;
  }
}
}  // namespace

int32_t ene_session_open(queue_pair pair, worker_state* state, worker_platform& platform,
                         void** interrupt) {
  *interrupt = nullptr;
  if (!state) return WORKER_NO_COM;
  ene_session_close(state, platform);  // releases anything left, then starts from zero
  state->status = WORKER_INITIALIZING;
  state->nb_retry = 0;

  const hresult init = platform.co_initialize();
  if (init != 0) {
    if (succeeded(init)) platform.co_uninitialize();  // S_FALSE still counts a reference
    return fail(WORKER_NO_COM, state, platform);
  }
  state->com_initialized = true;

  platform.query_memory_modules(state->memory_modules);

  lighting_service* service = nullptr;
  const hresult created = platform.create_service(&service);
  if (created != 0 || !service) {
    // A success code other than S_OK may come with an interface: it is given back.
    if (succeeded(created) && service) service->Release();
    return fail(WORKER_NO_ENE, state, platform);
  }
  state->service = service;
  if (!find_device_count(pair, state, platform, interrupt))
    return fail(WORKER_NO_DEVICE, state, platform);
  if (state->device_count == 0) return fail(WORKER_NO_DEVICE, state, platform);
  if (!allocate_device_tables(state)) return fail(WORKER_NO_DEVICE, state, platform);

  const uint32_t capacity = state->device_count;
  uint32_t filled = capacity;
  if (!succeeded(state->service->svc_get_devices(state->devices, &filled)))
    return fail(WORKER_NO_DEVICE, state, platform);
  state->device_count = filled < capacity ? filled : capacity;

  state->oleaut32 = platform.load_oleaut32();
  if (state->oleaut32) state->sys_free_string = platform.find_sys_free_string(state->oleaut32);
  read_all_capabilities(state, platform);
  if (state->device_count == 0) return fail(WORKER_NO_DEVICE, state, platform);
  return WORKER_DEVICE_FOUND;
}

void ene_session_close(worker_state* state, worker_platform& platform) {
  if (!state) return;
  delete[] state->sync_starts;
  state->sync_starts = nullptr;
  delete[] state->caps;  // destroys the records last first
  state->caps = nullptr;
  delete[] state->devices;  // the device pointers belong to the service
  state->devices = nullptr;
  state->device_count = 0;
  if (state->oleaut32) platform.free_library(state->oleaut32);
  state->oleaut32 = nullptr;
  state->sys_free_string = nullptr;
  if (state->service) state->service->Release();
  state->service = nullptr;
  for (auto& module : state->memory_modules)
    for (bstr text : module) platform.free_string(text);
  state->memory_modules.clear();
  if (state->com_initialized) platform.co_uninitialize();
  state->com_initialized = false;
}
