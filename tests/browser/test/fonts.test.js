// Font lists and font selection with legacy fonts installed.
'use strict';
const { it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const h = require('../lib/harness');

// One family's name carries markup: it must show as text, never become an element.
const LEGACY = ['AkrutiOriSarala', 'AkrutiOri06Aprant', 'Sarala <img src=x onerror="window.pwned=1">'];

let program;
let browser;
let fontDir;

before(async () => {
  fontDir = h.tempDir('qm-fonts-');
  const noto = h.findNotoOriya();
  fs.copyFileSync(noto, path.join(fontDir, 'NotoSansOriya-Regular.ttf'));
  LEGACY.forEach((family, i) => {
    execFileSync('/usr/bin/python3', [path.join(__dirname, '../lib/rename-font.py'), noto, path.join(fontDir, `legacy${i}.ttf`), family]);
  });
  program = await h.startProgram({ fontDirs: [fontDir] });
  browser = await h.launchBrowser();
});
after(async () => {
  await browser?.close();
  await program?.cleanup();
  if (fontDir) fs.rmSync(fontDir, { recursive: true, force: true });
});

it('lists legacy fonts as chips and list entries, names shown as plain text', async () => {
  const { page } = await h.openPage(browser.context, program.url);
  const s = await h.api(program.url, 'GET', '/api/state');
  const legacy = s.fonts.akruti_and_legacy_fonts.map((f) => f.name);
  assert.deepEqual([...legacy].sort(), [...LEGACY].sort());

  await page.waitForFunction(() => !document.getElementById('fontCountBadge').textContent.startsWith('Scanning'));
  assert.equal(await page.textContent('#fontCountBadge'), '1 Unicode · 3 Akruti');
  assert.equal(await page.textContent('#akrutiFontCount'), '3');
  assert.deepEqual(await page.locator('#akrutiFontList .font-chip').allTextContents(), legacy);
  assert.deepEqual(await page.locator('#selectInstalledFont optgroup').nth(1).locator('option').allTextContents(),
    legacy.map((n) => n + ' [Akruti]'));
  assert.equal(await page.locator('#akrutiFontList .note').count(), 0);
  assert.equal(await page.locator('img').count(), 0);
  assert.equal(await page.evaluate(() => window.pwned), undefined);
  await h.closePage(page);
});

it('selecting a legacy font switches the encoding and the preview to it', async () => {
  const { page, calls } = await h.openPage(browser.context, program.url);
  const selects = () => calls.filter((c) => c.path === '/api/fonts/select');

  await page.click('#akrutiFontList .font-chip:text-is("AkrutiOri06Aprant")');
  await h.waitFor(() => selects().length === 1, 'the selection');
  assert.deepEqual(selects()[0].body, { font_name: 'AkrutiOri06Aprant', auto_apply_to_apps: true });
  await h.waitFor(async () => (await page.inputValue('#selectEncoding')) === 'akruti06', 'the implied encoding');
  assert.equal(await page.locator('#akrutiFontList .font-chip.active').textContent(), 'AkrutiOri06Aprant');
  assert.equal(await page.inputValue('#selectInstalledFont'), 'AkrutiOri06Aprant');
  const want = await h.api(program.url, 'POST', '/api/preview-typing',
    { raw_input: await page.inputValue('#sandboxInput'), layout: 'phonetic', encoding: 'akruti06', odia_numerals: true });
  await h.waitFor(async () => (await page.textContent('#previewEncoded')) === want.encoded_output, 'the Akruti 06 preview');
  assert.equal((await h.api(program.url, 'GET', '/api/state')).config.encoding, 'akruti06');

  // Picking from the list, then syncing it again with the button.
  await page.selectOption('#selectInstalledFont', 'Noto Sans Oriya');
  await h.waitFor(async () => (await page.inputValue('#selectEncoding')) === 'unicode', 'back to Unicode');
  await page.click('#btnApplyFontNow');
  await h.waitFor(() => selects().length === 3, 'the sync');
  assert.deepEqual(selects().map((c) => c.body.font_name), ['AkrutiOri06Aprant', 'Noto Sans Oriya', 'Noto Sans Oriya']);
  assert.equal((await h.api(program.url, 'GET', '/api/state')).fonts.active_font, 'Noto Sans Oriya');
  await h.closePage(page);
});
