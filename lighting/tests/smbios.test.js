// SMBIOS of the device objects against the stand-in WMI locator: the memory module of
// the same index, when there are as many modules as devices.
const { test } = require('node:test');
const assert = require('node:assert');
const { runScenario, device, capabilityXml } = require('./ziz_child');

function memoryModules(count, extra = '') {
  return Array.from({ length: count }, (_, i) => ['module', `string BankLabel BANK ${i}`,
    'number Capacity 21 8589934592', 'null SerialNumber', `string DeviceLocator SLOT-${i}`,
    extra].join('\n')).join('\n');
}
const twoDevices = [device(capabilityXml({ name: 'a' })), device(capabilityXml({ name: 'b' }))]
  .join('\n');
const memoryObject = (i) => ({ BankLabel: `BANK ${i}`, SerialNumber: '', DeviceLocator: `SLOT-${i}` });

test('each device gets the memory module of its index only when the counts match', () => {
  const cases = [
    ['two modules, two devices', memoryModules(2), [memoryObject(0), memoryObject(1)]],
    ['four modules, two devices', memoryModules(4), [null, null]],
    ['one module, two devices', memoryModules(1), [null, null]],
    ['a module without string properties', `${memoryModules(1)}\nmodule\nnumber Capacity 21 1024`,
      [memoryObject(0), {}]],
    ['a module whose names cannot be read', `${memoryModules(1)}\nmodule\nnames_fail\nstring BankLabel X`,
      [memoryObject(0), {}]],
  ];
  for (const [what, wmi, expected] of cases) {
    const r = runScenario({ scenario: twoDevices, wmi, script: `
const o = waitAck();
report(o.Devices.map((d) => ('SMBIOS' in d ? [Object.keys(d.SMBIOS), d.SMBIOS] : null)));
` });
    assert.strictEqual(r.status, 0, `${what}: ${r.stderr}`);
    assert.deepStrictEqual(r.value, expected.map((m) => (m ? [Object.keys(m), m] : null)), what);
    assert.deepStrictEqual(r.calls.filter((l) => l.includes('error=')), [], what);
    // The memory modules are read on the worker, before the lighting service is created.
    const create = r.calls.findIndex((l) => l.includes(' factory CreateInstance'));
    const connect = r.calls.findIndex((l) => l.includes('wmi_locator ConnectServer'));
    assert.ok(connect >= 0 && connect < create, what);
    assert.strictEqual(r.calls[connect].split(' ')[0], r.calls[create].split(' ')[0], what);
  }
});
