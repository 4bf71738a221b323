/*
 * Defines the acknowledgement record, the shutdown marker and the module state.
 */
#include "worker_records.h"

const request_record init_ack_record = {};
request_record shutdown_sentinel = {};
module_state g_module = {};
