// The worker's connection to the lighting service: COM, the memory modules, the device
// list with its retries and every device's capabilities.
#pragma once
#include "worker_platform.h"
#include "worker_records.h"

// Fills state and returns its status (WORKER_DEVICE_FOUND, WORKER_NO_COM, WORKER_NO_ENE,
// WORKER_NO_DEVICE). Between device-list attempts it waits on the worker's request
// queue; an item that arrives there ends the search and is handed back in *interrupt
// (null otherwise) for the worker to serve after its acknowledgement.
int32_t ene_session_open(queue_pair pair, worker_state* state, worker_platform& platform,
                         void** interrupt);

// Releases everything the open acquired; harmless on a closed or null state.
void ene_session_close(worker_state* state, worker_platform& platform);
