// Tessaline's exports, its argument conversions as the log shows them, the log switch
// and the key events of a chord, each case in a Node 10 child.
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { runTessaline, lastJson, readLogs, logMessages, windows } = require('./node10');

function assertRan(r) {
  assert.strictEqual(r.status, 0, r.stderr);
}

test('exports the five functions in order, named as exported', () => {
  const r = runTessaline(`
    const names = Object.keys(m);
    console.log(JSON.stringify({
      names, fnNames: names.map((k) => m[k].name), types: names.map((k) => typeof m[k]),
      init: [m.Initialization(), m.Initialization('x', {}, Symbol())],
      others: [m.ShowDebug(0), m.Tessaline(0), m.Executefile(''), m.SetCallback(undefined)]
        .map((v) => typeof v),
    }));`);
  assertRan(r);
  const out = lastJson(r);
  const names = ['Initialization', 'ShowDebug', 'SetCallback', 'Tessaline', 'Executefile'];
  assert.deepStrictEqual(out.names, names);
  assert.deepStrictEqual(out.fnNames, names);
  assert.deepStrictEqual(out.types, names.map(() => 'function'));
  assert.deepStrictEqual(out.init, [1, 1]);
  assert.deepStrictEqual(out.others, ['undefined', 'undefined', 'undefined', 'undefined']);
});

test('log switch: what each sequence of calls writes', async (t) => {
  const cases = [
    { name: 'off by default: nothing, not even the folder', calls: 'm.Initialization(); m.Tessaline(0); m.SetCallback(0);', lines: null },
    { name: 'switching on writes only the end line', calls: 'm.ShowDebug(1);', lines: ['ShowDebug_End'] },
    { name: 'switching off writes only the first line', calls: 'm.ShowDebug(1); m.ShowDebug(0);', lines: ['ShowDebug_End', 'ShowDebug'] },
    { name: 'any value but 1 is off', calls: 'm.ShowDebug(1); m.ShowDebug(2); m.Initialization();', lines: ['ShowDebug_End', 'ShowDebug'] },
    { name: 'the flag is read as a number', calls: 'm.ShowDebug("1"); m.ShowDebug(4294967297);', lines: ['ShowDebug_End', 'ShowDebug', 'ShowDebug_End'] },
    { name: 'functions log their lines', calls: 'm.ShowDebug(true); m.Initialization(); m.SetCallback(null); m.Tessaline(0x41); m.Executefile("missing");',
      lines: ['ShowDebug_End', 'in_Initialization', 'in_SetCallback', 'Tessaline', 'Tessaline_41,0,0', 'Tessaline_End'] },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const r = runTessaline(c.calls);
      assertRan(r);
      if (c.lines === null) {
        assert.strictEqual(readLogs(r.cwd), null);
        return;
      }
      assert.deepStrictEqual(logMessages(r.cwd), c.lines);
    });
  }
});

test('log file name and line format', () => {
  const r = runTessaline('m.ShowDebug(1); m.Initialization();');
  assertRan(r);
  const files = readLogs(r.cwd);
  const names = Object.keys(files);
  assert.strictEqual(names.length, 1);
  assert.match(names[0], /^20\d{6}_Tessaline\.log$/);
  const lines = files[names[0]];
  assert.strictEqual(lines.pop(), '', 'every line ends in CR LF');
  for (const line of lines) assert.match(line, /^([01]\d|2[0-3]):[0-5]\d:[0-5]\d:\d{3} :: {2}[^\r\n]+$/);
});

test('numbers are read as unsigned 32-bit values and nothing throws', () => {
  // [script expression, hexadecimal value the log line shows]
  const values = [
    ['0x41', '41'], ['-1', 'ffffffff'], ['"0x10"', '10'], ['" 12 "', 'c'], ['2.9', '2'],
    ['-2.9', 'fffffffe'], ['true', '1'], ['false', '0'], ['null', '0'], ['undefined', '0'],
    ['NaN', '0'], ['Infinity', '0'], ['"abc"', '0'], ['4294967301', '5'], ['[7]', '7'], ['{}', '0'],
    ['Symbol("k")', '0'], ['{ valueOf() { throw new Error("no number") } }', '0'],
  ];
  const calls = values.map(([expr]) => `m.Tessaline(${expr});`).join('\n');
  const r = runTessaline(`m.ShowDebug(1);\n${calls}\nm.Tessaline();\nm.Tessaline(1, Symbol(), "0x20");\nconsole.log("done");`);
  assertRan(r);
  assert.strictEqual(r.stdout.trim(), 'done');
  const chords = logMessages(r.cwd).filter((l) => /^Tessaline_[^E]/.test(l));
  assert.deepStrictEqual(chords, [
    ...values.map(([, hex]) => `Tessaline_${hex},0,0`), 'Tessaline_0,0,0', 'Tessaline_1,0,20',
  ]);
});

test('the keys are read in the order they were passed', () => {
  const r = runTessaline(`
    const order = [];
    const key = (n) => ({ valueOf() { order.push(n); return 0; } });
    m.Tessaline(key(0), key(1), key(2));
    console.log(JSON.stringify(order));`);
  assert.strictEqual(r.status, 0, r.stderr);
  assert.deepStrictEqual(lastJson(r), [0, 1, 2]);
});

// The events that reached the key sink: [key, flags, microseconds].
function sinkEvents(file) {
  if (!fs.existsSync(file)) return [];
  return fs.readFileSync(file, 'utf8').trim().split('\n').filter(Boolean)
    .map((l) => l.split(' ')).map(([k, f, us]) => [parseInt(k, 16), Number(f), Number(us)]);
}

// The Linux stand-in's sink; the Windows build is seen by a window (tessaline_windows).
test('key events of a chord, in order, with their flags and pauses', { skip: windows }, async (t) => {
  const cases = [
    { args: '0x11, 0x10, 0x41', events: [[0x11, 1], [0x10, 1], [0x41, 1], [0x41, 3], [0x10, 3], [0x11, 3]] },
    { args: '0x41', events: [[0x41, 1], [0x41, 3]] },
    { args: '0x141', events: [[0x41, 1], [0x41, 3]] },
    { args: '0x100', events: [[0, 1], [0, 3]] },
    { args: '-1', events: [[0xff, 1], [0xff, 3]] },
    { args: '0, 0x10, 0', events: [[0x10, 1], [0x10, 3]] },
    { args: '0, 0, 0', events: [] },
  ];
  for (const c of cases) {
    await t.test(`Tessaline(${c.args})`, () => {
      const sink = path.join(require('./node10').tempFolder(), 'keys.txt');
      const r = runTessaline(`
        const start = process.hrtime();
        m.Tessaline(${c.args});
        const took = process.hrtime(start);
        console.log(JSON.stringify({ ms: took[0] * 1e3 + took[1] / 1e6 }));`,
      { env: { ORVEL_KEY_SINK: sink } });
      assertRan(r);
      const events = sinkEvents(sink);
      assert.deepStrictEqual(events.map(([k, f]) => [k, f]), c.events);
      // 10 ms after every event, so each event is at least 10 ms after the one before.
      for (let i = 1; i < events.length; i++) {
        assert.ok(events[i][2] - events[i - 1][2] >= 9500, `pause before event ${i}`);
      }
      assert.ok(lastJson(r).ms >= c.events.length * 10 - 0.5, `call took ${lastJson(r).ms} ms`);
    });
  }
});
