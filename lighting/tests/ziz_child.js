// Runs one scenario: a fresh Windows node.exe child that loads ziz_ori against the
// stand-in lighting service, with a time limit. The child's output goes to files, not
// pipes: Wine services started on the child's behalf may keep inherited pipes open.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const modulePath = process.env.ZIZ_ORI;

// Helpers every child script can use: m (the module), sleep, waitAck, report.
const prelude = `
const m = require(${JSON.stringify(modulePath)});
function sleep(ms) { Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms); }
function waitAck(obj = {}, limitMs = 30000) {
  const end = Date.now() + limitMs;
  while (!m.Check_Init_Ack(obj)) {
    if (Date.now() > end) throw new Error('no acknowledgement');
    sleep(5);
  }
  return obj;
}
function waitResults(count, limitMs = 30000) {
  const out = [];
  const end = Date.now() + limitMs;
  while (out.length < count && Date.now() < end) { out.push(...m.CheckStatus()); sleep(2); }
  return out;
}
function caught(fn) {
  try { return { value: fn() }; } catch (e) { return { error: e }; }
}
function report(value) { console.log('RESULT ' + JSON.stringify(value)); }
`;

// A device of the scenario with its capability XML and further lines.
function device(xml, ...lines) {
  return ['device', `xml ${xml}`, ...lines].join('\n');
}

function capabilityXml({ type = 65536, name = 'dev', leds = 4, extra = '' } = {}) {
  return `<ene><version>1</version><type>${type}</type><device><name>${name}</name>` +
    `<layout><led_count>${leds}</led_count></layout>${extra}</device></ene>`;
}

// Runs the script in a child; returns its exit status, the RESULT value, its output,
// the stand-in's call log and how long it ran.
// wmi: the stand-in WMI locator's scenario, where that locator is registered.
function runScenario({ scenario = '', wmi, script, timeoutMs = 90000, host = process.execPath }) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ziz-'));
  const file = (name) => path.join(dir, name);
  fs.writeFileSync(file('scenario.txt'), scenario);
  if (wmi !== undefined) fs.writeFileSync(file('wmi.txt'), wmi);
  fs.writeFileSync(file('child.js'), prelude + script);
  const out = fs.openSync(file('out.txt'), 'w');
  const err = fs.openSync(file('err.txt'), 'w');
  // OANOCACHE lets the stand-in see every capability text being freed.
  const env = { ...process.env, ORVEL_LIGHTING_SCENARIO: file('scenario.txt'),
                ORVEL_LIGHTING_LOG: file('calls.log'), OANOCACHE: '1' };
  if (wmi !== undefined) env.ORVEL_WMI_SCENARIO = file('wmi.txt');
  const start = Date.now();
  const r = spawnSync(host, [file('child.js')], { stdio: ['ignore', out, err], env,
                                                   timeout: timeoutMs });
  const elapsedMs = Date.now() - start;
  fs.closeSync(out);
  fs.closeSync(err);
  const read = (name) => (fs.existsSync(file(name)) ? fs.readFileSync(file(name), 'utf8') : '');
  const stdout = read('out.txt');
  const line = stdout.split(/\r?\n/).find((l) => l.startsWith('RESULT '));
  const result = {
    status: r.status, signal: r.signal, error: r.error, elapsedMs, stdout,
    stderr: read('err.txt'),
    calls: read('calls.log').split(/\r?\n/).filter(Boolean),
    value: line ? JSON.parse(line.slice(7)) : undefined,
  };
  try {
    fs.rmSync(dir, { recursive: true, force: true, maxRetries: 5 });
  } catch {
    // Wine may still hold a file of the finished child for a moment; the folder is temporary.
  }
  return result;
}

// The calls of one method on one object, e.g. calls(r, 'device0', 'set_effect').
function callsOf(r, object, method) {
  return r.calls.map((l) => l.split(' ')).filter((w) => w[1] === object && w[2] === method)
    .map((w) => w.slice(3).join(' '));
}

module.exports = { runScenario, device, capabilityXml, callsOf };
