// Starts the native headless program and Debian's Chromium for the page tests, and cleans both up.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require('playwright-core');

const ROOT = path.resolve(__dirname, '../../..');
const PROGRAM = process.env.QM_PROGRAM || path.join(ROOT, 'build/native/desktop/quillmark');
const SCREENSHOTS = path.join(__dirname, '../screenshots');

// Programs still running when this process ends, however it ends, are killed with it.
const running = new Set();
const killAll = () => { for (const p of running) p.kill('SIGKILL'); };
process.on('exit', killAll);
for (const signal of ['SIGINT', 'SIGTERM']) process.once(signal, () => { killAll(); process.exit(1); });

function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// A port that is free right now; the program takes the first free one from it upwards anyway.
function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.on('error', reject);
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

// Writes a fontconfig file that sees only the given folders, so the font lists are the same on
// every machine whatever is installed system-wide.
function fontconfigFor(dirs, home) {
  const file = path.join(home, 'fonts.conf');
  const body = ['<?xml version="1.0"?>', '<!DOCTYPE fontconfig SYSTEM "fonts.dtd">', '<fontconfig>',
    ...dirs.map((d) => `  <dir>${d}</dir>`), `  <cachedir>${path.join(home, 'fc-cache')}</cachedir>`, '</fontconfig>', ''];
  fs.writeFileSync(file, body.join('\n'));
  return file;
}

/**
 * Starts `quillmark --headless` on a free port with its own APPDATA and HOME.
 * options.fontDirs: folders fontconfig may see (default: the system's Noto Sans Oriya only).
 */
async function startProgram(options = {}) {
  const home = tempDir('qm-home-');
  const base = await freePort();
  const fontDirs = options.fontDirs || [path.dirname(findNotoOriya())];
  const env = {
    ...process.env, QUILLMARK_UI_PORT: String(base), APPDATA: home, HOME: home,
    XDG_CACHE_HOME: path.join(home, '.cache'), XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_DATA_HOME: path.join(home, '.local/share'), FONTCONFIG_FILE: fontconfigFor(fontDirs, home),
  };
  if (!fs.existsSync(PROGRAM)) throw new Error('build the native program first: ' + PROGRAM);
  const proc = spawn(PROGRAM, ['--headless'], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  running.add(proc);
  let output = '';
  proc.stdout.on('data', (d) => { output += d; });
  proc.stderr.on('data', (d) => { output += d; });
  const exited = new Promise((resolve) => proc.once('exit', resolve));
  exited.then(() => running.delete(proc));

  const stop = async () => {
    if (proc.exitCode === null && proc.signalCode === null) {
      proc.kill('SIGTERM');
      const timer = setTimeout(() => proc.kill('SIGKILL'), 3000);
      await exited;
      clearTimeout(timer);
    }
  };
  const cleanup = async () => {
    await stop();
    fs.rmSync(home, { recursive: true, force: true });
  };

  // The banner names the bound port; stdout may be block-buffered when piped, so also probe the base port.
  const deadline = Date.now() + 20000;
  let url = null;
  while (!url) {
    const m = /Settings & UI\s*:\s*(http:\/\/127\.0\.0\.1:\d+)/.exec(output);
    if (m) url = m[1];
    else if (await answers(`http://127.0.0.1:${base}`)) url = `http://127.0.0.1:${base}`;
    else if (proc.exitCode !== null || Date.now() > deadline) {
      await cleanup();
      throw new Error('the program did not come up:\n' + output);
    } else await sleep(100);
  }
  return { url, home, proc, stop, cleanup, output: () => output };
}

async function answers(base) {
  try {
    const res = await fetch(base + '/api/state', { signal: AbortSignal.timeout(1000) });
    return res.ok;
  } catch {
    return false;
  }
}

function findNotoOriya() {
  const candidates = ['/usr/share/fonts/truetype/noto/NotoSansOriya-Regular.ttf'];
  const found = candidates.find((f) => fs.existsSync(f));
  if (!found) throw new Error('Noto Sans Oriya is missing (Debian package fonts-noto-core)');
  return found;
}

function findChromium() {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch { /* keep looking */ }
    }
  }
  throw new Error('chromium is not on PATH (Debian package chromium)');
}

const isLoopback = (url) => url.protocol === 'file:' || url.protocol === 'data:' || url.protocol === 'about:'
  || url.hostname === '127.0.0.1';

/** A fresh Chromium profile with the page's viewport; nothing but loopback reaches the network. */
async function launchBrowser() {
  const profile = tempDir('qm-chromium-');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    // Playwright adds --no-sandbox when the sandbox is off; root cannot run the sandbox.
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
    viewport: { width: 540, height: 290 },
    timeout: 30000,
  });
  context.setDefaultTimeout(10000);
  await context.route((url) => !isLoopback(url), (route) => route.abort());
  return {
    context,
    async close() {
      await context.close().catch(() => {});
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** Records every API request a page makes: { method, path, body }. */
function recordApi(page) {
  const calls = [];
  const open = new Set();
  const settle = (req) => open.delete(req);
  page.on('request', (req) => {
    const u = new URL(req.url());
    if (!u.pathname.startsWith('/api/')) return;
    open.add(req);
    if (req.method() === 'OPTIONS') return;
    let body = null;
    try { body = req.postData() ? JSON.parse(req.postData()) : null; } catch { body = req.postData(); }
    calls.push({ method: req.method(), path: u.pathname, url: req.url(), body });
  });
  page.on('requestfinished', settle);
  page.on('requestfailed', settle);
  // A request still on its way when a test ends would reach the program after the next test's reset.
  page.apiSettled = (timeout = 5000) => waitFor(() => open.size === 0, 'the page\'s API requests to finish', timeout);
  return calls;
}

/** Closes a page once the requests it has made are answered. */
async function closePage(page) {
  await page.apiSettled?.();
  await page.close();
}

async function api(base, method, route, body) {
  const init = { method, signal: AbortSignal.timeout(5000) };
  if (body !== undefined) {
    init.headers = { 'Content-Type': 'application/json' };
    init.body = JSON.stringify(body);
  }
  const res = await fetch(base + route, init);
  return res.json();
}

async function waitFor(check, what, timeout = 5000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > deadline) throw new Error('timed out waiting for ' + what);
    await sleep(50);
  }
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Opens the settings page and waits until the state reply has been applied. */
async function openPage(context, url) {
  const page = await context.newPage();
  const calls = recordApi(page);
  await page.goto(url);
  await page.waitForFunction(() => document.getElementById('footerBuildInfo').textContent.startsWith('Quillmark Desktop v'));
  return { page, calls };
}

/** The program's defaults, so each test starts from the same configuration and appearance. */
async function resetProgram(url) {
  await api(url, 'POST', '/api/config', { enabled: false, layout: 'phonetic', encoding: 'unicode', odia_numerals: true });
  await api(url, 'POST', '/api/appearance', DEFAULT_APPEARANCE);
  await api(url, 'POST', '/api/preferences', DEFAULT_PREFERENCES);
}
const DEFAULT_PREFERENCES = { remember_typing: false, start_enabled: false, toggle_key: 'ctrl_space', off_in_programs: [], pause_full_screen: false };
const DEFAULT_APPEARANCE = { mode: 'dark', color_theme: 'charcoal', transparent: false, opacity_percent: 82, opaque_on_hover: true };

module.exports = {
  ROOT, SCREENSHOTS, DEFAULT_APPEARANCE, DEFAULT_PREFERENCES, startProgram, openPage, closePage, resetProgram, launchBrowser, recordApi, api, waitFor, sleep, tempDir, findNotoOriya,
};
