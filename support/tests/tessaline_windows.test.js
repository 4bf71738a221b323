// What only the Windows build of Tessaline shows, in Windows node.exe 10 children under
// Wine: key chords through the system's input, reaching a window of ours that holds the
// focus; hidden starts through the system, seen by a helper program; the tick's rate; the
// daily log's fallback folder.
const { test } = require('node:test');
const assert = require('node:assert');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { runTessaline, lastJson, tempFolder, logMessages, utf8CodePage } = require('./node10');

function sleep(ms) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
}

function waitFor(condition, ms) {
  const deadline = Date.now() + ms;
  while (!condition() && Date.now() < deadline) sleep(20);
  return condition();
}

// The key messages that the window received while `body` ran in a Node 10 child:
// [message, key, extended, released, time].
function keysSeen(body) {
  const record = path.join(tempFolder(), 'keys.txt');
  const window = spawn(process.env.KEY_WINDOW, [record, '30000'], { stdio: 'ignore' });
  try {
    assert.ok(waitFor(() => fs.existsSync(`${record}.ready`), 20000), 'the key window did not start');
    const r = runTessaline(body);
    assert.strictEqual(r.status, 0, r.stderr);
    sleep(300);
    if (!fs.existsSync(record)) return [];
    return fs.readFileSync(record, 'utf8').split(/\r?\n/).filter(Boolean).map((line) => {
      const [message, key, extended, released, time] = line.split(' ');
      return [message, parseInt(key, 16), Number(extended), Number(released), Number(time)];
    });
  } finally {
    window.kill();
  }
}

test('key chords reach the focused window in order, as extended keys', async (t) => {
  const cases = [
    { args: '0x11, 0x10, 0x41', keys: [['down', 0x11], ['down', 0x10], ['down', 0x41], ['up', 0x41], ['up', 0x10], ['up', 0x11]] },
    { args: '0x41', keys: [['down', 0x41], ['up', 0x41]] },
    { args: '0x141', keys: [['down', 0x41], ['up', 0x41]] },
    { args: '0, 0x10, 0', keys: [['down', 0x10], ['up', 0x10]] },
    { args: '0x42, 0, 0x43', keys: [['down', 0x42], ['down', 0x43], ['up', 0x43], ['up', 0x42]] },
    { args: '0, 0, 0', keys: [] },
  ];
  for (const c of cases) {
    await t.test(`Tessaline(${c.args})`, () => {
      const seen = keysSeen(`m.Tessaline(${c.args});`);
      assert.deepStrictEqual(seen.map(([message, key]) => [message, key]), c.keys);
      for (const [message, key, extended, released] of seen) {
        // Wine reports Shift without the extended bit (there is no extended Shift key).
        if (key !== 0x10) assert.strictEqual(extended, 1, 'sent with KEYEVENTF_EXTENDEDKEY');
        assert.strictEqual(released, message === 'up' ? 1 : 0);
      }
      // 10 ms after every event (the message clock counts in steps of a few ms).
      for (let i = 1; i < seen.length; i++) assert.ok(seen[i][4] - seen[i - 1][4] >= 8, `pause before message ${i}`);
    });
  }
});

// Makes the calls in a child whose current folder is `cwd`, then waits for `expected`
// records of the helper (and a little longer for late ones).
function startAndRecord(calls, { cwd = tempFolder(), expected = 1, env = {} } = {}) {
  const record = path.join(tempFolder(), 'record.jsonl');
  const r = runTessaline(`
    const started = Date.now();
    const results = [${calls}].map((v) => typeof v);
    console.log(JSON.stringify({ results, callMs: Date.now() - started }));`,
  { cwd, env: { ORVEL_RECORD: record, ORVEL_MARKER: 'inherited', ...env } });
  assert.strictEqual(r.status, 0, r.stderr);
  const records = () => (fs.existsSync(record)
    ? fs.readFileSync(record, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l)) : []);
  waitFor(() => records().length >= expected, 20000);
  sleep(500);
  return { ...lastJson(r), records: records(), cwd };
}

function copyHelper(to) {
  fs.mkdirSync(path.dirname(to), { recursive: true });
  fs.copyFileSync(process.env.RECORD_START, to);
  return to;
}

test('Executefile starts the file hidden, with an empty command line, the environment and the folder', () => {
  const out = startAndRecord(`m.Executefile(${JSON.stringify(process.env.RECORD_START)})`);
  assert.deepStrictEqual(out.results, ['undefined']);
  assert.strictEqual(out.records.length, 1);
  const [rec] = out.records;
  // No arguments: Windows hands the program an empty command line, Wine its quoted name.
  assert.ok(['', `"${rec.exe}"`].includes(rec.commandLine), rec.commandLine);
  assert.strictEqual(rec.cwd.toLowerCase(), out.cwd.toLowerCase());
  assert.strictEqual(rec.exe.toLowerCase(), process.env.RECORD_START.toLowerCase());
  assert.strictEqual(rec.flags & 1, 1, 'STARTF_USESHOWWINDOW');
  assert.strictEqual(rec.show, 0, 'SW_HIDE');
  assert.strictEqual(rec.marker, 'inherited');
});

test('Executefile takes relative paths from the current folder, whatever their characters', async (t) => {
  const cases = [
    { name: 'bare file name', file: 'prog.exe' },
    { name: 'path below the folder', file: 'sub\\prog.exe' },
    { name: 'characters of the ANSI code page', file: 'pr\u00f6gram.exe' },
    { name: 'characters outside the ANSI code page', file: '\u7a0b\u5e8f.exe' },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const cwd = tempFolder();
      const copy = copyHelper(path.join(cwd, c.file));
      const out = startAndRecord(`m.Executefile(${JSON.stringify(c.file)})`, { cwd });
      assert.deepStrictEqual(out.records.map((rec) => rec.exe.toLowerCase()), [copy.toLowerCase()]);
    });
  }
});

test('Executefile starts nothing for what names no program here, and never throws', async (t) => {
  const cases = [
    { name: 'missing file', arg: '"not-there.exe"' },
    { name: 'no search of PATH', arg: '"onpath.exe"', setup: (cwd) => copyHelper(path.join(cwd, 'bin', 'onpath.exe')) },
    { name: 'no added extension', arg: '"prog"', setup: (cwd) => copyHelper(path.join(cwd, 'prog.exe')) },
    { name: 'no argument reads as "undefined"', arg: '' },
    { name: 'empty path', arg: '""' },
    { name: 'a folder', arg: '"."' },
    { name: 'a NUL cuts nothing short', arg: '"prog.exe\\u0000tail"', setup: (cwd) => copyHelper(path.join(cwd, 'prog.exe')) },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const cwd = tempFolder();
      if (c.setup) c.setup(cwd);
      // A proper start after the refused one shows that the refused one started nothing.
      const out = startAndRecord(`m.Executefile(${c.arg}), m.Executefile(${JSON.stringify(process.env.RECORD_START)})`,
        { cwd, env: { PATH: `${path.join(cwd, 'bin')};${process.env.PATH}` } });
      assert.deepStrictEqual(out.results, ['undefined', 'undefined']);
      assert.deepStrictEqual(out.records.map((rec) => rec.exe.toLowerCase()), [process.env.RECORD_START.toLowerCase()]);
    });
  }
});

test('Executefile does not wait for the program', () => {
  const out = startAndRecord(`m.Executefile(${JSON.stringify(process.env.RECORD_START)})`, { env: { ORVEL_HOLD_MS: '3000' } });
  assert.ok(out.callMs < 1500, `Executefile took ${out.callMs} ms`);
  assert.strictEqual(out.records.length, 1);
});

test('ticks per second through the multimedia timer', (t) => {
  const r = runTessaline(`
    let ticks = 0, first = 0, last = 0;
    m.SetCallback(() => { const now = Date.now(); if (!ticks++) first = now; last = now; });
    setTimeout(() => { console.log(JSON.stringify({ ticks, ms: last - first })); process.exit(0); }, 5000);`);
  assert.strictEqual(r.status, 0, r.stderr);
  const { ticks, ms } = lastJson(r);
  const perSecond = ((ticks - 1) * 1000) / ms;
  t.diagnostic(`ticks per second: ${perSecond.toFixed(2)} (${ticks} ticks in ${ms} ms)`);
  assert.ok(perSecond > 17 && perSecond < 23, `${perSecond} ticks per second`);
});

test('with the ANSI code page UTF-8 the daily log goes below a folder of any name',
  { skip: !utf8CodePage && 'the ANSI code page is not UTF-8' }, () => {
    const cwd = path.join(tempFolder(), '\u03a9\u7a0b\u5e8f\u{1F600}');
    fs.mkdirSync(cwd);
    const r = runTessaline('m.ShowDebug(1); m.Initialization(); console.log("done");', { cwd });
    assert.strictEqual(r.status, 0, r.stderr);
    assert.deepStrictEqual(logMessages(cwd), ['ShowDebug_End', 'in_Initialization']);
  });

test('the daily log goes below C:\\LOG when the current folder has no ANSI name',
  { skip: utf8CodePage && 'UTF-8 spells every name' }, async (t) => {
  const fallback = 'C:\\LOG';
  const cwd = path.join(tempFolder(), '\u7a0b\u5e8f');
  fs.mkdirSync(cwd);
  const cases = [
    { name: 'C:\\LOG exists: the log folder is made below it', create: true, lines: ['ShowDebug_End', 'in_Initialization'] },
    { name: 'no C:\\LOG: the lines are lost, nothing else is made', create: false, lines: null },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      fs.rmSync(fallback, { recursive: true, force: true });
      if (c.create) fs.mkdirSync(fallback);
      try {
        const r = runTessaline('m.ShowDebug(1); m.Initialization(); console.log("done");', { cwd });
        assert.strictEqual(r.status, 0, r.stderr);
        assert.strictEqual(fs.existsSync(path.join(cwd, 'log')), false);
        if (c.lines) {
          assert.deepStrictEqual(logMessages(fallback), c.lines);
          assert.match(fs.readdirSync(path.join(fallback, 'log'))[0], /^20\d{6}_Tessaline\.log$/);
        } else {
          assert.strictEqual(fs.existsSync(fallback), false);
        }
      } finally {
        fs.rmSync(fallback, { recursive: true, force: true });
      }
    });
  }
});
