// Run by sysinfo_bench in Node 10: the cost of GetDeviceInfo() and the waits of script
// calls for 2 s without refreshes (baseline: the host's own pauses) and for 2 s while the
// poll thread refreshes back to back. Prints one JSON line.
const m = require(process.env.OSTRAFEN);

function ms(start) {
  const d = process.hrtime(start);
  return d[0] * 1e3 + d[1] / 1e6;
}

// Calls GetCPUTemperatures() for 2 s: the longest call and the 99.9th percentile.
function waits() {
  const slow = [];  // calls over 20 µs; the rest are far below any percentile of interest
  let calls = 0;
  const end = Date.now() + 2000;
  while (Date.now() < end) {
    const start = process.hrtime();
    m.GetCPUTemperatures();
    const took = ms(start);
    if (took > 0.02) slow.push(took);
    calls++;
  }
  slow.sort((a, b) => b - a);
  const rank = Math.floor(calls / 1000);
  return { longest: slow[0] || 0, p999: rank < slow.length ? slow[rank] : 0.02, calls };
}

const code = m.Initialization();
m.ChangeTntervalTime(4294967295);
m.GetCPUTemperatures();  // after the poll thread's first refresh, no further one runs

const costs = [];
for (let i = 0; i < 200; i++) {
  const start = process.hrtime();
  m.GetDeviceInfo();
  costs.push(ms(start));
}
costs.sort((a, b) => a - b);

const idle = waits();
m.ChangeTntervalTime(0);
const polling = waits();
console.log(JSON.stringify({ code, getDeviceInfoMs: costs[costs.length >> 1], idle, polling }));
