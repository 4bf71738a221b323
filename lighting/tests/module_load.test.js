// The module loads into Windows node.exe, also when the host has another file name.
const { test } = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const modulePath = process.env.ZIZ_ORI;

function loadIn(host) {
  const script = `const m = require(${JSON.stringify(modulePath)}); console.log(typeof m);`;
  return spawnSync(host, ['-e', script], { encoding: 'utf8', timeout: 60000 });
}

test('loads in node.exe', () => {
  const r = loadIn(process.execPath);
  assert.strictEqual(r.status, 0, r.stderr);
  assert.strictEqual(r.stdout.trim(), 'object');
});

test('loads in a renamed host', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'host-'));
  const host = path.join(dir, 'orvel-host.exe');
  fs.copyFileSync(process.execPath, host);
  try {
    const r = loadIn(host);
    assert.strictEqual(r.status, 0, r.stderr);
    assert.strictEqual(r.stdout.trim(), 'object');
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
