// The support modules load into Node 10 (module version 64) and Node 20 refuses them.
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { spawnHost, tempFolder, windows } = require('./node10');

const modules = { Tessaline: process.env.TESSALINE, Ostrafen: process.env.OSTRAFEN };

function load(host, file) {
  const script = `const m = require(${JSON.stringify(file)}); console.log(typeof m);`;
  return spawnHost(host, ['-e', script], { timeout: 30000 });
}

for (const [name, file] of Object.entries(modules)) {
  test(`${name} loads in Node 10`, () => {
    const r = load(process.env.NODE10, file);
    assert.strictEqual(r.status, 0, r.stderr);
    assert.strictEqual(r.stdout.trim(), 'object');
  });

  test(`${name} is refused by Node 20`, () => {
    const r = load(process.execPath, file);
    assert.notStrictEqual(r.status, 0);
    assert.match(r.stderr, /NODE_MODULE_VERSION 64/);
  });
}

if (windows) {
  test('both load into a renamed host', () => {
    const host = path.join(tempFolder(), 'orvel-host.exe');
    fs.copyFileSync(process.env.NODE10, host);
    for (const file of Object.values(modules)) {
      const r = load(host, file);
      assert.strictEqual(r.status, 0, r.stderr);
      assert.strictEqual(r.stdout.trim(), 'object');
    }
  });
}
