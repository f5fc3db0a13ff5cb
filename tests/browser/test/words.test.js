// The Words tab: the suggestion switches and the personal dictionary, as users meet them.
'use strict';
const { describe, it, before, after, beforeEach, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('../lib/harness');

let program;
let browser;
let page;

const api = (method, route, body) => h.api(program.url, method, route, body);
const settings = () => api('GET', '/api/suggestions');
const text = (sel) => page.locator(sel).textContent();
const rows = () => page.locator('#dictList li:not(.empty)').evaluateAll((lis) =>
  lis.map((li) => li.querySelector('.roman').textContent + '\t' + li.querySelector('.odia').textContent));
const savedFile = (name) => path.join(program.home, 'Quillmark', name);
const waitForText = (sel, want) =>
  h.waitFor(async () => (await text(sel)) === want, `${sel} to read "${want}"`);

async function openWords() {
  ({ page } = await h.openPage(browser.context, program.url));
  await page.click('#navTabs .tab[data-tab="words"]');
}

async function clearDictionary() {
  const { words } = await api('GET', '/api/dictionary?limit=1000');
  for (const w of words) await api('POST', '/api/dictionary/remove', w);
}

before(async () => {
  program = await h.startProgram();
  browser = await h.launchBrowser();
});
after(async () => {
  await browser?.close();
  await program?.cleanup();
});
beforeEach(async () => {
  await h.resetProgram(program.url);
  await clearDictionary();
});
afterEach(async () => {
  await h.closePage(page);
});

describe('suggestion switches', () => {
  it('show what the program holds and save each change', async () => {
    await api('POST', '/api/suggestions', { suggest: true, learn: false, best_first: true });
    await openWords();
    await h.waitFor(() => page.isChecked('#chkSuggest'), 'the switches to load');
    assert.deepEqual([await page.isChecked('#chkLearn'), await page.isChecked('#chkBestFirst')], [false, true]);

    await page.click('#chkLearn');
    await h.waitFor(async () => (await settings()).learn === true, 'learning on in the program');
    assert.deepEqual(JSON.parse(fs.readFileSync(savedFile('suggestions.json'), 'utf8')),
      { suggest: true, learn: true, best_first: true });

    // Without suggestions best-first has nothing to reorder: it stays as it was, but greyed.
    await page.click('#chkSuggest');
    await h.waitFor(async () => (await settings()).suggest === false, 'suggestions off in the program');
    assert.equal(await page.isDisabled('#chkBestFirst'), true);
    assert.deepEqual(await settings(), { suggest: false, learn: true, best_first: true });
    await page.click('#chkSuggest');
    await h.waitFor(async () => !(await page.isDisabled('#chkBestFirst')), 'best-first usable again');
  });
});

describe('personal dictionary', () => {
  it('adds from the form, says what happened, searches and removes', async () => {
    await openWords();
    await waitForText('#dictCount', '0 words');
    assert.match(await text('#dictList'), /No words yet/);

    // The words are typed, Enter adds the second one; the Roman field takes the keys again.
    await page.click('#dictRoman');
    await page.keyboard.type('bhauni');
    await page.click('#dictOdia');
    await page.keyboard.type('ଭଉଣୀ');
    await page.click('#btnDictAdd');
    await waitForText('#dictFeedback', 'Added bhauni → ଭଉଣୀ');
    assert.equal(await page.inputValue('#dictRoman'), '');
    await page.keyboard.type('dwara');
    await page.fill('#dictOdia', 'ଦ୍ୱାରା');
    await page.press('#dictOdia', 'Enter');
    await waitForText('#dictCount', '2 words');
    assert.deepEqual(await rows(), ['bhauni\tଭଉଣୀ', 'dwara\tଦ୍ୱାରା']);

    const cases = [
      { roman: 'bhauni', odia: 'ଭଉଣୀ', feedback: 'bhauni → ଭଉଣୀ is already there', error: false },
      { roman: 'two words', odia: 'ଭଉଣୀ', feedback: /roman must be printable ASCII/, error: true },
      { roman: 'samasta', odia: '', feedback: 'Type the Roman spelling and the Odia word', error: true },
    ];
    for (const c of cases) {
      await page.fill('#dictRoman', c.roman);
      await page.fill('#dictOdia', c.odia);
      await page.click('#btnDictAdd');
      await h.waitFor(async () => {
        const t = await text('#dictFeedback');
        return typeof c.feedback === 'string' ? t === c.feedback : c.feedback.test(t);
      }, `feedback for ${c.roman}`);
      assert.equal(await page.locator('#dictFeedback.error').count(), c.error ? 1 : 0, c.roman);
    }
    assert.equal(await text('#dictCount'), '2 words');

    await page.fill('#dictSearch', 'dwa');
    await h.waitFor(async () => (await rows()).length === 1, 'the search to narrow the list');
    assert.deepEqual(await rows(), ['dwara\tଦ୍ୱାରା']);
    await page.fill('#dictSearch', 'zzz');
    await waitForText('#dictList', 'No word matches “zzz”');
    await page.fill('#dictSearch', '');
    await h.waitFor(async () => (await rows()).length === 2, 'the whole list back');

    await page.click('#dictList li:first-child .remove');
    await waitForText('#dictCount', '1 word');
    assert.deepEqual(await rows(), ['dwara\tଦ୍ୱାରା']);
    assert.equal(await text('#dictFeedback'), 'Removed bhauni → ଭଉଣୀ');
    assert.equal(fs.readFileSync(savedFile('personal_dictionary.txt'), 'utf8').trim(), 'dwara\tଦ୍ୱାରା');
  });

  it('imports a roman<TAB>odia file, reports skipped lines, and exports the same format', async () => {
    await api('POST', '/api/dictionary/add', { roman: 'bhauni', odia: 'ଭଉଣୀ' });
    await openWords();
    await waitForText('#dictCount', '1 word');

    const file = 'bhauni\tଭଉଣୀ\nno tab on this line\nsamasta\tସମସ୍ତ\r\ndwara\tଦ୍ୱାରା\n';
    await page.setInputFiles('#dictFile', { name: 'mine.txt', mimeType: 'text/plain', buffer: Buffer.from(file) });
    await waitForText('#dictFeedback', 'mine.txt: Added 2, 1 already there, 1 line skipped (first: line 2)');
    await waitForText('#dictCount', '3 words');

    // Not UTF-8: nothing is added and the program's reason is shown.
    await page.setInputFiles('#dictFile', { name: 'latin1.txt', mimeType: 'text/plain', buffer: Buffer.from('caf\xe9\tx\n', 'latin1') });
    await h.waitFor(async () => /^latin1\.txt: the file is not UTF-8/.test(await text('#dictFeedback')), 'the UTF-8 error');
    assert.equal(await page.locator('#dictFeedback.error').count(), 1);
    assert.equal(await text('#dictCount'), '3 words');

    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#btnDictExport')]);
    assert.equal(download.suggestedFilename(), 'quillmark-dictionary.txt');
    const saved = fs.readFileSync(await download.path(), 'utf8');
    assert.deepEqual(saved.trim().split('\n').sort(), ['bhauni\tଭଉଣୀ', 'dwara\tଦ୍ୱାରା', 'samasta\tସମସ୍ତ']);
  });

  it('learns the words of a document it does not know yet, and says why it cannot', async () => {
    await api('POST', '/api/dictionary/add', { roman: 'gola', odia: 'ଗୋଲ' });
    await openWords();
    await waitForText('#dictCount', '1 word');

    // ଭଉଣୀ is a lexicon word, ଗୋଲ already the dictionary's; ସମସ୍ତରେକୁ is new.
    const file = 'ଭଉଣୀ ଗୋଲ, ସମସ୍ତରେକୁ।\nଭଉଣୀ\n';
    await page.setInputFiles('#learnFile', { name: 'letter.txt', mimeType: 'text/plain', buffer: Buffer.from(file) });
    await waitForText('#dictFeedback', 'letter.txt: Learned 1 new word (2 already known, 0 skipped)');
    await waitForText('#dictCount', '2 words');
    assert.deepEqual(await rows(), ['gola\tଗୋଲ', 'samastareku\tସମସ୍ତରେକୁ']);
    assert.match(fs.readFileSync(savedFile('personal_dictionary.txt'), 'utf8'), /^samastareku\tସମସ୍ତରେକୁ$/m);

    await page.setInputFiles('#learnFile', { name: 'old.txt', mimeType: 'text/plain', buffer: Buffer.from('caf\xe9', 'latin1') });
    await h.waitFor(async () => /^old\.txt: the file is not UTF-8 text/.test(await text('#dictFeedback')), 'the reason');
    assert.equal(await page.locator('#dictFeedback.error').count(), 1);
    assert.equal(await text('#dictCount'), '2 words');
  });
});
