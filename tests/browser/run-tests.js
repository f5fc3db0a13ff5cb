// Runs the test files one after another (each starts its own program and Chromium; in
// parallel they would compete for the machine and time out on a small one), each file at
// most ten minutes. Through run() rather than the test runner's command-line options,
// since Node 18 has neither --test-concurrency nor --test-timeout.
'use strict';

// The test runner's run() and reporters came with Node 18.17 (Debian 12 has 18.19).
const [major, minor] = process.versions.node.split('.').map(Number);
if (major < 18 || (major === 18 && minor < 17)) {
  console.error(`The browser tests need Node.js 18.17 or later; this is ${process.version}.`);
  process.exit(1);
}

const path = require('node:path');
const fs = require('node:fs');
const { run } = require('node:test');
const reporters = require('node:test/reporters');

const dir = path.join(__dirname, 'test');
const files = fs.readdirSync(dir).filter((f) => f.endsWith('.test.js')).sort().map((f) => path.join(dir, f));
const stream = run({ files, concurrency: 1, timeout: 10 * 60 * 1000 });
stream.on('test:fail', () => { process.exitCode = 1; });
stream.compose(new reporters.spec()).pipe(process.stdout);
