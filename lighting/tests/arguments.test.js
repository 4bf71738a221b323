// Argument checking of the script functions: every message, in the order of the checks,
// against a module with two devices (so deviceId 2 is the debug device).
const { test } = require('node:test');
const assert = require('node:assert');
const { runScenario, device, capabilityXml, callsOf } = require('./ziz_child');

const twoDevices = [device(capabilityXml({ name: 'a' })), device(capabilityXml({ name: 'b' }))]
  .join('\n');

const big = (x) => BigInt(x).toString() + '.000000';
const U = '[0, 4294967295]';
const c = 'colors: new Uint32Array([1])';

// [expression in the child, expected: a TypeError message, or { value }]
const cases = [
  // argument count; extra arguments are ignored
  ['m.SetEffect()', "SetEffect: expecting at least '2' parameters"],
  ['m.Synchronize(0)', "Synchronize: expecting at least '2' parameters"],
  ['m.ResetSync()', "ResetSync: expecting at least '1' parameters"],
  ['m.Check_Init_Ack()', "Check_Init_Ack: expecting at least '1' parameters"],
  [`m.SetEffect(2, {effectId: 1, ${c}}, 'extra', 4)`, { value: true }],
  // parameter kinds: no conversion of strings or BigInts; null is no object
  ["m.SetEffect('0', {})", "SetEffect: type of 1st parameter 'deviceId' needs to be 'Number'"],
  ['m.SetEffect(0n, {})', "SetEffect: type of 1st parameter 'deviceId' needs to be 'Number'"],
  ['m.SetEffectOptSpeed(0, null)', "SetEffectOptSpeed: type of 2nd parameter 'param' needs to be 'Object'"],
  ["m.SetEffectOptDiscrete(0, 'x')", "SetEffectOptDiscrete: type of 2nd parameter 'param' needs to be 'Object'"],
  ['m.ResetSync({length: 1, 0: 0})', "ResetSync: type of 1st parameter 'deviceIds' needs to be 'Array'"],
  ['m.ResetSync(new Uint32Array(1))', "ResetSync: type of 1st parameter 'deviceIds' needs to be 'Array'"],
  ['m.Check_Init_Ack(5)', "Check_Init_Ack: type of 1st parameter 'exports' needs to be 'Object'"],
  ['m.Check_Init_Ack(null)', "Check_Init_Ack: type of 1st parameter 'exports' needs to be 'Object'"],
  // the integer check: 2^53 bound, NaN and infinities, integral, range
  ['m.SetEffect(NaN, {})', 'SetEffect: deviceId (nan) exceeds 2^53 limit in magnitude'],
  ['m.SetEffect(Infinity, {})', 'SetEffect: deviceId (inf) exceeds 2^53 limit in magnitude'],
  ['m.SetEffect(-Infinity, {})', 'SetEffect: deviceId (-inf) exceeds 2^53 limit in magnitude'],
  ['m.SetEffect(2 ** 53 + 2, {})', `SetEffect: deviceId (${big(2 ** 53 + 2)}) exceeds 2^53 limit in magnitude`],
  ['m.SetEffect(-(2 ** 53) - 2, {})', `SetEffect: deviceId (-${big(2 ** 53 + 2)}) exceeds 2^53 limit in magnitude`],
  ['m.SetEffect(2 ** 53, {})', `SetEffect: deviceId (${big(2 ** 53)}) is out its allowed range ${U}`],
  ['m.SetEffect(-(2 ** 53), {})', `SetEffect: deviceId (-${big(2 ** 53)}) is out its allowed range ${U}`],
  ['m.SetEffect(0.5, {})', 'SetEffect: deviceId (0) must be an integer'],
  ['m.SetEffect(4294967296, {})', `SetEffect: deviceId (4294967296.000000) is out its allowed range ${U}`],
  ['m.SetEffect(-1, {})', `SetEffect: deviceId (-1.000000) is out its allowed range ${U}`],
  [`m.SetEffect(-0, {effectId: -0, ${c}})`, { value: true }],
  ['m.SetEffect(1e300, {})', (`SetEffect: deviceId (${big(1e300)}) exceeds 2^53 limit in magnitude`).slice(0, 255)],
  // device range: the count itself is the debug device; above it is out of range
  ['m.SetEffect(3, {})', 'SetEffect: deviceId is out of range'],
  ['m.SetEffect(4294967295, {})', 'SetEffect: deviceId is out of range'],
  // required properties, in order, with messages 7 and 8
  ['m.SetEffect(0, {colors: 5})', "SetEffect: 'param' needs a 'Number' property named 'effectId'"],
  ["m.SetEffect(0, {effectId: '1'})", "SetEffect: 'param' needs type of 'effectId' property to be 'Number'"],
  ['m.SetEffect(0, {effectId: 1n})', "SetEffect: 'param' needs type of 'effectId' property to be 'Number'"],
  ['m.SetEffect(0, {effectId: 1.5})', 'SetEffect: effectId (1) must be an integer'],
  ['m.SetEffect(0, {effectId: 4294967297.5})', 'SetEffect: effectId (1) must be an integer'],
  ['m.SetEffect(0, {effectId: -2147483649.5})', 'SetEffect: effectId (2147483647) must be an integer'],
  ['m.SetEffect(0, {effectId: 4294967296})', `SetEffect: effectId (4294967296.000000) is out its allowed range ${U}`],
  [`m.SetEffect(0, {effectId: 4294967295, ${c}})`, { value: true }],
  ['m.SetEffect(0, [])', "SetEffect: 'param' needs a 'Number' property named 'effectId'"],
  // colours
  ['m.SetEffect(0, {effectId: 1})', "SetEffect: 'param' needs a 'TypedArray' property named 'colors'"],
  ['m.SetEffect(0, {effectId: 1, colors: [1, 2]})', "SetEffect: 'param' needs type of 'colors' property to be 'TypedArray'"],
  ['m.SetEffect(0, {effectId: 1, colors: new DataView(new ArrayBuffer(4))})', "SetEffect: 'param' needs type of 'colors' property to be 'TypedArray'"],
  ['m.SetEffect(0, {effectId: 1, colors: new Float64Array(1)})', "SetEffect: colors TypedArray element type (8) isn't the expected '6'"],
  ['m.SetEffect(0, {effectId: 1, colors: new Int32Array(1)})', "SetEffect: colors TypedArray element type (5) isn't the expected '6'"],
  ['m.SetEffect(0, {effectId: 1, colors: new Uint8Array(4)})', "SetEffect: colors TypedArray element type (1) isn't the expected '6'"],
  ['m.SetEffect(0, {effectId: 1, colors: new BigUint64Array(1)})', "SetEffect: colors TypedArray element type (10) isn't the expected '6'"],
  ['m.SetEffect(0, {effectId: 1, colors: new Uint32Array(0)})', { value: true }],
  // shift: optional, not converted, integer checked
  [`m.SetEffect(0, {effectId: 1, ${c}, shift: '5'})`, { value: true }],
  [`m.SetEffect(0, {effectId: 1, ${c}, shift: 1.5})`, 'SetEffect: shift (1) must be an integer'],
  [`m.SetEffect(0, {effectId: 1, ${c}, shift: -2147483648})`, 'SetEffect: shift (-2147483648.000000) is out its allowed range [-2147483647, 2147483647]'],
  [`m.SetEffect(0, {effectId: 1, ${c}, shift: -2147483647})`, { value: true }],
  // what each function reads, and what it ignores
  ["m.Synchronize(0, {effectId: 1, colors: 'x'})", "Synchronize: 'param' needs a 'Number' property named 'speed'"],
  ["m.Synchronize(0, {effectId: 1, speed: 0, colors: 'x'})", { value: true }],
  [`m.SetEffect(0, {effectId: 1, ${c}, speed: 'x'})`, { value: true }],
  ['m.Synchronize(0, {effectId: 1, speed: 3})', 'Synchronize: speed (3.000000) is out its allowed range [-2, 2]'],
  ['m.Synchronize(0, {effectId: 1, speed: -2.5})', 'Synchronize: speed (-2) must be an integer'],
  [`m.SetEffectOptSpeed(0, {effectId: 1, ${c}, speed: 2})`, "SetEffectOptSpeed: 'param' needs a 'Number' property named 'direction'"],
  [`m.SetEffectOptSpeed(0, {effectId: 1, speed: 2, direction: 0})`, "SetEffectOptSpeed: 'param' needs a 'TypedArray' property named 'colors'"],
  [`m.SetEffectOptDiscrete(0, {effectId: 1, ${c}, speed: -2, direction: 1})`, "SetEffectOptDiscrete: 'param' needs a 'Number' property named 'specify_led'"],
  [`m.SetEffectOptDiscrete(0, {effectId: 1, ${c}, speed: -2, direction: 1, specify_led: -1})`, `SetEffectOptDiscrete: specify_led (-1.000000) is out its allowed range ${U}`],
  // the first failure wins
  ['m.SetEffect(3, {})', 'SetEffect: deviceId is out of range'],
  ['m.SetEffect(0, {colors: new Float64Array(1)})', "SetEffect: 'param' needs a 'Number' property named 'effectId'"],
  // inherited properties count; a function is an object
  [`m.SetEffect(0, Object.create({effectId: 1, ${c}}))`, { value: true }],
  [`m.SetEffect(0, Object.assign(function () {}, {effectId: 1, ${c}}))`, { value: true }],
  // ResetSync elements
  ['m.ResetSync([])', { value: 'undefined' }],
  ['m.ResetSync([0, 99])', { value: 'undefined' }],
  ["m.ResetSync([0, 'x'])", "ResetSync: 'deviceIds' needs type of '1' property to be 'Number'"],
  ['m.ResetSync([0, , 1])', "ResetSync: 'deviceIds' needs a 'Number' property named '1'"],
  ['m.ResetSync([1.5])', 'ResetSync: id (1) must be an integer'],
  ['m.ResetSync([-1])', `ResetSync: id (-1.000000) is out its allowed range ${U}`],
  ['m.ResetSync([NaN])', 'ResetSync: id (nan) exceeds 2^53 limit in magnitude'],
  // no check at all for CheckStatus
  ["Array.isArray(m.CheckStatus('any', 1))", { value: true }],
];

const tableScript = `
waitAck();
const cases = ${JSON.stringify(cases.map(([expr]) => expr))};
report(cases.map((expr) => {
  const r = caught(new Function('m', 'return ' + expr).bind(null, m));
  if (!r.error) return { value: r.value === undefined ? 'undefined' : r.value };
  return { type: r.error.constructor.name, message: r.error.message };
}));
`;

test('every check reports its message, in order, as a TypeError', () => {
  const r = runScenario({ scenario: twoDevices, script: tableScript });
  assert.strictEqual(r.status, 0, r.stderr);
  r.value.forEach((got, i) => {
    const [expr, want] = cases[i];
    if (typeof want === 'string') {
      assert.deepStrictEqual(got, { type: 'TypeError', message: want }, expr);
    } else {
      assert.deepStrictEqual(got, want, expr);
    }
  });
  // Only the accepted calls reached the worker: no device call for a rejected one.
  assert.strictEqual(callsOf(r, 'device0', 'set_effect').length, 8);
});

test('a getter or proxy that throws leaves exactly its own exception', () => {
  const r = runScenario({ scenario: twoDevices, script: `
waitAck();
const marker = new Error('from script');
const thrower = { get() { throw marker; } };
const attempts = {
  getter: () => m.SetEffect(0, Object.defineProperty({}, 'effectId', thrower)),
  colorsGetter: () => m.SetEffect(0, Object.defineProperty({ effectId: 1 }, 'colors', thrower)),
  shiftGetter: () => m.SetEffect(0, Object.defineProperty({ effectId: 1, colors: new Uint32Array(1) }, 'shift', thrower)),
  hasTrap: () => m.Synchronize(0, new Proxy({}, { has() { throw marker; } })),
  element: () => m.ResetSync(Object.defineProperty([0, 0], 1, thrower)),
  primitive: () => m.SetEffect(0, { get effectId() { throw 'plain text'; } }),
};
const out = {};
for (const [name, fn] of Object.entries(attempts)) {
  const r = caught(fn);
  out[name] = r.error === marker ? 'marker' : String(r.error);
}
report(out);
` });
  assert.strictEqual(r.status, 0, r.stderr);
  assert.deepStrictEqual(r.value, { getter: 'marker', colorsGetter: 'marker', shiftGetter: 'marker',
    hasTrap: 'marker', element: 'marker', primitive: 'plain text' });
  assert.deepStrictEqual(callsOf(r, 'device0', 'set_effect'), []);
});
