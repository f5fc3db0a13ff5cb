// The page when the program goes away, and the page opened from a file (which the
// program refuses).
'use strict';
const { it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const h = require('../lib/harness');

const PAGE_FILE = pathToFileURL(path.join(h.ROOT, 'build/native/generated/index.html')).href;
const DEFAULT_PORT_BASE = 'http://127.0.0.1:41990';

let browser;
before(async () => { browser = await h.launchBrowser(); });
after(async () => { await browser?.close(); });

it('keeps what the user typed and the last output when the program stops', async () => {
  const program = await h.startProgram();
  try {
    const { page, calls } = await h.openPage(browser.context, program.url);
    await page.click('#navTabs .tab[data-tab="converter"]');
    await page.click('#btnSampleUnicode');
    await page.waitForFunction(() => document.getElementById('convOutput').value !== '');
    const output = await page.inputValue('#convOutput');
    const stats = await page.textContent('#convStats');
    const sample = await page.inputValue('#convInput');

    await program.stop();
    const before = calls.length;
    await page.locator('#convInput').press('End');
    await page.locator('#convInput').pressSequentially(' ଓଡ଼ିଆ', { delay: 20 });
    await h.waitFor(() => calls.filter((c) => c.path === '/api/convert').length >= 2 && calls.length > before, 'the failed calls');
    await h.sleep(300);
    assert.equal(await page.inputValue('#convInput'), sample + ' ଓଡ଼ିଆ');
    assert.equal(await page.inputValue('#convOutput'), output);
    assert.equal(await page.textContent('#convStats'), stats);

    // Nothing else breaks or reports an error: the pill stays, choices stay, tabs still switch.
    await page.click('#navTabs .tab[data-tab="typing"]');
    const pill = await page.textContent('#hookLabel');
    await page.click('#btnToggleHook');
    await page.selectOption('#selectEncoding', 'srilipi');
    await page.fill('#sandboxInput', 'kaNa');
    await h.sleep(300);
    assert.equal(await page.textContent('#hookLabel'), pill);
    assert.equal(await page.inputValue('#selectEncoding'), 'srilipi');
    assert.equal(await page.inputValue('#sandboxInput'), 'kaNa');
    assert.doesNotMatch(await page.locator('body').innerText(), /error|failed|unreachable/i);

    await page.click('#navTabs .tab[data-tab="appearance"]');
    await page.click('#modeCardLight');
    assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--bg').trim()), '#f4f5f7');
    await page.close();
  } finally {
    await program.cleanup();
  }
});

it('opened from a file, is refused by the program and changes nothing', async () => {
  const program = await h.startProgram();
  const page = await browser.context.newPage();
  try {
    // Port 41990 may belong to anything on this machine: the requests meant for it are
    // taken to the program started above instead, as the browser sent them. A page
    // opened from a file sends Origin "null", as a sandboxed frame of any web page does,
    // so the program answers every one of them 403.
    const seen = [];
    await page.route(DEFAULT_PORT_BASE + '/**', async (route) => {
      const req = route.request();
      const reply = await route.fetch({ url: program.url + new URL(req.url()).pathname });
      seen.push(req.method() + ' ' + new URL(req.url()).pathname + ' ' + reply.status());
      await route.fulfill({ response: reply });
    });
    const before = await h.api(program.url, 'GET', '/api/state');
    await page.goto(PAGE_FILE);
    await h.waitFor(() => seen.some((s) => s.startsWith('GET /api/state ')), 'the state request');
    await page.click('#btnToggleHook');
    await page.selectOption('#selectEncoding', 'srilipi');
    await h.sleep(500);
    assert.ok(seen.length > 0 && seen.every((s) => s.endsWith(' 403')), seen.join(', '));
    assert.equal(await page.textContent('#footerBuildInfo'), 'Quillmark Desktop · Frameless 6px UI');
    const after = await h.api(program.url, 'GET', '/api/state');
    assert.deepEqual(after.config, before.config);
    assert.deepEqual(after.appearance, before.appearance);
  } finally {
    await page.close();
    await program.cleanup();
  }
});

it('renders its initial texts when the program cannot be reached at all', async () => {
  const page = await browser.context.newPage();
  try {
    await page.route(DEFAULT_PORT_BASE + '/**', (route) => route.abort('connectionrefused'));
    await page.goto(PAGE_FILE);
    await h.sleep(500);
    const t = (sel) => page.textContent(sel);
    assert.equal(await t('#footerBuildInfo'), 'Quillmark Desktop · Frameless 6px UI');
    assert.equal(await t('#fontCountBadge'), 'Scanning Fonts...');
    assert.equal(await t('#lastTargetAppLabel'), 'Target: Auto-detect');
    assert.equal(await t('#previewUnicode'), 'ମୁଁ ଆଜି କଣ ଖାଇବି?');
    assert.equal(await t('#previewEncoded'), 'ମୁଁ ଆଜି କଣ ଖାଇବି?');
    assert.equal(await t('#vcDictVer'), '2026.10.1');
    assert.equal(await t('#opacityValLabel'), '82%');
    assert.equal(await t('#convStats'), '0 chars');
    assert.equal(await t('#hookLabel'), 'OD');
    assert.equal(await page.inputValue('#sandboxInput'), 'mun aaji kaNa khaibi?');
    assert.deepEqual(await page.locator('#selectInstalledFont option').allTextContents(), ['Nirmala UI [Unicode]']);
    assert.equal(await page.isChecked('#chkAutoApplyFont'), true);
    assert.equal(await page.isChecked('#chkOpaqueHover'), true);
    assert.equal(await page.isChecked('#chkOdiaNumerals'), false);
  } finally {
    await page.close();
  }
});
