// Runs a script in a Node 10 child with the Ostrafen module, in a folder of its own that
// holds the stand-in CPUID SDK under DllSDK, a scenario file and the SDK's call journal.
const fs = require('node:fs');
const path = require('node:path');
const { runModule, tempFolder, windows } = require('./node10');

const FLAGS = new Set(['OVERLAP', 'BAD-INSTANCE', 'BEFORE-INIT', 'AFTER-DETACH', 'WITHHELD', 'UNKNOWN', 'NO-ROOM']);

// The journal's calls: { tid, fn, args, flags }; null when no call was made.
function readJournal(file) {
  if (!fs.existsSync(file)) return null;
  return fs.readFileSync(file, 'utf8').split(/\r?\n/).filter(Boolean).map((line) => {
    const [, tid, fn, rest] = line.match(/^(\d+) (\w+)(.*)$/);
    const words = rest.match(/"[^"]*"|\S+/g) || [];
    return {
      tid: Number(tid), fn,
      args: words.filter((w) => !FLAGS.has(w)).map((w) => (w[0] === '"' ? w.slice(1, -1) : Number(w))),
      flags: words.filter((w) => FLAGS.has(w)),
    };
  });
}

// Script text that defines refreshes(): the SDK refreshes so far, read from the journal; and
// waitFor(done, ms): resolves true once done() holds, false when ms pass first. Tests wait for
// counts rather than count within a fixed time, so a busy machine slows them but fails none.
const SCRIPT_HELPERS = `
function refreshes() {
  try {
    return require('fs').readFileSync(process.env.ORVEL_CPUIDSDK_JOURNAL, 'utf8')
      .split('\\n').filter((l) => / RefreshInformation/.test(l)).length;
  } catch (e) { return 0; }
}
function waitFor(done, ms) {
  const deadline = Date.now() + ms;
  return new Promise((resolve) => {
    const check = () => (done() ? resolve(true) : Date.now() > deadline ? resolve(false) : setTimeout(check, 5));
    check();
  });
}`;

// sdk: 'standin', 'without_query' (a library without "QueryInterface") or 'none';
// folderName: the current folder's name, below the one that holds the scenario and the
// journal (whose paths the stand-in reads in the ANSI code page).
function runOstrafen(body, { scenario = '', sdk = 'standin', timeout, host, folderName } = {}) {
  const files = tempFolder();
  const cwd = folderName ? path.join(files, folderName) : files;
  if (folderName) fs.mkdirSync(cwd);
  const scenarioFile = path.join(files, 'scenario.txt');
  const journalFile = path.join(files, 'journal.txt');
  fs.writeFileSync(scenarioFile, scenario);
  if (sdk !== 'none') {
    const library = sdk === 'standin' ? process.env.CPUIDSDK : process.env.CPUIDSDK_WITHOUT_QUERY;
    fs.mkdirSync(path.join(cwd, 'DllSDK'));
    // Windows finds a library's dependencies beside its real file: copy it there.
    if (windows) fs.copyFileSync(library, path.join(cwd, 'DllSDK', 'cpuidsdk64.dll'));
    else fs.symlinkSync(library, path.join(cwd, 'DllSDK', 'cpuidsdk64.dll'));
  }
  const result = runModule('OSTRAFEN', `${SCRIPT_HELPERS}\n${body}`, {
    cwd, timeout, host,
    env: { ORVEL_CPUIDSDK_SCENARIO: scenarioFile, ORVEL_CPUIDSDK_JOURNAL: journalFile },
  });
  return { ...result, journal: readJournal(journalFile) };
}

// The script thread's id as the journal gives it: on Linux the process id (the main
// thread's), on Windows the thread of the first call, which "Initialization" makes.
function scriptThread(journal, pid) {
  return windows ? journal[0].tid : pid;
}

module.exports = { runOstrafen, scriptThread };
