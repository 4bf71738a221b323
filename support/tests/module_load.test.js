// The support modules load into Node 10 (module version 64) and Node 20 refuses them.
const { test } = require('node:test');
const assert = require('node:assert');
const { spawnSync } = require('node:child_process');

const modules = { Tessaline: process.env.TESSALINE, Ostrafen: process.env.OSTRAFEN };

function load(host, file, env = {}) {
  const script = `const m = require(${JSON.stringify(file)}); console.log(typeof m);`;
  return spawnSync(host, ['-e', script], {
    encoding: 'utf8', timeout: 30000, env: { ...process.env, ...env },
  });
}

// Sanitizer builds need their runtime loaded first in any host.
const preloadEnv = process.env.NODE10_PRELOAD ? { LD_PRELOAD: process.env.NODE10_PRELOAD } : {};

for (const [name, file] of Object.entries(modules)) {
  test(`${name} loads in Node 10`, () => {
    const r = load(process.env.NODE10, file, preloadEnv);
    assert.strictEqual(r.status, 0, r.stderr);
    assert.strictEqual(r.stdout.trim(), 'object');
  });

  test(`${name} is refused by Node 20`, () => {
    const r = load(process.execPath, file, preloadEnv);
    assert.notStrictEqual(r.status, 0);
    assert.match(r.stderr, /NODE_MODULE_VERSION 64/);
  });
}
