// The Windows builds of Tessaline and Ostrafen at work in Windows node.exe 10 (run by
// run_windows under Wine): a key chord seen by a focused window, a hidden start seen by the
// program started, the tick, and GetDeviceInfo over the stand-in SDK. Node 10 syntax.
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');

const files = {};
for (const name of ['TESSALINE', 'OSTRAFEN', 'CPUIDSDK', 'RECORD_START', 'KEY_WINDOW', 'OUT']) {
  files[name] = path.resolve(process.env[name]);
}
const out = files.OUT;

function sleep(ms) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
}

function waitFor(file, ms) {
  for (const end = Date.now() + ms; !fs.existsSync(file) && Date.now() < end;) sleep(20);
}

const tessaline = require(files.TESSALINE);
console.log('Tessaline.node:', Object.keys(tessaline).join(', '));

const keys = path.join(out, 'keys.txt');
const window = spawn(files.KEY_WINDOW, [keys, '20000'], { stdio: 'ignore' });
waitFor(`${keys}.ready`, 20000);
process.chdir(out);
tessaline.ShowDebug(1);
tessaline.Tessaline(0x11, 0x10, 0x41);  // Ctrl+Shift+A
sleep(300);
window.kill();
console.log('key messages that the focused window received (message, key, extended, released, time):');
console.log(fs.readFileSync(keys, 'utf8').trim());

process.env.ORVEL_RECORD = path.join(out, 'started.jsonl');
tessaline.Executefile(files.RECORD_START);
waitFor(process.env.ORVEL_RECORD, 10000);
sleep(300);
console.log('the hidden start, as the started program recorded it:');
console.log(fs.readFileSync(process.env.ORVEL_RECORD, 'utf8').trim());

let ticks = 0;
tessaline.SetCallback(() => { ticks++; });
setTimeout(() => {
  console.log(`ticks in two seconds: ${ticks}`);
  console.log('the daily log:');
  const logs = path.join(out, 'log');
  for (const file of fs.readdirSync(logs)) console.log(fs.readFileSync(path.join(logs, file), 'latin1').trim());

  fs.mkdirSync(path.join(out, 'DllSDK'));
  fs.copyFileSync(files.CPUIDSDK, path.join(out, 'DllSDK', 'cpuidsdk64.dll'));
  const ostrafen = require(files.OSTRAFEN);
  console.log('Ostrafen.node:', Object.keys(ostrafen).join(', '));
  console.log('Initialization():', ostrafen.Initialization());
  ostrafen.ChangeTntervalTime(100);
  setTimeout(() => {
    console.log('GetDeviceInfo() after the poll thread refreshed a few times:');
    console.log(JSON.stringify(ostrafen.GetDeviceInfo(), null, 2));
    process.exit(0);
  }, 500);
}, 2000);
