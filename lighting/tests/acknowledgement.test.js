// The worker's acknowledgement, the status keys and the device objects.
const { test } = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');
const { runScenario, device, capabilityXml } = require('./ziz_child');

const statusKeys = ['max_inflight_count', 'Devices', 'can_use_debug_device', 'ENE_error_code',
  'ENE_nb_retry', 'DBG_test_code', 'DBG_aac_count', 'DBG_ene_count', 'ENE_sample_XML'];
const slowStart = device(capabilityXml(), 'delay capability_xml 1500');

test('false before the acknowledgement, whatever the argument; then the checks apply', () => {
  const r = runScenario({ scenario: slowStart, script: `
const before = [m.Check_Init_Ack(), m.Check_Init_Ack(5), m.Check_Init_Ack({})];
// Requests before the acknowledgement see no devices: 0 is the debug device.
const early = [m.SetEffect(0, { effectId: 1, colors: new Uint32Array(1) }),
               caught(() => m.SetEffect(1, { effectId: 1 })).error.message];
const during = [];
while (during.length < 2000 && m.CheckStatus().length === 0) { during.push(0); sleep(5); }
sleep(300);
const noArgument = caught(() => m.Check_Init_Ack()).error.message;
const obj = {};
report({ before, early, noArgument, filled: m.Check_Init_Ack(obj), keys: Object.keys(obj),
         obj, devices: obj.Devices.length });
` });
  assert.strictEqual(r.status, 0, r.stderr);
  const v = r.value;
  assert.deepStrictEqual(v.before, [false, false, false]);
  assert.deepStrictEqual(v.early, [true, 'SetEffect: deviceId is out of range']);
  // CheckStatus got the debug answer; it took the acknowledgement on the way without losing it.
  assert.strictEqual(v.noArgument, "Check_Init_Ack: expecting at least '1' parameters");
  assert.strictEqual(v.filled, true);
  assert.deepStrictEqual(v.keys, statusKeys);
  assert.strictEqual(v.devices, 1);
  assert.deepStrictEqual({ ...v.obj, Devices: undefined }, {
    max_inflight_count: 61, Devices: undefined, can_use_debug_device: true,
    ENE_error_code: 'WORKER_DEVICE_FOUND', ENE_nb_retry: 0, DBG_test_code: 0,
    DBG_aac_count: 'aac count 0 0 0 0 0 0 0 0 0', DBG_ene_count: 'ene count 0 0 0 0 0 0 0 0 0',
    ENE_sample_XML: 'Nothiiiiiing!!!' });
});

test('a bad argument on the call that takes the acknowledgement keeps it taken', () => {
  const r = runScenario({ scenario: device(capabilityXml()), script: `
sleep(1500);
const first = caught(() => m.Check_Init_Ack(7)).error;
const fn = function () {};
fn.other = 'kept';
const second = m.Check_Init_Ack(fn);
const objects = [{}, {}];
const again = m.Check_Init_Ack(objects[0]) && m.Check_Init_Ack(objects[0]) && objects[0];
const previous = objects[0].Devices;
m.Check_Init_Ack(objects[0]);
report({ first: [first.constructor.name, first.message], second, fnKeys: Object.keys(fn),
         fresh: previous !== objects[0].Devices && previous[0] !== objects[0].Devices[0] });
` });
  assert.strictEqual(r.status, 0, r.stderr);
  assert.deepStrictEqual(r.value, {
    first: ['TypeError', "Check_Init_Ack: type of 1st parameter 'exports' needs to be 'Object'"],
    second: true, fnKeys: ['other', ...statusKeys], fresh: true });
});

test('failed starts still acknowledge, with their status and no devices', () => {
  const cases = [
    ['create_result 0x80004005', 'WORKER_NO_ENE', 0],
    [device(capabilityXml(), 'xml_null'), 'WORKER_NO_DEVICE', 0],
    [['list 0:0 0:1', device(capabilityXml())].join('\n'), 'WORKER_DEVICE_FOUND', 1],
  ];
  for (const [scenario, code, retries] of cases) {
    const r = runScenario({ scenario, script: `
const o = waitAck();
report({ code: o.ENE_error_code, retries: o.ENE_nb_retry, devices: o.Devices.length,
         inflight: o.max_inflight_count, debug: o.can_use_debug_device,
         results: [m.SetEffect(o.Devices.length, { effectId: 1, colors: new Uint32Array(0) }), waitResults(1)] });
` });
    assert.strictEqual(r.status, 0, r.stderr);
    assert.deepStrictEqual(r.value, { code, retries, devices: code === 'WORKER_DEVICE_FOUND' ? 1 : 0,
      inflight: 61, debug: true, results: [true, [1]] }, scenario);
  }
});

test('device objects carry every capability with its key, order and type name', () => {
  const effect = (id, extra) => `<effect><name>E${id}</name><id>${id}</id>${extra}</effect>`;
  const full = '<model>M-1</model><fwinfo>fw 2.3</fwinfo><id>-1</id>' +
    '<layout><led_count>3</led_count><size><width>3</width><height>1</height></size>' +
    '<led_name><led>L1</led><led>L2</led><led>L3</led></led_name></layout>' +
    '<supported_effect>' +
    effect(2, '<synchronizable>1</synchronizable><speed_supported>1</speed_supported>' +
              '<direction_supported>-1</direction_supported><levels>-1</levels><default>3</default>') +
    effect(7, '') + '</supported_effect><smb_device_address>5</smb_device_address>';
  const types = [[0x81001, 'NB_KEYBOARD_RGB_LED_LIGHTING'], [0x81002, 'UNKNOWN'], [0, 'UNKNOWN'],
    [0xD0000, 'FAN_RGB_LIGHTING'], [0x11000, 'MB_ADDRESABLE_LIGHTING']];
  const scenario = [device(`<ene><version>v9</version><type>${0x70000}</type><device><name>Full</name>${full}</device></ene>`),
    ...types.map(([t]) => device(capabilityXml({ type: t, name: 'T' + t }).replace(/<layout>.*<\/layout>/, '')))].join('\n');
  const r = runScenario({ scenario, script: 'report(waitAck().Devices);' });
  assert.strictEqual(r.status, 0, r.stderr);
  const [first, ...rest] = r.value;
  const expectedXml = /^xml (.*)$/m.exec(scenario)[1];
  assert.deepStrictEqual(Object.keys(first), ['version', 'type', 'typestr', 'smb_idx', 'name',
    'model', 'fw_info', 'id', 'layout', 'effects', 'xml']);
  assert.deepStrictEqual(first, {
    version: 'v9', type: 0x70000, typestr: 'DRAM_RGB_LIGHTING', smb_idx: 5, name: 'Full',
    model: 'M-1', fw_info: 'fw 2.3', id: 4294967295,
    layout: { ledCount: 3, width: 3, height: 1, ledNames: ['L1', 'L2', 'L3'] },
    effects: [
      { name: 'E2', id: 2, synchronized: 1, direction_supported: -1, speed_supported: 1,
        default_speed: 3, default_direction: 3, max_speed: 18446744073709552000,
        max_direction: 18446744073709552000 },
      { name: 'E7', id: 7, synchronized: 0, direction_supported: 0, speed_supported: 0,
        default_speed: 0, default_direction: 0, max_speed: 0, max_direction: 0 }],
    xml: expectedXml });
  assert.deepStrictEqual(Object.keys(first.layout), ['ledCount', 'width', 'height', 'ledNames']);
  assert.deepStrictEqual(Object.keys(first.effects[0]), ['name', 'id', 'synchronized',
    'direction_supported', 'speed_supported', 'default_speed', 'default_direction', 'max_speed',
    'max_direction']);
  assert.deepStrictEqual(rest.map((d) => [d.type, d.typestr, d.effects, d.layout.ledNames]),
    types.map(([t, s]) => [t, s, [], []]));
});

// The memory modules as Wine's WMI reports them, read by its own wmic, one property a call.
function wmicColumn(property) {
  const r = spawnSync('wmic', ['path', 'Win32_PhysicalMemory', 'get', property], { encoding: 'utf16le' });
  return r.stdout.replace(/^\uFEFF/, '').split(/\r?\n/).slice(1).map((l) => l.trim()).filter(Boolean);
}

test('SMBIOS is the memory module of the same index when there are as many as devices', () => {
  const locators = wmicColumn('DeviceLocator');
  const banks = wmicColumn('BankLabel');
  assert.ok(locators.length > 0, 'WMI lists no memory module');
  for (const count of [locators.length, locators.length + 1]) {
    const scenario = Array.from({ length: count }, (_, i) => device(capabilityXml({ name: 'd' + i })))
      .join('\n');
    const r = runScenario({ scenario, script: 'report(waitAck().Devices.map((d) => d.SMBIOS ?? null));' });
    assert.strictEqual(r.status, 0, r.stderr);
    if (count === locators.length) {
      assert.deepStrictEqual(r.value.map((s) => [s.DeviceLocator, s.BankLabel]),
        locators.map((l, i) => [l, banks[i]]));
      for (const s of r.value) assert.ok(!('Capacity' in s) && !('FormFactor' in s));
    } else {
      assert.deepStrictEqual(r.value, Array(count).fill(null));
    }
  }
});

test('a second environment gets no worker and leaves the first one working', () => {
  const r = runScenario({ scenario: device(capabilityXml()), script: `
const { Worker } = require('node:worker_threads');
waitAck();
const code = \`
  const { parentPort } = require('node:worker_threads');
  const m = require(\${JSON.stringify(${JSON.stringify(process.env.ZIZ_ORI)})});
  const o = {};
  parentPort.postMessage({ ack: m.Check_Init_Ack(o), code: o.ENE_error_code,
    inflight: o.max_inflight_count, devices: o.Devices.length, debug: o.can_use_debug_device,
    posted: m.SetEffect(0, { effectId: 1, colors: new Uint32Array(1) }),
    status: m.CheckStatus(), shutdown: m.TriggerShutdown(), reset: m.ResetSync([0]) });
\`;
const w = new Worker(code, { eval: true });
w.once('message', (second) => {
  w.terminate().then(() => {
    const posted = m.SetEffect(0, { effectId: 1, colors: new Uint32Array(1) });
    report({ second, first: { posted, results: waitResults(1), devices: waitAck().Devices.length } });
  });
});
` });
  assert.strictEqual(r.status, 0, r.stderr);
  assert.deepStrictEqual(r.value, {
    second: { ack: true, code: 'WORKER_NO_THREAD', inflight: 0, devices: 0, debug: false,
              posted: false, status: [], shutdown: null },
    first: { posted: true, results: [0], devices: 1 } });
});
