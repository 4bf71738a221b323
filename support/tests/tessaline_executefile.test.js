// Executefile starts a helper that records how it was started: each case in a Node 10
// child with a folder of its own as current directory.
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { runTessaline, lastJson, tempFolder } = require('./node10');

const helper = process.env.RECORD_START;

function copyHelper(to) {
  fs.mkdirSync(path.dirname(to), { recursive: true });
  fs.copyFileSync(helper, to);
  fs.chmodSync(to, 0o755);
  return to;
}

// Makes the calls, waits for `expected` records (and a little longer for late ones), then
// waits until every recorded process is gone from the process table, i.e. was reaped.
function startAndRecord(calls, { expected = 1, cwd = tempFolder(), env = {} } = {}) {
  const record = path.join(cwd, 'record.jsonl');
  const r = runTessaline(`
    const fs = require('fs');
    function records() {
      try {
        return fs.readFileSync(${JSON.stringify(record)}, 'utf8').split('\\n').slice(0, -1)
          .map((l) => JSON.parse(l));
      } catch (e) { return []; }
    }
    const started = Date.now();
    const results = [${calls}].map((v) => typeof v);
    const callMs = Date.now() - started;
    const deadline = Date.now() + 20000;
    (function waitForRecords() {
      if (records().length < ${expected} && Date.now() < deadline) return setTimeout(waitForRecords, 20);
      setTimeout(() => {
        const all = records();
        (function waitForReaping() {
          const left = all.filter((rec) => fs.existsSync('/proc/' + rec.pid));
          if (left.length && Date.now() < deadline) return setTimeout(waitForReaping, 20);
          console.log(JSON.stringify({ results, callMs, records: all, unreaped: left.length }));
        })();
      }, 300);
    })();`, { cwd, env: { ORVEL_RECORD: record, ORVEL_MARKER: 'inherited', ...env } });
  assert.strictEqual(r.status, 0, r.stderr);
  return { ...lastJson(r), cwd };
}

test('starts the file with an empty command line, the environment and the directory', () => {
  const out = startAndRecord(`m.Executefile(${JSON.stringify(helper)})`);
  assert.deepStrictEqual(out.results, ['undefined']);
  assert.strictEqual(out.records.length, 1);
  const [rec] = out.records;
  assert.deepStrictEqual(rec.argv, ['']);
  assert.strictEqual(rec.cwd, out.cwd);
  assert.strictEqual(rec.exe, helper);
  assert.strictEqual(rec.marker, 'inherited');
  assert.deepStrictEqual(rec.fds, [0, 1, 2]);
  assert.strictEqual(out.unreaped, 0, 'zombie left behind');
});

test('relative paths are taken from the current directory', async (t) => {
  const cases = [
    { name: 'bare file name', file: 'prog', arg: '"prog"' },
    { name: 'path below the folder', file: 'sub/prog', arg: '"sub/prog"' },
    { name: 'no argument reads as "undefined"', file: 'undefined', arg: '' },
    { name: 'non-ASCII name as UTF-8', file: 'prögram', arg: '"pr\\u00f6gram"' },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const cwd = tempFolder();
      const copy = copyHelper(path.join(cwd, c.file));
      const out = startAndRecord(`m.Executefile(${c.arg})`, { cwd });
      assert.deepStrictEqual(out.records.map((rec) => rec.exe), [copy]);
      assert.strictEqual(out.unreaped, 0);
    });
  }
});

test('starts nothing for what names no file here, and never throws', async (t) => {
  const cases = [
    { name: 'missing file', arg: '"not-there"' },
    { name: 'no search of PATH', arg: '"onpath"', setup: (cwd) => copyHelper(path.join(cwd, 'bin', 'onpath')) },
    { name: 'no added extension', arg: '"prog"', setup: (cwd) => copyHelper(path.join(cwd, 'prog.exe')) },
    { name: 'empty path', arg: '""' },
    { name: 'a folder', arg: '"."' },
    { name: 'a Symbol cannot be converted', arg: 'Symbol("x")', setup: (cwd) => copyHelper(path.join(cwd, 'Symbol(x)')) },
    { name: 'a throwing toString', arg: '{ toString() { throw new Error("no text") } }' },
    { name: 'a NUL cuts nothing short', arg: '"prog\\u0000tail"', setup: (cwd) => copyHelper(path.join(cwd, 'prog')) },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const cwd = tempFolder();
      if (c.setup) c.setup(cwd);
      // A proper start after the refused one shows that the refused one started nothing.
      const out = startAndRecord(`m.Executefile(${c.arg}), m.Executefile(${JSON.stringify(helper)})`,
        { cwd, env: { PATH: `${path.join(cwd, 'bin')}:${process.env.PATH}` } });
      assert.deepStrictEqual(out.results, ['undefined', 'undefined']);
      assert.deepStrictEqual(out.records.map((rec) => rec.exe), [helper]);
    });
  }
});

test('does not wait for the program, which is reaped when it ends', () => {
  const out = startAndRecord(`m.Executefile(${JSON.stringify(helper)})`, { env: { ORVEL_HOLD_MS: '3000' } });
  assert.ok(out.callMs < 1500, `Executefile took ${out.callMs} ms`);
  assert.strictEqual(out.records.length, 1);
  assert.strictEqual(out.unreaped, 0);
});
