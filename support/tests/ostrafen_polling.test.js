// Ostrafen's poll thread seen from script in Node 10 children: the interval through the
// SDK's refresh count, and ends of the host while it polls.
const { test } = require('node:test');
const assert = require('node:assert');
const { lastJson, windows } = require('./node10');
const { runOstrafen } = require('./ostrafen');

const MACHINE = `
device 4 "CPU"
sensor 0x2000 "Package" 40,41,42,43,44,45
sensor 0xE000 "Load" 5
device 32 "GPU"
sensor 0x2000 "GPU" 50
`;

function assertNoOverlaps(journal) {
  assert.deepStrictEqual(journal.filter((c) => c.flags.length), [], 'calls the SDK flagged');
}

test('ChangeTntervalTime as the refresh count shows it', () => {
  // Interval 0 gives 20 refreshes well within 5 s, where the default 500 ms gives at most 11;
  // an endless wait gives none until the interval changes again.
  const r = runOstrafen(`
    const out = { code: m.Initialization() };
    const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
    (async () => {
      await waitFor(() => refreshes() >= 2, 5000); // the start's refresh and the poll thread's first
      await sleep(200);
      out.atDefault = refreshes();
      out.zero = m.ChangeTntervalTime(0);
      let before = refreshes();
      out.backToBack = await waitFor(() => refreshes() - before >= 20, 5000);
      out.forever = m.ChangeTntervalTime(4294967295);
      await sleep(100);                          // the refresh in progress ends
      before = refreshes();
      await sleep(400);
      out.whileForever = refreshes() - before;
      out.short = m.ChangeTntervalTime(20);      // ends the endless wait
      before = refreshes();
      out.afterForever = await waitFor(() => refreshes() - before >= 3, 5000);
      console.log(JSON.stringify(out));
    })();`, { scenario: MACHINE });
  assert.strictEqual(r.status, 0, r.stderr);
  const out = lastJson(r);
  assert.strictEqual(out.code, 1);
  assert.deepStrictEqual([out.zero, out.forever, out.short], [1, 1, 1]);
  assert.ok(out.atDefault >= 2 && out.atDefault <= 3, `refreshes at 500 ms: ${out.atDefault}`);
  assert.ok(out.backToBack, 'no 20 refreshes within 5 s at interval 0');
  assert.ok(out.whileForever <= 1, `refreshes while waiting for ever: ${out.whileForever}`);
  assert.ok(out.afterForever, 'no 3 refreshes within 5 s after changing from for ever to 20 ms');
  assertNoOverlaps(r.journal);
});

test('script calls get the table between refreshes at interval 0, and readings follow the refreshes', () => {
  // Script calls go on while the poll thread refreshes back to back: 20 of them, and the
  // readings have gone through all six values, well within 10 s.
  const r = runOstrafen(`
    m.Initialization();
    m.ChangeTntervalTime(0);
    const seen = [];
    const deadline = Date.now() + 10000;
    while (Date.now() < deadline && (seen.length < 20 || refreshes() < 8)) {
      seen.push(m.GetDeviceInfo().CPU.Temperature, m.GetCPUTemperatures());
    }
    console.log(JSON.stringify({ calls: seen.length, last: seen.slice(-2) }));`,
  { scenario: `${MACHINE}\ndelay_us 200` });
  assert.strictEqual(r.status, 0, r.stderr);
  const out = lastJson(r);
  assert.ok(out.calls >= 20, `script calls in 10 s: ${out.calls}`);
  assert.deepStrictEqual(out.last, [45, 45]);
  assertNoOverlaps(r.journal);
});

test('the host ends cleanly while the poll thread runs', async (t) => {
  const cases = [
    { name: 'script ends at interval 0', body: 'm.Initialization(); m.ChangeTntervalTime(0); setTimeout(() => {}, 200);' },
    { name: 'script ends during a long wait', body: 'm.Initialization(); m.ChangeTntervalTime(4294967295);' },
    { name: 'process.exit at interval 0', body: 'm.Initialization(); m.ChangeTntervalTime(0); setTimeout(() => process.exit(3), 200);', status: 3 },
    { name: 'process.exit during a refresh', body: 'm.Initialization(); m.ChangeTntervalTime(0); setTimeout(() => process.exit(0), 100);', delay: 'delay_us 2000' },
    { name: 'uncaught exception', body: 'm.Initialization(); m.ChangeTntervalTime(0); setTimeout(() => { throw new Error("boom"); }, 100);', status: 1 },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const started = Date.now();
      const r = runOstrafen(c.body, { scenario: `${MACHINE}\n${c.delay || ''}`, timeout: 30000 });
      assert.strictEqual(r.signal, null, `ended by ${r.signal}: ${r.stderr}`);
      assert.ok(Date.now() - started < 15000, `took ${Date.now() - started} ms`);
      assert.strictEqual(r.status, c.status || 0, r.stderr);
      const fns = r.journal.map((call) => call.fn);
      // The SDK is closed and released, then its library unloaded: nothing calls it afterwards.
      assert.deepStrictEqual(fns.slice(-3), ['Close', 'DestroyInstance', 'Detach']);
      assertNoOverlaps(r.journal);
    });
  }
});

// Ends without the exit event: Windows ends the other threads, then detaches the SDK, loaded
// last, before the module, so the module lets the SDK go without a call. Linux runs the
// module's exit code while its threads still run, and before the SDK's detach.
function assertNoCallAtTheEnd(journal) {
  const fns = journal.map((call) => call.fn);
  if (windows) {
    assert.strictEqual(fns[fns.length - 1], 'Detach', fns.join(' '));
    assert.ok(!fns.includes('Close') && !fns.includes('DestroyInstance'), fns.join(' '));
  } else {
    assert.deepStrictEqual(fns.slice(-3), ['Close', 'DestroyInstance', 'Detach']);
  }
  assertNoOverlaps(journal);
}

test('an exit that skips the exit event waits for nothing and calls nothing after the SDK\'s detach', async (t) => {
  const cases = [
    { name: 'during a refresh', body: 'm.ChangeTntervalTime(0);', delay: 'delay_us 2000' },
    { name: 'while the poll thread waits its interval', body: '', delay: '' },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const started = Date.now();
      const r = runOstrafen(`m.Initialization(); ${c.body} setTimeout(() => process.reallyExit(5), 100);`,
        { scenario: `${MACHINE}\n${c.delay}`, timeout: 30000 });
      assert.strictEqual(r.signal, null, `ended by ${r.signal}: ${r.stderr}`);
      assert.strictEqual(r.status, 5, r.stderr);
      assert.ok(Date.now() - started < 15000, `took ${Date.now() - started} ms`);
      assertNoCallAtTheEnd(r.journal);
    });
  }
});

test('a Ctrl+C-like end while a thread is within the SDK calls nothing after the SDK\'s detach', async (t) => {
  // The stand-in ends the process within the named call: on Windows from a thread of its
  // own through ExitProcess, as the console's default handler does; on Linux by SIGINT.
  const cases = [
    { name: 'the script thread within Initialization', end: 'Init', body: 'm.Initialization();' },
    { name: 'the script thread within the start\'s refresh', end: 'GetSensorReport', body: 'm.Initialization();' },
    { name: 'the poll thread within a refresh', end: 'RefreshInformation 4',
      body: 'm.Initialization(); m.ChangeTntervalTime(0); setInterval(() => {}, 1000);' },
    { name: 'the script thread within GetDeviceInfo while the poll thread waits', end: 'GetMemorySize',
      body: 'm.Initialization(); m.ChangeTntervalTime(4294967295); setTimeout(() => m.GetDeviceInfo(), 100);' },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const r = runOstrafen(c.body, { scenario: `${MACHINE}\nmemory 8192 1600\nend_process ${c.end}`, timeout: 30000 });
      if (windows) {
        assert.strictEqual(r.status, 0xC000013A, `${r.status} ${r.signal}: ${r.stderr}`);
      } else {
        assert.strictEqual(r.signal, 'SIGINT', `${r.status} ${r.signal}: ${r.stderr}`);
      }
      const fns = r.journal.map((call) => call.fn);
      assert.ok(!fns.includes('Close') && !fns.includes('DestroyInstance'), fns.join(' '));
      // Linux ran no exit code at all; Windows detached the SDK and called it no more.
      assert.strictEqual(fns[fns.length - 1] === 'Detach', windows, fns.join(' '));
      assertNoOverlaps(r.journal);
    });
  }
});
