// Runs a script in a Node 10 child with a support module, in a folder of its own.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

// Sanitizer builds need their runtime loaded first in any host.
const preloadEnv = process.env.NODE10_PRELOAD ? { LD_PRELOAD: process.env.NODE10_PRELOAD } : {};

function tempFolder() {
  return fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'support-')));
}

// `body` runs after `const m = require(<the module named by the environment variable>)`;
// it must stay Node 10 syntax.
function runModule(variable, body, { cwd = tempFolder(), env = {}, timeout = 60000 } = {}) {
  const script = `const m = require(process.env.${variable});\n${body}`;
  const result = spawnSync(process.env.NODE10, ['-e', script], {
    cwd, encoding: 'utf8', timeout, env: { ...process.env, ...preloadEnv, ...env },
  });
  return { ...result, cwd };
}

function runTessaline(body, options) {
  return runModule('TESSALINE', body, options);
}

// The last line of the child's output, as JSON.
function lastJson(result) {
  const lines = result.stdout.trim().split('\n');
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

module.exports = { tempFolder, runModule, runTessaline, lastJson, readLogs, logMessages };
