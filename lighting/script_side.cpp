/*
 * Tracks which environment owns the worker and drains the response queue for script. Each item
 * popped goes to note_response, and only finished requests are handed out. Requests popped while
 * no output slot was free wait in a held list that later calls empty first, which keeps
 * oldest-first order.
 */
#include "script_side.h"

#include <atomic>
#include <vector>

#include "worker.h"

namespace {
// Atomic because any environment, on its own thread, may compare itself against it.
std::atomic<napi_env> g_owner{nullptr};

// Requests taken off the response queue by a call that could not hand them out.
std::vector<request_record*> g_held;

// Notes an item taken off the response queue; requests are kept for take_results.
void keep(worker_context& context, void* item) {
  if (note_response(context, item) == response_kind::request)
    g_held.push_back(static_cast<request_record*>(item));
}

bool window_open(const worker_context& context) {
  return context.ack_returned && !context.shutdown_requested;
}
}  // namespace

void set_worker_owner(napi_env env) { g_owner.store(env); }

bool owns_worker(napi_env env) {
  return env && g_owner.load() == env && g_module.context != nullptr;
}

int32_t script_main_state(napi_env env) {
  return owns_worker(env) ? g_module.main_state : WORKER_NO_THREAD;
}

device_tables readable_tables(napi_env env) {
  if (!owns_worker(env) || !window_open(*g_module.context))
    return device_tables{0, nullptr, nullptr, nullptr, nullptr};
  const worker_state& w = g_module.worker;
  return device_tables{w.device_count, w.devices, w.caps, w.sync_starts, &w.memory_modules};
}

bool take_acknowledgement(napi_env env) {
  if (!owns_worker(env) || !g_module.script.in) return false;
  worker_context& context = *g_module.context;
  if (!context.ack_returned) {
    void* item = nullptr;
    // Takes at most one item without waiting; a finished request that arrives before the
    // acknowledgement is held, not lost.
    if (g_module.script.in->pop(&item, 1, 0) == 1) keep(context, item);
  }
  // main_state is copied from the worker's status only on the first transition out of
  // initializing.
  if (context.ack_returned && g_module.main_state == WORKER_INITIALIZING)
    g_module.main_state = g_module.worker.status;
  return context.ack_returned;
}

uint32_t take_results(napi_env env, request_record** out, uint32_t max) {
  if (!owns_worker(env) || !g_module.script.in) return 0;
  worker_context& context = *g_module.context;
  uint32_t n = 0;
  for (request_record* held : g_held) {
    if (n == max) break;
    out[n++] = held;
  }
  g_held.erase(g_held.begin(), g_held.begin() + n);
  void* items[63];
  // The local buffer limits one call to 63 new items; for example max 100 with 10 held leaves room
  // for 63.
  const uint32_t room = max - n < 63 ? max - n : 63;
  const uint32_t taken = room ? g_module.script.in->pop(items, room, 0) : 0;
  // The acknowledgement and the shutdown marker take no output slot, so n may grow by less than
  // taken.
  for (uint32_t i = 0; i < taken; ++i)
    if (note_response(context, items[i]) == response_kind::request)
      out[n++] = static_cast<request_record*>(items[i]);
  return n;
}

void release_held_results() {
  for (request_record* r : g_held) free_request(r);
  g_held.clear();
}
