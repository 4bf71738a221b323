// Ostrafen's script functions in Node 10 children, reading a scenario machine through the
// stand-in CPUID SDK.
const { test } = require('node:test');
const assert = require('node:assert');
const { lastJson } = require('./node10');
const { runOstrafen, scriptThread } = require('./ostrafen');

function run(body, options) {
  const r = runOstrafen(body, options);
  assert.strictEqual(r.status, 0, r.stderr);
  return { out: lastJson(r), journal: r.journal, pid: r.pid, cwd: r.cwd };
}

function assertNoFaults(journal) {
  const faults = journal.filter((c) => c.flags.some((f) => f !== 'WITHHELD'));
  assert.deepStrictEqual(faults, [], 'calls the SDK flagged');
}

const EMPTY_INFO = {
  CPU: { Name: '', Temperature: 0, Freqency: 0, CoreNumber: '' },
  MotherBoard: { Name: '', Temperature: 0 },
  GPU: [],
  DRAM: { MemorySize: 0, Freqency: 0 },
};

const MACHINE = `
device 4 "Tarvex(R) Quoril(TM) q9-4410K"
sensor 0x1000 "VID" 1.2
sensor 0x2000 "Package" 47.9
sensor 0x2000 "P-core #0" 45.5
sensor 0xE000 "Processor" 12.6
sensor 0xE000 "Over the top" 100.5
sensor 0xF000 "P-core #0 clock" 4900.7
sensor 0x3000 "Fan" -1
device 1024 "VELDA K610-A"
sensor 0x2000 "Mainboard" 36.6
device 32 "Nimbrel Gravix NX 3180"
sensor 0x2000 "GPU" 61.2
device 32 "Ostrel™ OX 6100"
sensor 0xE000 "GPU" 40
device 32 -
sensor 0x2000 "GPU" nan
device 32 "No sensors"
device 64 "Quorra SSD"
sensor 0x2000 "Drive" 38
cores 8 8
memory 32768 2399.9
`;

test('exports the six functions in order, and what the simple ones return', () => {
  const { out } = run(`
    const names = Object.keys(m);
    console.log(JSON.stringify({
      names, fnNames: names.map((k) => m[k].name),
      results: [m.ShowDebug(1), m.DLLCallback(() => {}), m.DLLCallback(5), m.ChangeTntervalTime(100),
        m.ChangeTntervalTime(Symbol()), m.ChangeTntervalTime()].map((v) => (v === undefined ? 'undefined' : v)),
    }));`);
  const names = ['Initialization', 'ShowDebug', 'DLLCallback', 'GetCPUTemperatures', 'GetDeviceInfo', 'ChangeTntervalTime'];
  assert.deepStrictEqual(out.names, names);
  assert.deepStrictEqual(out.fnNames, names);
  assert.deepStrictEqual(out.results, ['undefined', 'undefined', 'undefined', 1, 1, 1]);
});

test('before any Initialization: zeros, empty texts and an empty GPU list', () => {
  const { out, journal } = run('console.log(JSON.stringify({ info: m.GetDeviceInfo(), t: m.GetCPUTemperatures() }));');
  assert.strictEqual(JSON.stringify(out.info), JSON.stringify(EMPTY_INFO));
  assert.strictEqual(out.t, 0);
  assert.strictEqual(journal, null);
});

test('the full device information of a scenario machine, keys in order', () => {
  const { out, journal, pid, cwd } = run(`
    const code = m.Initialization();
    console.log(JSON.stringify({ code, info: m.GetDeviceInfo(), t: m.GetCPUTemperatures() }));`,
  { scenario: MACHINE });
  assert.strictEqual(out.code, 1);
  const expected = {
    CPU: {
      Name: 'Tarvex(R) Quoril(TM) q9-4410K',
      Temperature: 47,
      Temperaturearray: [{ Name: 'Package', Temperature: 47 }, { Name: 'P-core #0', Temperature: 45 }],
      Usagearray: [{ Name: 'Processor', Usage: 12 }],
      Freqency: 4900,
      CoreNumber: '8 + 8',
    },
    MotherBoard: { Name: 'VELDA K610-A', Temperature: 36 },
    GPU: [
      { Name: 'Nimbrel Gravix NX 3180', Temperature: 61 },
      { Name: 'Ostrel™ OX 6100' },
      { Name: 'Device 4', Temperature: 0 },
    ],
    DRAM: { MemorySize: 32768, Freqency: 2399 },
  };
  assert.strictEqual(JSON.stringify(out.info), JSON.stringify(expected));
  assert.strictEqual(out.t, Math.fround(47.9));
  // Started on the script thread with this folder and the library's relative path.
  const init = journal.find((c) => c.fn === 'Init');
  assert.deepStrictEqual(init.args, [cwd, 'DllSDK\\cpuidsdk64.dll', 0x7fffffff]);
  assert.strictEqual(init.tid, scriptThread(journal, pid));
  assertNoFaults(journal);
});

test('readings to integers: fractions dropped toward zero, NaN and out-of-range values', () => {
  const { out } = run(`
    m.Initialization();
    console.log(JSON.stringify({ info: m.GetDeviceInfo(), t: m.GetCPUTemperatures() }));`,
  { scenario: `
device 4 "CPU"
sensor 0x2000 "a" -2.9
sensor 0x2000 "b" 47.9
sensor 0x2000 "c" -0.5
sensor 0x2000 "d" inf
sensor 0x2000 "e" -inf
sensor 0x2000 "f" 3e9
sensor 0x2000 "g" nan
sensor 0x2000 "h" -2147483648
sensor 0xF000 "clock" -0.4
memory -1 nan
` });
  assert.deepStrictEqual(out.info.CPU.Temperaturearray, [
    { Name: 'a', Temperature: -2 }, { Name: 'b', Temperature: 47 }, { Name: 'c', Temperature: 0 },
    { Name: 'd', Temperature: -2147483648 }, { Name: 'f', Temperature: -2147483648 },
    { Name: 'h', Temperature: -2147483648 },
  ]);
  assert.strictEqual(out.info.CPU.Temperature, -2);
  assert.strictEqual(out.t, Math.fround(-2.9));
  assert.strictEqual(out.info.CPU.Freqency, 0);
  assert.deepStrictEqual(out.info.DRAM, { MemorySize: -1, Freqency: 0 });
});

test('without the SDK: code 64, zeros, and the module keeps working', () => {
  const r = runOstrafen(`
    console.log(JSON.stringify({ code: m.Initialization(), info: m.GetDeviceInfo(), t: m.GetCPUTemperatures(),
      again: m.Initialization() }));`, { sdk: 'none', scenario: MACHINE });
  assert.strictEqual(r.status, 0, r.stderr);
  const out = lastJson(r);
  assert.strictEqual(out.code, 64);
  assert.strictEqual(out.again, 64);
  assert.strictEqual(JSON.stringify(out.info), JSON.stringify(EMPTY_INFO));
  assert.strictEqual(out.t, 0);
});

test('failed starts return their code and do not poll', async (t) => {
  const cases = [
    // Bound without entries: the memory size has no entry to ask (-1).
    { name: 'library without QueryInterface', sdk: 'without_query', scenario: MACHINE, code: 16, memorySize: -1 },
    { name: 'no initialise entry', scenario: `${MACHINE}\nwithhold Init`, code: 16 },
    { name: 'driver error', scenario: `${MACHINE}\ninit_error 2 0x51`, code: 2 },
    { name: 'virtual machine', scenario: `${MACHINE}\ninit_error 4`, code: 4 },
    { name: 'mutex locked', scenario: `${MACHINE}\ninit_error 8`, code: 8 },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const r = runOstrafen(`
        const code = m.Initialization();
        setTimeout(() => console.log(JSON.stringify({ code, info: m.GetDeviceInfo() })), 300);`,
      { sdk: c.sdk, scenario: c.scenario });
      assert.strictEqual(r.status, 0, r.stderr);
      const out = lastJson(r);
      assert.strictEqual(out.code, c.code);
      const dram = { MemorySize: c.memorySize || 0, Freqency: 0 };
      assert.strictEqual(JSON.stringify(out.info), JSON.stringify({ ...EMPTY_INFO, DRAM: dram }));
      const calls = (r.journal || []).map((call) => call.fn);
      assert.ok(!calls.includes('RefreshInformation'), 'no refresh after a failed start');
    });
  }
});

test('Initialization twice: the first SDK instance is closed, one poll thread runs, the table keeps its devices', () => {
  const { out, journal, pid } = run(`
    const fs = require('fs');
    const first = m.Initialization();
    fs.writeFileSync(process.env.ORVEL_CPUIDSDK_SCENARIO, 'device 32 "Second GPU"\\nsensor 0x2000 "GPU" 70\\n');
    const second = m.Initialization();
    m.ChangeTntervalTime(10);
    setTimeout(() => console.log(JSON.stringify({ first, second, gpus: m.GetDeviceInfo().GPU })), 400);`,
  { scenario: 'device 32 "First GPU"\nsensor 0x2000 "GPU" 60\n' });
  assert.deepStrictEqual([out.first, out.second], [1, 1]);
  assert.deepStrictEqual(out.gpus, [{ Name: 'First GPU', Temperature: 60 }, { Name: 'Second GPU', Temperature: 70 }]);
  const fns = journal.map((c) => c.fn);
  const inits = fns.reduce((at, fn, i) => (fn === 'Init' ? [...at, i] : at), []);
  assert.strictEqual(inits.length, 2);
  const between = fns.slice(inits[0], inits[1]);
  assert.ok(between.indexOf('Close') < between.indexOf('DestroyInstance'));
  assert.ok(between.lastIndexOf('DestroyInstance') < between.lastIndexOf('CreateInstance'));
  // After the second start: one refresh on the script thread, then one poll thread only.
  const script = scriptThread(journal, pid);
  const pollers = new Set(journal.slice(inits[1]).filter((c) => c.fn === 'RefreshInformation' && c.tid !== script).map((c) => c.tid));
  assert.strictEqual(pollers.size, 1);
  assertNoFaults(journal);
});

test('GetDeviceInfo defines every key, whatever setters the prototypes hold', async (t) => {
  const keys = ['CPU', 'Name', 'Temperature', 'Temperaturearray', 'Usagearray', 'Usage', 'Freqency',
    'CoreNumber', 'MotherBoard', 'GPU', 'DRAM', 'MemorySize'];
  const cases = [
    { name: 'setters that drop the value', setter: 'calls++;' },
    // Run under the table lock, such a setter would wait for that lock for ever.
    { name: 'setters that call back into the module', setter: 'calls++; m.GetCPUTemperatures(); m.GetDeviceInfo();' },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const { out } = run(`
        m.Initialization();
        m.ChangeTntervalTime(4294967295);
        const plain = JSON.stringify(m.GetDeviceInfo());
        let calls = 0;
        // Only around the call: the host itself needs working arrays.
        const setters = [[Object.prototype, ${JSON.stringify(keys)}], [Array.prototype, ['0', '1', '2']]];
        for (const [prototype, names] of setters) {
          for (const name of names) Object.defineProperty(prototype, name, { set() { ${c.setter} }, configurable: true });
        }
        const info = m.GetDeviceInfo();
        for (const [prototype, names] of setters) for (const name of names) delete prototype[name];
        const withSetters = JSON.stringify(info);
        console.log(JSON.stringify({ plain, withSetters, calls }));`,
      { scenario: MACHINE, timeout: 30000 });
      const plain = JSON.parse(out.plain);
      assert.deepStrictEqual(Object.keys(plain), ['CPU', 'MotherBoard', 'GPU', 'DRAM']);
      assert.strictEqual(plain.GPU.length, 3);
      assert.strictEqual(out.withSetters, out.plain);
      assert.strictEqual(out.calls, 0);
    });
  }
});
