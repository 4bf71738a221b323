// Effect requests through the module to the stand-in service and their results.
const { test } = require('node:test');
const assert = require('node:assert');
const { runScenario, device, capabilityXml, callsOf } = require('./ziz_child');

const twoDevices = [device(capabilityXml({ name: 'a' }), 'result set_effect 0 1 2 0x80070057 4'),
  device(capabilityXml({ name: 'b' }))].join('\n');

test('the debug device answers with the command and calls nothing', () => {
  const r = runScenario({ scenario: twoDevices, script: `
waitAck();
const colors = new Uint32Array([1]);
const posted = [
  m.SetEffect(2, { effectId: 5, colors }),
  m.Synchronize(2, { effectId: 5, speed: 1 }),
  m.SetEffectOptSpeed(2, { effectId: 5, colors, speed: 1, direction: 1 }),
  m.SetEffectOptDiscrete(2, { effectId: 5, colors, speed: 1, direction: 1, specify_led: 3 }),
];
report({ posted, results: waitResults(4) });
` });
  assert.strictEqual(r.status, 0, r.stderr);
  assert.deepStrictEqual(r.value, { posted: [true, true, true, true], results: [1, 2, 3, 4] });
  assert.deepStrictEqual(r.calls.filter((l) => / device\d /.test(l) && !/capability_xml/.test(l)), []);
});

test('requests reach the device with their values and come back in posting order', () => {
  const r = runScenario({ scenario: twoDevices, script: `
waitAck();
const colors = new Uint32Array([0x112233, 0x445566]);
for (let i = 0; i < 5; i++) m.SetEffect(0, { effectId: 1, colors });
m.SetEffectOptSpeed(1, { effectId: 3, colors, speed: -2, direction: 4294967295 });
m.SetEffectOptDiscrete(1, { effectId: 4, colors, speed: 2, direction: 1, specify_led: 7 });
m.SetEffect(2, { effectId: 1, colors });
report(waitResults(8));
` });
  assert.strictEqual(r.status, 0, r.stderr);
  assert.deepStrictEqual(r.value, [0, 1, 2, 0x80070057 | 0, 4, 0, 0, 1]);
  assert.deepStrictEqual(callsOf(r, 'device1', 'set_effect_opt_speed'),
    ['effect=3 speed=-2 direction=4294967295 colors=[112233,445566] -> 0x00000000']);
  assert.deepStrictEqual(callsOf(r, 'device1', 'set_effect_opt_discrete'),
    ['effect=4 speed=2 direction=1 led=7 colors=[112233,445566] -> 0x00000000']);
});

test('the colours are copied when the request is posted', () => {
  const r = runScenario({ scenario: twoDevices, script: `
waitAck();
const colors = new Uint32Array([1, 2, 3]);
m.SetEffect(0, { effectId: 1, colors });
colors.fill(0xAAAAAA);
const buffer = new Uint32Array([4, 5]);
// A getter read after "colors" takes the buffer away before the request is posted.
m.SetEffect(0, { effectId: 1, colors: buffer,
                 get shift() { structuredClone(buffer.buffer, { transfer: [buffer.buffer] }); return 0; } });
m.SetEffect(0, { effectId: 1, colors: new Uint32Array(new ArrayBuffer(16), 8, 1).fill(9) });
report(waitResults(3));
` });
  assert.strictEqual(r.status, 0, r.stderr);
  assert.deepStrictEqual(callsOf(r, 'device0', 'set_effect').map((l) => l.split(' ')[1]),
    ['colors=[000001,000002,000003]', 'colors=null', 'colors=[000009]']);
});

test('the 64th outstanding request is refused and nothing is lost', () => {
  const slow = device(capabilityXml(), 'delay set_effect 1500');
  const r = runScenario({ scenario: slow, script: `
waitAck();
const colors = new Uint32Array([1]);
m.SetEffect(0, { effectId: 1, colors });
sleep(500);  // the worker is inside the slow call; the queue is empty
const posted = [];
for (let i = 0; i < 64; i++) posted.push(m.SetEffect(1, { effectId: 1, colors }));
report({ accepted: posted.filter(Boolean).length, last: posted[63], results: waitResults(64) });
` });
  assert.strictEqual(r.status, 0, r.stderr);
  assert.strictEqual(r.value.accepted, 63);
  assert.strictEqual(r.value.last, false);
  assert.deepStrictEqual(r.value.results, [0, ...Array(63).fill(1)]);
});

test('CheckStatus takes at most 63 results; a worker waiting on a full queue goes on', () => {
  const r = runScenario({ scenario: twoDevices, script: `
waitAck();
const colors = new Uint32Array([1]);
for (let i = 0; i < 63; i++) m.SetEffect(2, { effectId: 1, colors });
sleep(1000);  // all 63 answered: the response queue is full
for (let i = 0; i < 10; i++) m.SetEffect(2, { effectId: 2, colors });
sleep(500);
const first = m.CheckStatus();
report({ first: first.length, rest: waitResults(10) });
` });
  assert.strictEqual(r.status, 0, r.stderr);
  assert.deepStrictEqual(r.value, { first: 63, rest: Array(10).fill(1) });
});

test('ResetSync restarts the synchronisation of the ids it was given', () => {
  // Effect 2 at speed 0 is at 188 x 30 x 12 = 67680 plus the milliseconds since the start.
  const r = runScenario({ scenario: [twoDevices, device(capabilityXml({ name: 'c' }))].join('\n'),
    script: `
waitAck();
sleep(1500);
const partial = caught(() => m.ResetSync([0, 99, 1, 'x']));  // stamps 0 and 1, then throws
for (const id of [0, 1, 2]) m.Synchronize(id, { effectId: 2, speed: 0 });
report({ partial: partial.error.message, results: waitResults(3) });
` });
  assert.strictEqual(r.status, 0, r.stderr);
  assert.strictEqual(r.value.partial, "ResetSync: 'deviceIds' needs type of '3' property to be 'Number'");
  assert.deepStrictEqual(r.value.results, [0, 0, 0]);
  const since = (name) => Number(/position=(\d+)/.exec(callsOf(r, name, 'synchronize')[0])[1]) - 67680;
  assert.ok(since('device0') < 1000, `device0 ${since('device0')}`);
  assert.ok(since('device1') < 1000, `device1 ${since('device1')}`);
  assert.ok(since('device2') >= 1500, `device2 ${since('device2')}`);
});

test('a whole session gives the service nothing to refuse', () => {
  const r = runScenario({ scenario: twoDevices, script: `
const o = waitAck();
const colors = new Uint32Array([1, 2]);
m.ResetSync([0, 1]);
m.SetEffect(0, { effectId: 2, colors });
m.Synchronize(1, { effectId: 2, speed: 1, shift: 5 });
m.SetEffectOptSpeed(1, { effectId: 3, colors, speed: -1, direction: 2 });
m.SetEffectOptDiscrete(0, { effectId: 4, colors, speed: 0, direction: 1, specify_led: 2 });
m.SetEffect(2, { effectId: 1, colors });
const results = waitResults(5);
m.Check_Init_Ack(o);
m.TriggerShutdown();
report({ devices: o.Devices.length, results: results.length });
` });
  assert.strictEqual(r.status, 0, r.stderr);
  assert.deepStrictEqual(r.value, { devices: 2, results: 5 });
  assert.deepStrictEqual(r.calls.filter((l) => l.includes('error=')), []);
  assert.deepStrictEqual(callsOf(r, 'factory', 'text_watch'), ['on']);
  // Every call on the service and its devices comes from the thread that created it, and
  // the service is released once.
  const creator = r.calls.find((l) => l.includes('factory CreateInstance')).split(' ')[0];
  const objectCalls = r.calls.filter((l) => / (service|device\d+) /.test(l));
  assert.ok(objectCalls.length > 10);
  assert.deepStrictEqual(objectCalls.filter((l) => l.split(' ')[0] !== creator), []);
  assert.deepStrictEqual(objectCalls.filter((l) => / Release /.test(l)), [`${creator} service Release -> 0`]);
});

test('a refused synchronisation reaches script as -1610608033', () => {
  // Effect 6 at speed 0 on 4 LEDs: a 5640 ms cycle with a 71 ms guard at its edge. A shift
  // of -70 puts the first 140 ms after ResetSync inside the guard; a shift of 2800 puts
  // them mid-cycle. A busy machine may take longer than 140 ms: up to five tries.
  const r = runScenario({ scenario: twoDevices, script: `
waitAck();
const tries = [];
for (let i = 0; i < 5 && !tries.includes(-1610608033); i++) {
  m.ResetSync([0]);
  m.Synchronize(0, { effectId: 6, speed: 0, shift: -70 });
  tries.push(...waitResults(1));
}
m.ResetSync([0]);
m.Synchronize(0, { effectId: 6, speed: 0, shift: 2800 });
report({ tries, middle: waitResults(1) });
` });
  assert.strictEqual(r.status, 0, r.stderr);
  assert.ok(r.value.tries.includes(-1610608033), JSON.stringify(r.value.tries));
  assert.deepStrictEqual(r.value.middle, [0]);
  // A refused position never reaches the device.
  const accepted = r.value.tries.filter((v) => v === 0).length + 1;
  assert.strictEqual(callsOf(r, 'device0', 'synchronize').length, accepted);
});

test('a position below zero reaches the device as its 64-bit wrap', () => {
  // Effect 2 at speed 0 is at 67680 plus the milliseconds since ResetSync; a shift of
  // -2147483647 takes it below zero, which wraps modulo 2^64.
  const r = runScenario({ scenario: twoDevices, script: `
waitAck();
m.ResetSync([0]);
m.Synchronize(0, { effectId: 2, speed: 0, shift: -2147483647 });
report(waitResults(1));
` });
  assert.strictEqual(r.status, 0, r.stderr);
  assert.deepStrictEqual(r.value, [0]);
  const position = BigInt(/position=(\d+)/.exec(callsOf(r, 'device0', 'synchronize')[0])[1]);
  const below = 2n ** 64n - position;  // how far below zero
  assert.ok(below <= 2147483647n - 67680n && below > 2147483647n - 67680n - 10000n, `${position}`);
});
