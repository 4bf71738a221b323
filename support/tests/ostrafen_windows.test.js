// What only the Windows build of Ostrafen shows, in Windows node.exe 10 children under
// Wine: the stand-in SDK as a DLL found by the system's library search, and its texts
// handed over as system strings through thousands of refreshes.
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const { lastJson, tempFolder, utf8CodePage } = require('./node10');
const { runOstrafen } = require('./ostrafen');

const MACHINE = `
device 4 "Processor \u00c6"
sensor 0x2000 "Package" 40
device 32 "Adapter\u2122"
sensor 0x2000 "GPU" 50
memory 16384 1600
`;

test('without DllSDK below the current folder the SDK beside the host program is used (code 64)', () => {
  const folder = tempFolder();
  const host = path.join(folder, 'orvel-host.exe');
  fs.copyFileSync(process.env.NODE10, host);
  fs.mkdirSync(path.join(folder, 'DllSDK'));
  fs.copyFileSync(process.env.CPUIDSDK, path.join(folder, 'DllSDK', 'cpuidsdk64.dll'));
  const r = runOstrafen(`
    const code = m.Initialization();
    console.log(JSON.stringify({ code, info: m.GetDeviceInfo() }));`, { sdk: 'none', scenario: MACHINE, host });
  assert.strictEqual(r.status, 0, r.stderr);
  const out = lastJson(r);
  assert.strictEqual(out.code, 64);
  // Started with an empty folder; no refresh after such a start, but memory is asked.
  const init = r.journal.find((c) => c.fn === 'Init');
  assert.deepStrictEqual(init.args, ['', 'DllSDK\\cpuidsdk64.dll', 0x7fffffff]);
  assert.ok(!r.journal.some((c) => c.fn === 'RefreshInformation'));
  assert.deepStrictEqual(out.info.DRAM, { MemorySize: 16384, Freqency: 1600 });
});

test('names pass intact through the SDK\'s system strings over many refreshes', () => {
  const r = runOstrafen(`
    m.Initialization();
    m.ChangeTntervalTime(0);
    waitFor(() => refreshes() >= 50, 15000).then(() => {
      const info = m.GetDeviceInfo();
      console.log(JSON.stringify({ refreshes: refreshes(), cpu: info.CPU.Name, gpu: info.GPU[0].Name }));
    });`, { scenario: MACHINE });
  assert.strictEqual(r.status, 0, r.stderr);
  const out = lastJson(r);
  assert.ok(out.refreshes >= 50, `${out.refreshes} refreshes`);
  assert.strictEqual(out.cpu, 'Processor \u00c6');
  assert.strictEqual(out.gpu, 'Adapter\u2122');
});

test('DllSDK below a folder that only UTF-8 spells is used where the ANSI code page is UTF-8', () => {
  const r = runOstrafen('console.log(JSON.stringify({ code: m.Initialization() }));',
    { scenario: MACHINE, folderName: '\u03a9\u7a0b\u5e8f\u{1F600}' });
  assert.strictEqual(r.status, 0, r.stderr);
  const { code } = lastJson(r);
  const folders = (r.journal || []).filter((c) => c.fn === 'Init').map((c) => c.args[0]);
  if (utf8CodePage) {
    assert.deepStrictEqual({ code, folders }, { code: 1, folders: [r.cwd] });
  } else {
    // The folder's name is unreadable: the search order finds the SDK, with no folder.
    assert.deepStrictEqual({ code, folders }, { code: 64, folders: [''] });
  }
});
