/*
 * Runs the lighting worker on its own thread and gives the script side the calls that drive it.
 * Two queues link the two sides: script.out, which the worker reads as worker.in, carries copied
 * request_records and the shutdown marker, and worker.out, which the script reads as script.in,
 * carries served requests plus the static acknowledgement and marker. worker_main opens the
 * session, acknowledges, then serves batches until the marker, after which stop_worker closes the
 * session, frees what is left and sends the marker back. On the script side, every response taken
 * goes through note_response, so worker_stop knows when the marker has returned before it joins
 * the thread and destroys both queues.
 */
#include "worker.h"

#include <cstring>
#include <new>

#include "ene_session.h"
#include "sync_timing.h"

namespace {
// The most items popped at once; it sizes every local batch array.
constexpr uint32_t kBatch = 63;

// The queue carries void*, so the static acknowledgement loses its const here; note_response keeps
// it from ever being freed.
void* as_item(const request_record* r) { return const_cast<request_record*>(r); }

// The effect call's timing parameters are passed to sync_device. Its result is discarded, so the
// request keeps the effect call's result.
void resync(const request_record& r) {
  sync_device(r.device, r.caps, r.effect_id, r.speed, r.direction, r.sync_start, r.shift);
}

// A null device is the debug device. Synchronize and unknown commands return before the
// resynchronisation; the three effect commands resynchronise only on a non-negative result, so a
// discrete call answering 1 is followed by a sync while a negative HRESULT is not.
void carry_out(request_record& r) {
  if (!r.device) {  // the debug device answers with the command
    r.result = int32_t(r.command);
    return;
  }
  switch (r.command) {
    case CMD_SET_EFFECT:
      r.result = r.device->dev_set_effect(r.effect_id, r.colors, r.color_count);
      break;
    case CMD_SYNCHRONIZE:
      r.result = sync_device(r.device, r.caps, r.effect_id, r.speed, r.direction, r.sync_start,
                             r.shift);
      return;
    case CMD_SET_EFFECT_OPT_SPEED:
      r.result = r.device->dev_set_effect_opt_speed(r.effect_id, r.colors, r.color_count, r.speed,
                                                    r.direction);
      break;
    case CMD_SET_EFFECT_OPT_DISCRETE:
      r.result = r.device->dev_set_effect_opt_discrete(r.effect_id, r.colors, r.color_count,
                                                       r.speed, r.direction, r.specify_led);
      break;
    default:
      r.result = -1;
      return;
  }
  if (r.result >= 0) resync(r);
}

// Requests that can no longer be carried out once the worker stops.
void free_unserved(void** items, uint32_t count) {
  // The marker is static, so it is skipped; every other item is a heap copy made by post_request.
  for (uint32_t i = 0; i < count; ++i)
    if (items[i] != &shutdown_sentinel) free_request(static_cast<request_record*>(items[i]));
}

// The session is closed first. Then the items after the marker in the current batch are freed, and
// the request queue is emptied without waiting. The marker goes back last with an unbounded wait,
// since worker_stop takes answers off the response queue until it sees it.
void stop_worker(queue_pair pair, worker_state* state, worker_platform& platform, void** rest,
                 uint32_t rest_count) {
  ene_session_close(state, platform);
  free_unserved(rest, rest_count);
  void* left[kBatch];
  while (uint32_t n = pair.in->pop(left, kBatch, 0)) free_unserved(left, n);
  pair.out->push(&shutdown_sentinel, -1);
}

// Adapts the thread entry signature. The context stays alive until worker_stop has joined this
// thread.
void worker_entry(void* arg) {
  auto* context = static_cast<worker_context*>(arg);
  worker_main(context->worker, context->state, *context->platform);
}

// Also called by worker_start when an allocation or the thread start failed, with whatever had
// been created.
void destroy_context(worker_context* context, spsc_queue* responses, spsc_queue* requests) {
  spsc_queue_destroy(requests);
  spsc_queue_destroy(responses);
  delete context;
}

// Posts the marker; while the request queue is full it takes answers off the response
// queue, so that a worker blocked on a full response queue can go on.
void post_sentinel_draining(worker_context& context) {
  // Each push waits 10 ms. While it fails, answers are taken off without waiting, so a worker
  // blocked on the full response queue can push, take more requests and free a slot; an
  // acknowledgement taken here is recorded too.
  while (!context.script.out->push(&shutdown_sentinel, 10)) {
    void* items[kBatch];
    const uint32_t n = context.script.in->pop(items, kBatch, 0);
    for (uint32_t i = 0; i < n; ++i)
      if (note_response(context, items[i]) == response_kind::request)
        free_request(static_cast<request_record*>(items[i]));
  }
  context.sentinel_posted = true;
}
}  // namespace

// ene_session_open puts into batch[0] an item taken during the device search, or null. If that
// item is the marker, the first pass of the loop stops the worker right after the acknowledgement.
void worker_main(queue_pair pair, worker_state* state, worker_platform& platform) {
  void* batch[kBatch];
  uint32_t count = 0;
  state->status = ene_session_open(pair, state, platform, &batch[0]);
  if (batch[0]) count = 1;  // taken during the device search: served after the acknowledgement
  // The acknowledgement is the first push to the response queue, which is still empty, so pushing
  // it without waiting cannot fail.
  pair.out->push(as_item(&init_ack_record), 0);
  set_thread_name("Orvel - ZIZ-ORI");
  for (;;) {
    // A count left over from the search is served first; otherwise the worker waits without limit
    // for the next batch.
    if (count == 0) count = pair.in->pop(batch, kBatch, -1);
    for (uint32_t i = 0; i < count; ++i) {
      if (batch[i] == &shutdown_sentinel) {
        stop_worker(pair, state, platform, batch + i + 1, count - i - 1);
        return;
      }
      auto* request = static_cast<request_record*>(batch[i]);
      carry_out(*request);
      pair.out->push(request, -1);
    }
    count = 0;
  }
}

// Returns 0 at once when a worker already runs. Otherwise both queues and the context are
// allocated; on any failure, including a thread that cannot start, whatever was created is
// destroyed and the module is marked WORKER_NO_THREAD with null queues.
int worker_start(module_state& module, worker_platform& platform) {
  if (module.context) return 0;
  spsc_queue* responses = spsc_queue_create();
  spsc_queue* requests = spsc_queue_create();
  auto* context = new (std::nothrow) worker_context{};
  if (responses && requests && context) {
    // script and worker hold the same two queues in crossed roles: requests flow from script.out
    // to worker.in, and responses from worker.out to script.in.
    context->script = {responses, requests};
    context->worker = {requests, responses};
    context->state = &module.worker;
    context->platform = &platform;
    if (platform.start_thread(context->thread, worker_entry, context)) {
      module.context = context;
      module.script = context->script;
      module.main_state = 0;
      return 0;
    }
  }
  destroy_context(context, responses, requests);
  module.context = nullptr;
  module.script = {nullptr, nullptr};
  module.main_state = WORKER_NO_THREAD;
  return WORKER_NO_THREAD;
}

bool post_request(module_state& module, const request_record& request) {
  worker_context* context = module.context;
  if (!context || context->shutdown_requested || !context->script.out) return false;
  // The queued copy is owned by the queue until free_request runs on the response side.
  auto* copy = new (std::nothrow) request_record(request);
  if (!copy) return false;
  if (request.colors) {
    // A zero count with non-null colours still gets a one-element array, so the copy's colours
    // stay non-null and nothing is copied into it.
    copy->colors = new (std::nothrow) uint32_t[request.color_count ? request.color_count : 1];
    if (!copy->colors) {
      delete copy;
      return false;
    }
    if (request.color_count)
      std::memcpy(copy->colors, request.colors, sizeof(uint32_t) * request.color_count);
  }
  // The push does not wait; on a full queue the copy and its colours are freed and false is
  // returned.
  if (context->script.out->push(copy, 0)) return true;
  free_request(copy);
  return false;
}

bool trigger_shutdown(module_state& module) {
  worker_context* context = module.context;
  // With no worker there is nothing to stop, which counts as success.
  if (!context) return true;
  // Set before the push, so post_request refuses from now on even when the marker could not be
  // posted.
  context->shutdown_requested = true;
  if (!context->sentinel_posted && context->script.out->push(&shutdown_sentinel, 0))
    context->sentinel_posted = true;
  return context->sentinel_posted;
}

void worker_stop(module_state* module) {
  if (!module || !module->context) return;
  worker_context& context = *module->context;
  // When trigger_shutdown could not post the marker, it is posted here while answers are drained.
  if (!context.sentinel_posted) post_sentinel_draining(context);
  // The loop waits without limit until the marker comes back; it frees every answered request and
  // records an acknowledgement that comes in now.
  while (!context.sentinel_returned) {
    void* items[kBatch];
    const uint32_t n = context.script.in->pop(items, kBatch, -1);
    for (uint32_t i = 0; i < n; ++i)
      if (note_response(context, items[i]) == response_kind::request)
        free_request(static_cast<request_record*>(items[i]));
  }
  os_thread_join(context.thread);
  // script.in is the response queue and script.out the request queue, which matches
  // destroy_context's parameter order.
  destroy_context(&context, context.script.in, context.script.out);
  module->context = nullptr;
  module->script = {nullptr, nullptr};
}

// Items are told apart by address only: the two static records, or else a request.
response_kind note_response(worker_context& context, void* item) {
  if (item == &init_ack_record) {
    context.ack_returned = true;
    return response_kind::ack;
  }
  if (item == &shutdown_sentinel) {
    context.sentinel_returned = true;
    return response_kind::sentinel;
  }
  return response_kind::request;
}

void free_request(request_record* request) {
  if (!request) return;
  // colors is either null or an array made by post_request's new[].
  delete[] request->colors;
  delete request;
}
