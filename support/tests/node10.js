// Runs a script in a Node 10 child with a support module, in a folder of its own. On
// Windows the child is Windows node.exe under Wine, whose output goes through files: it
// fails on a pipe.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const windows = process.platform === 'win32';
// The run's ANSI code page is UTF-8 (set up by the test's runner).
const utf8CodePage = process.env.ORVEL_ANSI_CODE_PAGE === '65001';
// Files named by the build as Unix paths; the runner starts on the drive that maps the Unix
// root, so resolving gives paths that hold in any current folder of the children.
if (windows) {
  for (const name of ['NODE10', 'TESSALINE', 'OSTRAFEN', 'CPUIDSDK', 'CPUIDSDK_WITHOUT_QUERY',
    'RECORD_START', 'KEY_WINDOW']) {
    if (process.env[name]) process.env[name] = path.resolve(process.env[name]);
  }
}
// Sanitizer builds need their runtime loaded first in any host.
const preloadEnv = process.env.NODE10_PRELOAD ? { LD_PRELOAD: process.env.NODE10_PRELOAD } : {};

function tempFolder() {
  return fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'support-')));
}

// spawnSync with the output collected from files, as Windows node.exe needs under Wine.
function spawnWithFiles(host, args, options) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'output-'));
  const files = [path.join(folder, 'out.txt'), path.join(folder, 'err.txt')];
  const fds = files.map((file) => fs.openSync(file, 'w'));
  const result = spawnSync(host, args, { ...options, stdio: ['ignore', ...fds] });
  fds.forEach((fd) => fs.closeSync(fd));
  const [stdout, stderr] = files.map((file) => fs.readFileSync(file, 'utf8'));
  try {
    fs.rmSync(folder, { recursive: true, force: true, maxRetries: 5 });
  } catch {
    // A program that the child started may still hold the files; the folder is temporary.
  }
  return { ...result, stdout, stderr };
}

// A child that Wine could not start at all: an error and no exit status, not a time-out.
function notStarted(result) {
  return result.error !== undefined && result.status === null && result.error.code !== 'ETIMEDOUT';
}

// spawnSync of a host with its output as text. Under Wine a child that could not be started
// is started once more (it ran nothing). Why a child has no exit status goes into stderr, so
// that a check showing stderr names it.
function spawnHost(host, args, { cwd, env = {}, timeout = 60000 } = {}) {
  const options = { cwd, timeout, env: { ...process.env, ...preloadEnv, ...env } };
  if (!windows) return spawnSync(host, args, { ...options, encoding: 'utf8' });
  let result = spawnWithFiles(host, args, options);
  if (notStarted(result)) {
    console.error(`# Wine could not start ${path.basename(host)} (${result.error.message}); starting it again`);
    result = spawnWithFiles(host, args, options);
  }
  if (result.status === null) {
    result.stderr += `\nno exit status: ${result.error ? result.error.message : `signal ${result.signal}`}`;
  }
  return result;
}

// `body` runs after `const m = require(<the module named by the environment variable>)`;
// it must stay Node 10 syntax.
function runModule(variable, body,
  { cwd = tempFolder(), env = {}, timeout = 60000, host = process.env.NODE10 } = {}) {
  const script = `const m = require(process.env.${variable});\n${body}`;
  const result = spawnHost(host, ['-e', script], { cwd, env, timeout });
  return { ...result, cwd };
}

function runTessaline(body, options) {
  return runModule('TESSALINE', body, options);
}

// The last line of the child's output, as JSON.
function lastJson(result) {
  const lines = result.stdout.trim().split(/\r?\n/);
  return JSON.parse(lines[lines.length - 1]);
}

// Every log file below `cwd`/log with its lines (line ends kept apart).
function readLogs(cwd) {
  const folder = path.join(cwd, 'log');
  if (!fs.existsSync(folder)) return null;
  const files = {};
  for (const name of fs.readdirSync(folder)) {
    files[name] = fs.readFileSync(path.join(folder, name), 'latin1').split('\r\n');
  }
  return files;
}

// The messages of all log lines below `cwd`, without their time prefix.
function logMessages(cwd) {
  const files = readLogs(cwd) || {};
  return Object.values(files).flat().filter(Boolean).map((line) => line.slice(17));
}

module.exports = {
  windows, utf8CodePage, tempFolder, spawnHost, runModule, runTessaline, lastJson, readLogs, logMessages,
};
