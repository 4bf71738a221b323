// The worker thread that owns the connection to the lighting service, and the script
// side's means to start it, post requests to it, read its answers and stop it.
#pragma once
#include "worker_platform.h"
#include "worker_records.h"

// Starts the worker (queues, context, thread) unless one runs. 0 when the worker runs,
// WORKER_NO_THREAD when it could not start (main_state says the same).
int worker_start(module_state& module, worker_platform& platform);

// Body of the worker thread.
void worker_main(queue_pair pair, worker_state* state, worker_platform& platform);

// Queues a copy of the request and of its colours without waiting; false when there is
// no worker, no memory, a full queue, or shutdown was asked for.
bool post_request(module_state& module, const request_record& request);

// Posts the shutdown marker without waiting, when there is a worker. From the first call
// on no request is accepted. false when the request queue was full and the marker could
// not be posted (a later call, or worker_stop, posts it).
bool trigger_shutdown(module_state& module);

// Stops the worker and frees the queues and the context; does nothing without a worker.
// Drains answers while it waits, so it never waits on a full queue for good.
void worker_stop(module_state* module);

enum class response_kind { ack, sentinel, request };

// Tells what an item taken from the response queue is, noting the acknowledgement and
// the shutdown marker in the context. Every item the script side takes off the response
// queue goes through here, so that worker_stop knows whether the marker already came
// back. Only requests are freed (free_request); the two static records never are.
response_kind note_response(worker_context& context, void* item);

// Frees a request taken from the response queue: its colours, then the record.
void free_request(request_record* request);
