// Every way a session can end: each child must exit on its own within seconds.
const { test } = require('node:test');
const assert = require('node:assert');
const { runScenario, device, capabilityXml, callsOf } = require('./ziz_child');

const quickExitMs = 15000;  // generous; a hung shutdown runs into the 90 s child limit

function assertCleanExit(r, what) {
  assert.strictEqual(r.signal, null, `${what}: killed after ${r.elapsedMs} ms`);
  assert.strictEqual(r.status, 0, `${what}: ${r.stderr}`);
  assert.ok(r.elapsedMs < quickExitMs, `${what}: took ${r.elapsedMs} ms`);
  assert.deepStrictEqual(r.calls.filter((l) => l.includes('error=')), [], what);
}

// The service is released once, on the worker thread that created it.
function assertReleasedOnWorker(r, what) {
  const created = r.calls.find((l) => l.includes('factory CreateInstance'));
  const released = r.calls.filter((l) => / service Release -> 0$/.test(l));
  assert.strictEqual(released.length, 1, what);
  assert.strictEqual(released[0].split(' ')[0], created.split(' ')[0], what);
}

const slowDevice = device(capabilityXml(), 'delay set_effect 200');

test('sessions end cleanly in every order', () => {
  const cases = [
    ['normal exit', 'waitAck();'],
    ['exit with requests in flight', `
waitAck();
for (let i = 0; i < 20; i++) m.SetEffect(0, { effectId: 1, colors: new Uint32Array(1) });`],
    ['TriggerShutdown, then exit', `
waitAck();
m.SetEffect(0, { effectId: 1, colors: new Uint32Array(1) });
report([m.TriggerShutdown(), m.SetEffect(0, { effectId: 1, colors: new Uint32Array(1) }),
        m.TriggerShutdown()]);`],
    ['both queues full, then exit', `
waitAck();
for (let i = 0; i < 63; i++) m.SetEffect(1, { effectId: 1, colors: new Uint32Array(1) });
sleep(500);  // answered: the response queue is full and the worker waits on it
for (let i = 0; i < 63; i++) m.SetEffect(1, { effectId: 1, colors: new Uint32Array(1) });`],
    ['process.exit() while working', `
waitAck();
for (let i = 0; i < 30; i++) m.SetEffect(0, { effectId: 1, colors: new Uint32Array(1) });
sleep(300);
process.exit(0);`],
  ];
  for (const [what, script] of cases) {
    const r = runScenario({ scenario: slowDevice, script });
    assertCleanExit(r, what);
    if (what !== 'process.exit() while working') assertReleasedOnWorker(r, what);
    if (what === 'TriggerShutdown, then exit') assert.deepStrictEqual(r.value, [null, false, null]);
  }
});

test('after TriggerShutdown nothing is posted and the tables are gone', () => {
  const r = runScenario({ scenario: device(capabilityXml()), script: `
waitAck();
m.TriggerShutdown();
const o = {};
const filled = m.Check_Init_Ack(o);
sleep(500);
report({ filled, inflight: o.max_inflight_count, devices: o.Devices.length,
         debug: o.can_use_debug_device, code: o.ENE_error_code,
         posted: m.SetEffect(0, { effectId: 1, colors: new Uint32Array(1) }),
         outOfRange: caught(() => m.SetEffect(1, { effectId: 1 })).error.message,
         reset: m.ResetSync([0]) === undefined, status: m.CheckStatus() });
` });
  assertCleanExit(r, 'after shutdown');
  assert.deepStrictEqual(r.value, { filled: true, inflight: 0, devices: 0, debug: false,
    code: 'WORKER_DEVICE_FOUND', posted: false, outOfRange: 'SetEffect: deviceId is out of range',
    reset: true, status: [] });
});

test('a shutdown that finds the request queue full says so and is posted later', () => {
  const r = runScenario({ scenario: device(capabilityXml(), 'delay set_effect 1000'), script: `
waitAck();
const colors = new Uint32Array(1);
m.SetEffect(0, { effectId: 1, colors });
sleep(300);
for (let i = 0; i < 63; i++) m.SetEffect(1, { effectId: 1, colors });
const full = m.TriggerShutdown();
const refused = m.SetEffect(0, { effectId: 1, colors });  // no devices after shutdown
const results = waitResults(64);
report({ full, refused, later: m.TriggerShutdown(), results: results.length });
` });
  assertCleanExit(r, 'full request queue');
  assert.deepStrictEqual(r.value, { full: false, refused: false, later: null, results: 64 });
  assertReleasedOnWorker(r, 'full request queue');
});

test('shutdown during the device search ends it at once', () => {
  // The service never has a device: the worker waits 4.7 s between its ten attempts.
  const cases = [
    ['exit during the search', 'sleep(500);', null],
    ['TriggerShutdown during the search', 'sleep(500); m.TriggerShutdown(); sleep(500); report(m.CheckStatus());', []],
    ['a request during the search', `
sleep(500);
m.SetEffect(0, { effectId: 1, colors: new Uint32Array(1) });
const o = waitAck();
report([o.ENE_error_code, waitResults(1)]);`, ['WORKER_NO_DEVICE', [1]]],
  ];
  for (const [what, script, value] of cases) {
    const r = runScenario({ scenario: 'list 0:0', script });
    assertCleanExit(r, what);
    assert.ok(callsOf(r, 'service', 'get_devices').length <= 2, what);
    if (value !== null) assert.deepStrictEqual(r.value, value, what);
  }
});

test('process.exit() and an uncaught exception end the process without the clean-up', () => {
  // Neither path runs the host's environment clean-up hooks: the process ends with the
  // worker still running, so the service is never released (see the README).
  const cases = [
    ['process.exit(3)', 'waitAck(); m.SetEffect(0, { effectId: 1, colors: new Uint32Array(1) }); process.exit(3);', 3],
    ['uncaught exception', 'waitAck(); throw new Error("left uncaught");', 1],
  ];
  for (const [what, script, status] of cases) {
    const r = runScenario({ scenario: device(capabilityXml()), script });
    assert.strictEqual(r.signal, null, `${what}: killed after ${r.elapsedMs} ms`);
    assert.strictEqual(r.status, status, `${what}: ${r.stderr}`);
    assert.ok(r.elapsedMs < quickExitMs, `${what}: took ${r.elapsedMs} ms`);
    assert.strictEqual(r.calls.filter((l) => l.includes('factory CreateInstance')).length, 1, what);
    assert.deepStrictEqual(r.calls.filter((l) => / service Release /.test(l)), [], what);
    assert.deepStrictEqual(r.calls.filter((l) => l.includes('error=')), [], what);
  }
});
