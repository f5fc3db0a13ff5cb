// The page when the program goes away, and the page opened from a file.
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

it('opened from a file, talks to the program on port 41990', async () => {
  const program = await h.startProgram();
  const page = await browser.context.newPage();
  try {
    // Port 41990 may belong to anything on this machine: the requests meant for it are
    // answered by the program started above instead.
    const seen = [];
    await page.route(DEFAULT_PORT_BASE + '/**', async (route) => {
      const req = route.request();
      seen.push(req.method() + ' ' + new URL(req.url()).pathname);
      const reply = await route.fetch({ url: program.url + new URL(req.url()).pathname });
      await route.fulfill({ response: reply });
    });
    await page.goto(PAGE_FILE);
    await page.waitForFunction(() => document.getElementById('footerBuildInfo').textContent.startsWith('Quillmark Desktop v'));
    const s = await h.api(program.url, 'GET', '/api/state');
    assert.equal(await page.textContent('#headerVerBadge'), 'v' + s.version);
    assert.ok(seen.includes('GET /api/state'));
    assert.ok(seen.includes('POST /api/window/frame'));

    await page.fill('#sandboxInput', 'odia');
    const want = await h.api(program.url, 'POST', '/api/preview-typing',
      { raw_input: 'odia', layout: 'phonetic', encoding: 'unicode', odia_numerals: true });
    await h.waitFor(async () => (await page.textContent('#previewUnicode')) === want.unicode_output, 'the preview');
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
