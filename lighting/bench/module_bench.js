// ziz_ori under load, beside an empty native call in the same process and run:
// sustained requests through the module (post, worker, device, result) and the latency
// from SetEffect to its result in CheckStatus. Not a test: it prints BENCH lines (see
// scripts/bench), best and median of five runs each.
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

const runs = (f) => Array.from({ length: 5 }, f).sort((a, b) => a - b);
const stats = (v) => [v[0], v[v.length >> 1]];
emptyCallUs(1e5);  // warm-up
const empty = stats(runs(() => emptyCallUs(1e6)));
const perRequest = stats(runs(() => sustainedUs(1e6)));
const lat = Array.from({ length: 5 }, () => latenciesUs(1000));
const median = stats(lat.map((l) => l[l.length >> 1]).sort((a, b) => a - b));
const p99 = stats(lat.map((l) => l[Math.floor(l.length * 0.99)]).sort((a, b) => a - b));
const line = (name, ours) =>
  console.log(['BENCH', 'ziz_ori module', name, 'us', ours[0].toFixed(3), ours[1].toFixed(3),
               'an empty Node-API call', empty[0].toFixed(4), empty[1].toFixed(4), 'lower', '-'].join('\t'));
line('sustained SetEffect and CheckStatus, per request', perRequest);
line('SetEffect to its result in CheckStatus, median', median);
line('SetEffect to its result in CheckStatus, 99th percentile', p99);
m.TriggerShutdown();
