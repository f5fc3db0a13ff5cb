// Pictures of every tab in dark and light mode, for people to look at (tests/browser/screenshots/).
'use strict';
const { it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('../lib/harness');

let program;
let browser;

before(async () => {
  program = await h.startProgram();
  browser = await h.launchBrowser();
  await h.resetProgram(program.url);
});
after(async () => {
  await browser?.close();
  await program?.cleanup();
});

it('takes a screenshot of each tab in dark and light mode', async () => {
  fs.mkdirSync(h.SCREENSHOTS, { recursive: true });
  const { page } = await h.openPage(browser.context, program.url);
  // Something in the converter, so its panes show real text.
  await page.click('#navTabs .tab[data-tab="converter"]');
  await page.click('#btnSampleUnicode');
  await page.waitForFunction(() => document.getElementById('convOutput').value !== '');
  // And words in the personal dictionary, so its list shows rows.
  for (const [roman, odia] of [['bhauni', 'ଭଉଣୀ'], ['dwara', 'ଦ୍ୱାରା'], ['samasta', 'ସମସ୍ତ']]) {
    await h.api(program.url, 'POST', '/api/dictionary/add', { roman, odia });
  }
  await page.click('#navTabs .tab[data-tab="typing"]');
  await page.waitForFunction(() => !document.getElementById('fontCountBadge').textContent.startsWith('Scanning'));

  for (const mode of ['dark', 'light']) {
    if (mode === 'light') await page.click('#btnQuickTheme');
    for (const tab of ['typing', 'appearance', 'converter', 'words', 'info']) {
      await page.click(`#navTabs .tab[data-tab="${tab}"]`);
      await page.mouse.move(0, 0);
      await page.evaluate(() => document.fonts.ready);
      await page.waitForTimeout(200); // let the 0.12 s colour transitions finish
      const file = path.join(h.SCREENSHOTS, `${tab}-${mode}.png`);
      await page.screenshot({ path: file });
      assert.ok(fs.statSync(file).size > 1000);
    }
  }
  // The light pictures really are light: the shell takes the light background.
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('appShell')).backgroundColor), 'rgb(244, 245, 247)');
  await page.close();
});
