// ziz_ori under load, beside an empty native call in the same process and run:
// sustained requests per second through the module (post, worker, device, result) and
// the latency from SetEffect to its result in CheckStatus. Not a test: it prints figures.
// Environment: ZIZ_ORI and BENCH_EMPTY (module paths); the stand-in service with one
// device that answers at once.
const m = require(process.env.ZIZ_ORI);
const { Empty } = require(process.env.BENCH_EMPTY);

const now = () => Number(process.hrtime.bigint()) / 1e3;  // microseconds
const colors = new Uint32Array([0xff0000, 0x00ff00, 0x0000ff, 0xffffff]);
const param = { effectId: 1, colors };

const o = {};
while (!m.Check_Init_Ack(o));
if (o.Devices.length !== 1) throw new Error(`expected one device, got ${o.ENE_error_code}`);

function emptyCallUs(calls) {
  const start = now();
  for (let i = 0; i < calls; i++) Empty();
  return (now() - start) / calls;
}

// Keeps the queue busy for a while; returns microseconds per finished request.
function sustainedUs(durationUs) {
  let inflight = 0, done = 0;
  const start = now();
  while (now() - start < durationUs) {
    while (inflight < o.max_inflight_count && m.SetEffect(0, param)) inflight++;
    const n = m.CheckStatus().length;
    inflight -= n;
    done += n;
  }
  while (inflight > 0) inflight -= m.CheckStatus().length;
  return (now() - start) / done;
}

function latenciesUs(samples) {
  const out = [];
  for (let i = 0; i < samples; i++) {
    const start = now();
    m.SetEffect(0, param);
    while (m.CheckStatus().length === 0);
    out.push(now() - start);
  }
  return out.sort((a, b) => a - b);
}

const best = (f, runs) => Math.min(...Array.from({ length: runs }, f));
emptyCallUs(1e5);  // warm-up
const empty = best(() => emptyCallUs(1e6), 5);
const perRequest = best(() => sustainedUs(1e6), 5);
const lat = latenciesUs(5000);
const median = lat[lat.length >> 1], p99 = lat[Math.floor(lat.length * 0.99)];
const f = (x) => x.toFixed(3);
console.log(`empty native call:        ${f(empty)} us  (${Math.round(1e6 / empty)} calls/s)`);
console.log(`sustained requests:       ${f(perRequest)} us each (${Math.round(1e6 / perRequest)} requests/s)` +
            `  = ${Math.round(perRequest / empty)} x an empty call`);
console.log(`SetEffect to CheckStatus: median ${f(median)} us, 99th percentile ${f(p99)} us` +
            `  = ${Math.round(median / empty)} x / ${Math.round(p99 / empty)} x an empty call`);
m.TriggerShutdown();
