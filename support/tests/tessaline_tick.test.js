// The 50 ms script tick seen from script in Node 10 children: rate, receiver, argument,
// replacing the function, a blocked loop, queued work after each call, and exits.
const { test } = require('node:test');
const assert = require('node:assert');
const { runTessaline, lastJson } = require('./node10');

// Runs `body` with `calls` (times in ms since start) and `now()` available; `done(extra)`
// prints the result and ends the child.
function tick(body) {
  const r = runTessaline(`
    const t0 = process.hrtime();
    function now() { const d = process.hrtime(t0); return d[0] * 1e3 + d[1] / 1e6; }
    function done(extra) { console.log(JSON.stringify(extra)); process.exit(0); }
    ${body}`);
  assert.strictEqual(r.status, 0, r.stderr);
  return lastJson(r);
}

test('about 20 calls a second, each with a fresh empty object and the global receiver', () => {
  const out = tick(`
    const args = [], receivers = [];
    m.SetCallback(function (arg) { args.push(arg); receivers.push(this); });
    setTimeout(() => {
      const fresh = new Set(args).size === args.length;
      done({
        count: args.length, fresh,
        empty: args.every((a) => Object.keys(a).length === 0 && Object.getPrototypeOf(a) === Object.prototype),
        global: receivers.every((r) => r === global),
      });
    }, 2000);`);
  assert.ok(out.count >= 30 && out.count <= 50, `${out.count} calls in 2 s`);
  assert.ok(out.fresh, 'an object was handed over twice');
  assert.ok(out.empty);
  assert.ok(out.global);
});

test('a second SetCallback replaces the function and keeps one timer', () => {
  const out = tick(`
    let f = 0, fLate = 0, g = 0, replaced = false;
    m.SetCallback(() => { f++; if (replaced) fLate++; });
    setTimeout(() => {
      replaced = true;
      m.SetCallback(() => g++);
      setTimeout(() => done({ f, fLate, g }), 1000);
    }, 500);`);
  assert.ok(out.f >= 5, `f called ${out.f} times`);
  assert.strictEqual(out.fLate, 0);
  assert.ok(out.g >= 12 && out.g <= 28, `g called ${out.g} times in 1 s`);
});

test('values that are no function are kept but never called', () => {
  const out = tick(`
    let f = 0, afterNull = 0, nulled = false;
    m.SetCallback(42);
    setTimeout(() => {
      m.SetCallback(() => { f++; if (nulled) afterNull++; });
      setTimeout(() => {
        nulled = true;
        m.SetCallback(null);
        setTimeout(() => done({ f, afterNull }), 400);
      }, 400);
    }, 300);`);
  assert.ok(out.f >= 3, `f called ${out.f} times`);
  assert.strictEqual(out.afterNull, 0);
});

test('a blocked loop receives every tick of that time afterwards, one call each', () => {
  const out = tick(`
    const times = [];
    let blockEnd = 0;
    m.SetCallback(() => times.push(now()));
    setTimeout(() => {
      const until = now() + 500;
      while (now() < until) {}
      blockEnd = now();
      setTimeout(() => done({ times, blockEnd }), 300);
    }, 300);`);
  const burst = out.times.filter((t) => t >= out.blockEnd && t < out.blockEnd + 100);
  assert.ok(burst.length >= 7, `${burst.length} calls right after a 500 ms block`);
  assert.ok(out.times.length >= 14 && out.times.length <= 26, `${out.times.length} calls in 1.1 s`);
});

test('next-tick work and promise reactions run after each call', () => {
  const out = tick(`
    const seen = [];
    m.SetCallback(() => {
      seen.push('call');
      process.nextTick(() => seen.push('nextTick'));
      Promise.resolve().then(() => seen.push('promise'));
      if (seen.length >= 9) done({ seen });
    });
    setTimeout(() => {}, 10000);`);
  assert.deepStrictEqual(out.seen.slice(0, 9),
    ['call', 'nextTick', 'promise', 'call', 'nextTick', 'promise', 'call', 'nextTick', 'promise']);
});

test('an exception from the function is the host\'s uncaught exception; ticks go on', () => {
  const out = tick(`
    let calls = 0, caught = 0;
    process.on('uncaughtException', (e) => { if (e.message === 'tick failed') caught++; });
    m.SetCallback(() => { calls++; throw new Error('tick failed'); });
    setTimeout(() => done({ calls, caught }), 600);`);
  assert.ok(out.calls >= 5, `${out.calls} calls`);
  assert.strictEqual(out.caught, out.calls);
});

test('the host exits cleanly while the tick runs, with no call after its end', async (t) => {
  const late = `process.on('exit', () => { ended = true; });
    function f() { ticks++; if (ended) console.log('LATE CALL'); }`;
  const cases = [
    { name: 'natural end of the script', status: 0, natural: true,
      body: `m.SetCallback(f); setTimeout(() => {}, 300);` },
    { name: 'process.exit() from a timer', status: 0,
      body: `m.SetCallback(f); setTimeout(() => process.exit(0), 300);` },
    { name: 'process.exit() inside the function', status: 3,
      body: `m.SetCallback(() => { f(); if (ticks === 3) process.exit(3); });` },
    { name: 'exit with ticks still pending', status: 0,
      body: `m.SetCallback(() => { f(); const until = Date.now() + 200; while (Date.now() < until) {} setImmediate(() => process.exit(0)); });` },
    { name: 'natural end right after ticks were pending', status: 0, natural: true,
      body: `m.SetCallback(() => { f(); if (ticks === 2) { m.SetCallback(null); const until = Date.now() + 200; while (Date.now() < until) {} } });
             setTimeout(() => {}, 200);` },
    { name: 'uncaught exception from the function', status: 1,
      body: `m.SetCallback(() => { f(); throw new Error('tick failed'); });`, stderr: /tick failed/ },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      for (let run = 0; run < 3; run++) {
        // The tick alone does not keep the host running; a long timer does, but for the
        // natural ends.
        const keepAlive = c.natural ? '' : 'setTimeout(() => {}, 10000);';
        const r = runTessaline(`let ticks = 0, ended = false; ${late}
          process.on('exit', () => console.log('ticks', ticks));
          ${c.body}
          ${keepAlive}`);
        assert.strictEqual(r.status, c.status, r.stderr);
        assert.doesNotMatch(r.stdout, /LATE CALL/);
        assert.match(r.stdout, /ticks [1-9]/);
        assert.doesNotMatch(r.stderr, /Sanitizer|Segmentation|Abort|FATAL/);
        if (c.stderr) assert.match(r.stderr, c.stderr);
      }
    });
  }
});
