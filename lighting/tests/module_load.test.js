// The module loads into Windows node.exe, also when the host has another file name.
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { runScenario } = require('./ziz_child');

const script = 'report([Object.keys(m), m.acktest]); m.TriggerShutdown();';
const exportsInOrder = ['SetEffect', 'Synchronize', 'SetEffectOptSpeed', 'SetEffectOptDiscrete',
  'ResetSync', 'CheckStatus', 'TriggerShutdown', 'Check_Init_Ack', 'acktest'];

test('loads in node.exe with its functions in order', () => {
  const r = runScenario({ script });
  assert.strictEqual(r.status, 0, r.stderr);
  assert.deepStrictEqual(r.value, [exportsInOrder, 'nope']);
});

test('loads in a renamed host', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'host-'));
  const host = path.join(dir, 'orvel-host.exe');
  fs.copyFileSync(process.execPath, host);
  try {
    const r = runScenario({ script, host });
    assert.strictEqual(r.status, 0, r.stderr);
    assert.deepStrictEqual(r.value, [exportsInOrder, 'nope']);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
