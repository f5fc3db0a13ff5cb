// The settings page served by the running program: what users see and do.
'use strict';
const { describe, it, before, after, beforeEach, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('../lib/harness');

let program;
let browser;
let page;
let calls;

const text = (sel) => page.locator(sel).textContent();
const callsTo = (route) => calls.filter((c) => c.path === route);
const waitForCall = (route, count = 1) =>
  h.waitFor(() => callsTo(route).length >= count && callsTo(route), `${count} request(s) to ${route}`);
const state = () => h.api(program.url, 'GET', '/api/state');
const preview = (raw, layout, encoding, numerals) => h.api(program.url, 'POST', '/api/preview-typing',
  { raw_input: raw, layout, encoding, odia_numerals: numerals });
const convert = (input, source, target) => h.api(program.url, 'POST', '/api/convert', { input, source, target });
const cssVar = (name) => page.evaluate((n) => getComputedStyle(document.documentElement).getPropertyValue(n).trim(), name);

async function pressAt(locator, dx = 0.5, dy = 0.5) {
  const box = await locator.boundingBox();
  const x = box.x + box.width * dx;
  const y = box.y + box.height * dy;
  await page.mouse.move(x, y);
  await page.mouse.down();
  return { box, x, y };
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
  ({ page, calls } = await h.openPage(browser.context, program.url));
});
afterEach(async () => {
  await h.closePage(page);
});

describe('loading', () => {
  it('fills the header, info tab, configuration and fonts from the state reply', async () => {
    const s = await state();
    assert.equal(await text('#headerVerBadge'), 'v' + s.version);
    assert.equal(await text('#footerBuildInfo'), `Quillmark Desktop v${s.version} (Build #${s.build_number})`);
    assert.equal(await text('#vcBuildTag'), s.build_tag);
    assert.equal(await text('#vcExeName'), s.exe_filename);
    assert.equal(await text('#vcSetupName'), s.setup_filename);
    assert.equal(await text('#vcSetupPath'), s.setup_file_path);
    assert.equal(await text('#vcDictVer'), s.dictionary_version);
    assert.equal(await page.title(), 'Quillmark Odia — Odia IME & Akruti Converter');

    // The program starts with Odia typing off, phonetic, Unicode and Odia numerals on.
    assert.equal(await text('#hookLabel'), 'EN');
    assert.equal(await page.inputValue('#selectLayout'), 'phonetic');
    assert.equal(await page.inputValue('#selectEncoding'), 'unicode');
    assert.equal(await page.isChecked('#chkOdiaNumerals'), true);

    const uni = s.fonts.odia_unicode_fonts.map((f) => f.name);
    assert.ok(uni.length > 0, 'the test font folder holds Noto Sans Oriya');
    await page.waitForFunction(() => !document.getElementById('fontCountBadge').textContent.startsWith('Scanning'));
    assert.equal(await text('#fontCountBadge'), `${uni.length} Unicode · ${s.fonts.akruti_and_legacy_fonts.length} Akruti`);
    assert.equal(await text('#unicodeFontCount'), String(uni.length));
    assert.deepEqual(await page.locator('#unicodeFontList .font-chip').allTextContents(), uni);
    assert.equal(await page.inputValue('#selectInstalledFont'), s.fonts.active_font);
    assert.deepEqual(await page.locator('#selectInstalledFont optgroup').evaluateAll((gs) => gs.map((g) => g.label)),
      [`Odia Unicode Fonts (${uni.length})`, `Akruti / ShreeLipi Fonts (${s.fonts.akruti_and_legacy_fonts.length})`]);
    assert.equal(await page.locator('#selectInstalledFont option').first().textContent(), uni[0] + ' [Unicode]');
    assert.equal(await page.locator('#unicodeFontList .font-chip.active').textContent(), s.fonts.active_font);
    assert.equal(await text('#lastTargetAppLabel'), 'Target: ' + [...s.fonts.last_target_app].slice(0, 26).join(''));
    assert.equal(await page.isChecked('#chkAutoApplyFont'), s.fonts.auto_apply_to_apps);
  });

  it('shows the note and "0 Akruti" when no legacy font is installed', async () => {
    await page.waitForFunction(() => !document.getElementById('fontCountBadge').textContent.startsWith('Scanning'));
    assert.match(await text('#fontCountBadge'), / Unicode · 0 Akruti$/);
    assert.equal(await text('#akrutiFontCount'), '0');
    assert.equal(await text('#akrutiFontList'), 'No Akruti TTF fonts installed in C:\\Windows\\Fonts');
    assert.equal(await page.locator('#akrutiFontList .font-chip').count(), 0);
  });

  it('takes its fonts from the program and asks no other host for anything', async () => {
    const own = new URL(program.url).origin;
    const other = await browser.context.newPage();
    const requests = [];
    other.on('request', (req) => requests.push(req.url()));
    const fontReplies = new Map();
    other.on('response', (res) => {
      const u = new URL(res.url());
      if (u.pathname.startsWith('/fonts/')) fontReplies.set(u.pathname, res);
    });
    try {
      await other.goto(program.url);
      await other.waitForFunction(() => document.getElementById('footerBuildInfo').textContent.startsWith('Quillmark Desktop v'));
      await other.evaluate(() => document.fonts.ready);
      const faces = await other.evaluate(async () => {
        await Promise.all([document.fonts.load('12.5px Inter'), document.fonts.load('12.5px "Noto Sans Oriya"', 'ଓ')]);
        return [...document.fonts].map((f) => `${f.family.replace(/"/g, '')} ${f.status}`).sort();
      });
      assert.deepEqual(faces, ['Inter loaded', 'Noto Sans Oriya loaded']);
      await other.apiSettled?.();
      await h.sleep(300);
      const foreign = requests.filter((u) => new URL(u).origin !== own);
      assert.deepEqual(foreign, []);
      for (const [route, type] of [['/fonts/inter-regular.otf', 'font/otf'], ['/fonts/noto-sans-oriya-regular.ttf', 'font/ttf']]) {
        const res = fontReplies.get(route);
        assert.ok(res, route + ' was requested');
        assert.equal(res.status(), 200, route);
        const headers = await res.allHeaders();
        assert.equal(headers['content-type'], type, route);
        assert.match(headers['cache-control'], /max-age=31536000/, route);
      }
    } finally {
      await other.close();
    }
  });

  it('computes the typing preview of the sandbox text through the program', async () => {
    const want = await preview('mun aaji kaNa khaibi?', 'phonetic', 'unicode', true);
    await h.waitFor(async () => (await text('#previewUnicode')) === want.unicode_output, 'the preview');
    assert.equal(await text('#previewEncoded'), want.encoded_output);
  });

  it('asks for its frame centred once, then twice more without centring', async () => {
    const frames = await waitForCall('/api/window/frame', 3);
    const dpr = await page.evaluate(() => window.devicePixelRatio);
    assert.deepEqual(frames.map((c) => c.body), [
      { width: 540, height: 290, radius: 6, center: true, dpr },
      { width: 540, height: 290, radius: 6, center: false, dpr },
      { width: 540, height: 290, radius: 6, center: false, dpr },
    ]);
  });
});

describe('tabs and window buttons', () => {
  it('switch tabs on release inside the tab, not on release outside', async () => {
    const tab = page.locator('#navTabs .tab[data-tab="appearance"]');
    const { box } = await pressAt(tab);
    assert.match(await tab.getAttribute('class'), /is-pressing/);
    await page.mouse.move(box.x + box.width / 2, box.y + 120, { steps: 4 });
    assert.doesNotMatch(await tab.getAttribute('class'), /is-pressing/);
    await page.mouse.up();
    assert.equal(await page.isVisible('#tab-typing'), true);
    assert.equal(await page.isVisible('#tab-appearance'), false);

    // Leaving and coming back before the release still counts as a press of the tab.
    await pressAt(tab);
    await page.mouse.move(box.x + box.width / 2, box.y + 120, { steps: 3 });
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2, { steps: 3 });
    await page.mouse.up();
    assert.equal(await page.isVisible('#tab-appearance'), true);
    assert.equal(await page.isVisible('#tab-typing'), false);
    assert.match(await tab.getAttribute('class'), /\bactive\b/);

    // Keyboard users reach the same buttons with Tab and Enter.
    await page.focus('#navTabs .tab[data-tab="info"]');
    await page.keyboard.press('Enter');
    assert.equal(await page.isVisible('#tab-info'), true);

    for (const name of ['converter', 'info', 'typing']) {
      await page.click(`#navTabs .tab[data-tab="${name}"]`);
      assert.deepEqual(await page.locator('.tab-section:visible').evaluateAll((s) => s.map((e) => e.id)), ['tab-' + name]);
      assert.deepEqual(await page.locator('#navTabs .tab.active').evaluateAll((t) => t.map((e) => e.dataset.tab)), [name]);
    }
  });

  it('asks the program to drag the window from the title and status bars, not from their controls', async () => {
    const bar = await page.locator('#customTitlebar').boundingBox();
    const brand = await page.locator('.brand').boundingBox();
    await page.mouse.click(brand.x + brand.width + 4, bar.y + bar.height / 2);
    const status = await page.locator('#customStatusbar').boundingBox();
    await page.mouse.click(status.x + status.width / 2, status.y + status.height / 2);
    await waitForCall('/api/window/drag', 2);

    await page.click('#navTabs .tab[data-tab="info"]');
    await page.click('#btnWinMinimize');
    await page.click('#btnWinClose');
    await waitForCall('/api/window/close');
    assert.equal(callsTo('/api/window/drag').length, 2);
    assert.equal(callsTo('/api/window/minimize').length, 1);
  });

  it('runs window buttons only when released on them', async () => {
    await pressAt(page.locator('#btnWinClose'));
    await page.mouse.move(270, 150, { steps: 3 });
    await page.mouse.up();
    await pressAt(page.locator('#btnToggleHook'));
    await page.mouse.move(270, 150, { steps: 3 });
    await page.mouse.up();
    await h.sleep(300);
    assert.equal(callsTo('/api/window/close').length, 0);
    assert.equal(callsTo('/api/toggle').length, 0);
    assert.equal(await text('#hookLabel'), 'EN');
  });
});

describe('language pill', () => {
  it('toggles Odia typing through the program', async () => {
    await page.click('#btnToggleHook');
    await h.waitFor(async () => (await text('#hookLabel')) === 'OD', 'the pill to show OD');
    assert.equal((await state()).config.enabled, true);
    assert.match(await page.getAttribute('#btnToggleHook', 'class'), /\bon\b/);
    await page.click('#btnToggleHook');
    await h.waitFor(async () => (await text('#hookLabel')) === 'EN', 'the pill to show EN');
    assert.equal((await state()).config.enabled, false);
  });

  it('ignores a poll reply read before a toggle that was answered meanwhile', async () => {
    let release;
    const held = new Promise((r) => { release = r; });
    let pollHeld = false;
    await page.route('**/api/state', async (route) => {
      if (pollHeld) return route.continue();
      const res = await route.fetch(); // read now, while typing is still off
      pollHeld = true;
      await held;
      await route.fulfill({ response: res });
    });
    await h.waitFor(() => pollHeld, 'a poll to be held', 5000);
    await page.click('#btnToggleHook');
    await h.waitFor(async () => (await text('#hookLabel')) === 'OD', 'the pill to show OD');
    release();
    await h.sleep(300);
    assert.equal(await text('#hookLabel'), 'OD');
    assert.equal((await state()).config.enabled, true);
  });

  it('takes only the on/off state from the poll, not changes made elsewhere to the rest', async () => {
    await h.api(program.url, 'POST', '/api/config', { enabled: true, layout: 'remington', encoding: 'srilipi', odia_numerals: false });
    await h.waitFor(async () => (await text('#hookLabel')) === 'OD', 'the poll to show OD', 5000);
    assert.equal(await page.inputValue('#selectLayout'), 'phonetic');
    assert.equal(await page.inputValue('#selectEncoding'), 'unicode');
    assert.equal(await page.isChecked('#chkOdiaNumerals'), true);
  });

  it('follows a toggle made elsewhere, and keeps it when the configuration is posted next', async () => {
    await h.api(program.url, 'POST', '/api/toggle');
    await h.waitFor(async () => (await text('#hookLabel')) === 'OD', 'the poll to show OD', 5000);
    await page.selectOption('#selectLayout', 'remington');
    const [posted] = await waitForCall('/api/config');
    assert.equal(posted.body.enabled, true);
    assert.equal((await state()).config.enabled, true);
  });
});

describe('order of changes', () => {
  // The first change is held on its way for a moment, as a busy connection would hold it;
  // the program must still end with the last change made.
  const cases = [
    { route: '/api/appearance', what: 'two slider steps',
      act: async () => { await page.click('#navTabs .tab[data-tab="appearance"]'); await page.locator('#rangeOpacity').focus(); await page.keyboard.press('ArrowRight'); await page.keyboard.press('ArrowRight'); },
      stored: async () => (await state()).appearance.opacity_percent, want: 84 },
    { route: '/api/config', what: 'two quick choices',
      act: async () => { await page.selectOption('#selectEncoding', 'akruti99'); await page.selectOption('#selectEncoding', 'srilipi'); },
      stored: async () => (await state()).config.encoding, want: 'srilipi' },
  ];
  for (const c of cases) {
    it(`sends ${c.what} one at a time, so the last one is kept`, async () => {
      let held = false;
      await page.route('**' + c.route, async (route) => {
        if (!held) { held = true; await h.sleep(400); }
        await route.continue();
      });
      await c.act();
      await waitForCall(c.route, 2);
      await page.apiSettled();
      assert.equal(await c.stored(), c.want);
    });
  }
});

describe('typing configuration', () => {
  it('posts the whole configuration on each change and refreshes the preview', async () => {
    const sandbox = 'mun aaji 123';
    await page.fill('#sandboxInput', sandbox);

    await page.selectOption('#selectLayout', 'remington');
    let [c] = await waitForCall('/api/config', 1);
    assert.deepEqual(pick(c.body), { enabled: false, layout: 'remington', encoding: 'unicode', odia_numerals: true });
    let want = await preview(sandbox, 'remington', 'unicode', true);
    await h.waitFor(async () => (await text('#previewUnicode')) === want.unicode_output, 'the remington preview');
    assert.equal((await state()).config.layout, 'remington');

    await page.selectOption('#selectLayout', 'phonetic');
    await page.selectOption('#selectEncoding', 'akruti99');
    c = (await waitForCall('/api/config', 3))[2];
    assert.deepEqual(pick(c.body), { enabled: false, layout: 'phonetic', encoding: 'akruti99', odia_numerals: true });
    want = await preview(sandbox, 'phonetic', 'akruti99', true);
    assert.notEqual(want.encoded_output, want.unicode_output);
    await h.waitFor(async () => (await text('#previewEncoded')) === want.encoded_output, 'the Akruti 99 preview');
    assert.equal(await text('#previewUnicode'), want.unicode_output);

    await page.uncheck('#chkOdiaNumerals');
    c = (await waitForCall('/api/config', 4))[3];
    assert.deepEqual(pick(c.body), { enabled: false, layout: 'phonetic', encoding: 'akruti99', odia_numerals: false });
    want = await preview(sandbox, 'phonetic', 'akruti99', false);
    await h.waitFor(async () => (await text('#previewUnicode')) === want.unicode_output, 'the preview with Latin digits');
    assert.match(want.unicode_output, /123/);
    assert.deepEqual(pick((await state()).config), pick(c.body));

    // The preview follows the reply to the config post, never runs ahead of it.
    const order = calls.map((x) => x.path).filter((p) => p === '/api/config' || p === '/api/preview-typing');
    assert.equal(order.at(-1), '/api/preview-typing');
  });

  it('previews what the user types in the sandbox', async () => {
    const input = page.locator('#sandboxInput');
    await input.fill('');
    await input.pressSequentially('odia bhasa', { delay: 15 });
    const want = await preview('odia bhasa', 'phonetic', 'unicode', true);
    await h.waitFor(async () => (await text('#previewUnicode')) === want.unicode_output, 'the typed preview');
    assert.equal(await text('#previewEncoded'), want.encoded_output);
    assert.ok(callsTo('/api/preview-typing').length >= 10, 'one preview per keystroke');
    assert.equal(callsTo('/api/preview-typing').at(-1).body.raw_input, 'odia bhasa');
  });

  it('switches auto-apply without selecting a font', async () => {
    await page.uncheck('#chkAutoApplyFont');
    const [c] = await waitForCall('/api/fonts/select');
    assert.deepEqual(c.body, { font_name: null, auto_apply_to_apps: false });
    await h.waitFor(async () => (await state()).fonts.auto_apply_to_apps === false, 'auto-apply off');
    await page.check('#chkAutoApplyFont');
    await h.waitFor(async () => (await state()).fonts.auto_apply_to_apps === true, 'auto-apply on');
  });

  it('selects a font from its chip and rescans', async () => {
    const chip = page.locator('#unicodeFontList .font-chip').first();
    const name = await chip.textContent();
    await chip.click();
    const [c] = await waitForCall('/api/fonts/select');
    assert.deepEqual(c.body, { font_name: name, auto_apply_to_apps: true });
    await waitForCall('/api/preview-typing', 2);
    assert.equal((await state()).fonts.active_font, name);

    await page.click('#btnRescanFonts');
    await waitForCall('/api/fonts/rescan');
    await h.waitFor(async () => !(await page.getAttribute('#btnRescanFonts', 'class')).includes('busy'), 'the rescan');
    assert.equal(await page.locator('#unicodeFontList .font-chip').count(), (await state()).fonts.odia_unicode_fonts.length);
  });
});

function pick(c) {
  return { enabled: c.enabled, layout: c.layout, encoding: c.encoding, odia_numerals: c.odia_numerals };
}

describe('converter', () => {
  beforeEach(async () => {
    await page.click('#navTabs .tab[data-tab="converter"]');
  });

  it('converts as the user types, and swaps', async () => {
    const typed = 'Cû¤ùMûûfò';
    await page.locator('#convInput').pressSequentially(typed, { delay: 15 });
    const want = await convert(typed, 'akruti99', 'unicode');
    await h.waitFor(async () => (await page.inputValue('#convOutput')) === want.output, 'the conversion');
    assert.equal(await text('#convStats'), want.input_chars + ' chars');
    assert.ok(callsTo('/api/convert').length >= typed.length, 'one conversion per keystroke');
    assert.deepEqual(callsTo('/api/convert').at(-1).body, { input: typed, source: 'akruti99', target: 'unicode' });

    await page.click('#btnSwapConv');
    assert.equal(await page.inputValue('#convSource'), 'unicode');
    assert.equal(await page.inputValue('#convTarget'), 'akruti99');
    assert.equal(await page.inputValue('#convInput'), want.output);
    const back = await convert(want.output, 'unicode', 'akruti99');
    await h.waitFor(async () => (await page.inputValue('#convOutput')) === back.output, 'the swapped conversion');

    await page.selectOption('#convTarget', 'srilipi');
    const sri = await convert(want.output, 'unicode', 'srilipi');
    await h.waitFor(async () => (await page.inputValue('#convOutput')) === sri.output, 'the conversion to ShreeLipi');
  });

  it('names the characters the target font cannot show, and reads symbol-font text as its bytes', async () => {
    const line = page.locator('#convUnrepresentable');
    assert.equal(await line.isHidden(), true);
    await page.selectOption('#convSource', 'unicode');
    await page.selectOption('#convTarget', 'srilipi');
    await page.fill('#convInput', 'ଜାଣେ; abc');
    const want = await convert('ଜାଣେ; abc', 'unicode', 'srilipi');
    assert.equal(want.unrepresentable_count, 3);
    await h.waitFor(async () => (await page.inputValue('#convOutput')) === want.output, 'the conversion');
    await h.waitFor(async () => await line.isVisible(), 'the warning line');
    assert.equal(await line.textContent(), '3 characters cannot be shown in ShreeLipi: ; a b');
    assert.equal(await line.getAttribute('title'), '3 characters cannot be shown in ShreeLipi: ; a b');
    // The line takes room from the text areas, never from the window.
    const card = await page.locator('#tab-converter .card').boundingBox();
    const box = await line.boundingBox();
    assert.ok(box.y + box.height <= card.y + card.height, 'the line stays inside the card');

    await page.selectOption('#convTarget', 'akruti99');
    await h.waitFor(async () => (await line.textContent()) === '3 characters cannot be shown in Akruti 99: a b c',
      'the line for Akruti 99, where Latin letters are glyph codes');
    await page.selectOption('#convTarget', 'unicode');
    await h.waitFor(async () => await line.isHidden(), 'the line to go when the target is Unicode');

    await page.selectOption('#convSource', 'akruti99');
    await page.selectOption('#convTarget', 'unicode');
    await page.fill('#convInput', '\uF040\uF0FB');
    await h.waitFor(async () => (await page.inputValue('#convOutput')) === 'ଆ', 'the symbol-font text read as its bytes');
    assert.equal(await line.isHidden(), true);
  });

  it('never lets a late reply for older text overwrite the newer output', async () => {
    let release;
    const held = new Promise((r) => { release = r; });
    let n = 0;
    await page.route('**/api/convert', async (route) => {
      if (++n === 1) await held;
      await route.continue();
    });
    await page.fill('#convInput', 'Cû');
    await page.fill('#convInput', 'Cû¤ù');
    const want = await convert('Cû¤ù', 'akruti99', 'unicode');
    await h.waitFor(async () => (await page.inputValue('#convOutput')) === want.output, 'the newer conversion');
    release();
    await h.waitFor(() => calls.filter((c) => c.path === '/api/convert').length === 2 && n === 2, 'the late reply');
    await h.sleep(300);
    assert.equal(await page.inputValue('#convOutput'), want.output);
    assert.equal(await text('#convStats'), want.input_chars + ' chars');
  });

  it('converts documents chosen or dropped, one or several, and offers each result as a download', async () => {
    // A document written by python-docx, as in the document tests.
    const dir = h.tempDir('qm-docx-');
    require('node:child_process').execFileSync('/usr/bin/python3', [
      path.join(h.ROOT, 'tests/e2e/docx/make_fixtures.py'), path.join(h.ROOT, 'build/native/cli/quillmark-cli'), dir]);
    const file = path.join(dir, 'pydocx_akruti.docx');
    const bytes = fs.readFileSync(file);
    const direct = await fetch(program.url + '/api/convert-document?from=akruti99&to=unicode', { method: 'POST', body: bytes });
    assert.equal(direct.status, 200);
    const want = Buffer.from(await direct.arrayBuffer());
    const report = JSON.parse(direct.headers.get('X-Quillmark-Report'));
    assert.ok(report.runs_converted > 0);

    const download = page.waitForEvent('download');
    await page.locator('#docFile').setInputFiles(file);
    const got = await download;
    assert.equal(got.suggestedFilename(), 'pydocx_akruti-unicode.docx');
    assert.deepEqual(fs.readFileSync(await got.path()), want);
    await h.waitFor(async () => (await text('#docFeedback')).startsWith('✓ Converted ' + report.runs_converted + ' runs'),
      'the report');
    assert.equal(new URL(callsTo('/api/convert-document').at(-1).url).search, '?from=akruti99&to=unicode');

    // Dropped, with the encodings chosen there; a file that is no document shows the error.
    await page.selectOption('#convSource', 'unicode');
    await page.selectOption('#convTarget', 'akruti99');
    const drop = await page.evaluateHandle(() => {
      const dt = new DataTransfer();
      dt.items.add(new File(['just text'], 'notes.docx'));
      return dt;
    });
    await page.dispatchEvent('#docDrop', 'drop', { dataTransfer: drop });
    await h.waitFor(async () => (await text('#docFeedback')).startsWith('✗ notes.docx: not a Word document'), 'the error');
    assert.ok(await page.locator('#docFeedback.error').count());
    assert.equal(new URL(callsTo('/api/convert-document').at(-1).url).search, '?from=unicode&to=akruti99');

    // Several at once: each in turn, the failure kept on show with the count.
    await page.selectOption('#convSource', 'akruti99');
    await page.selectOption('#convTarget', 'unicode');
    const several = await page.evaluateHandle((b64) => {
      const dt = new DataTransfer();
      dt.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], 'first.docx'));
      dt.items.add(new File(['just text'], 'second.pptx'));
      return dt;
    }, bytes.toString('base64'));
    const first = page.waitForEvent('download');
    await page.dispatchEvent('#docDrop', 'drop', { dataTransfer: several });
    assert.equal((await first).suggestedFilename(), 'first-unicode.docx');
    await h.waitFor(async () => (await text('#docFeedback')).endsWith('(1 of 2 converted)'), 'the count');
    assert.ok((await text('#docFeedback')).startsWith('✗ second.pptx: not a Word document'));
    fs.rmSync(dir, { recursive: true, force: true });
  });

  it('loads both samples', async () => {
    await page.click('#btnSampleUnicode');
    const uni = 'ମୁଁ ଆଜି କଣ ଖାଇବି? ଓଡ଼ିଆ ଭାଷା ଓ ସାହିତ୍ୟ';
    assert.equal(await page.inputValue('#convInput'), uni);
    assert.equal(await page.inputValue('#convSource'), 'unicode');
    assert.equal(await page.inputValue('#convTarget'), 'akruti99');
    let want = await convert(uni, 'unicode', 'akruti99');
    await h.waitFor(async () => (await page.inputValue('#convOutput')) === want.output, 'the Unicode sample');
    assert.equal(await text('#convStats'), '38 chars');

    await page.click('#btnSampleAkruti');
    const akruti = 'Cû¤ùMûûfò _eòbûhû I Kõ_ê¥Ue';
    assert.equal(await page.inputValue('#convInput'), akruti);
    assert.equal(await page.inputValue('#convSource'), 'akruti99');
    assert.equal(await page.inputValue('#convTarget'), 'unicode');
    want = await convert(akruti, 'akruti99', 'unicode');
    await h.waitFor(async () => (await page.inputValue('#convOutput')) === want.output, 'the Akruti sample');
    assert.equal(await text('#convStats'), want.input_chars + ' chars');
  });

  it('copies the output and says so for a moment', async () => {
    await browser.context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: program.url });
    await page.click('#btnCopyConverted');
    await h.sleep(200);
    assert.equal(await text('#copyFeedback'), '', 'nothing to copy yet');

    await page.click('#btnSampleUnicode');
    const want = await convert('ମୁଁ ଆଜି କଣ ଖାଇବି? ଓଡ଼ିଆ ଭାଷା ଓ ସାହିତ୍ୟ', 'unicode', 'akruti99');
    await h.waitFor(async () => (await page.inputValue('#convOutput')) === want.output, 'the conversion');
    await page.click('#btnCopyConverted');
    await h.waitFor(async () => (await text('#copyFeedback')) === '✓ Copied!', 'the copy feedback');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), want.output);
    await h.waitFor(async () => (await text('#copyFeedback')) === '', 'the feedback to go', 4000);
  });
});

describe('appearance', () => {
  beforeEach(async () => {
    await page.click('#navTabs .tab[data-tab="appearance"]');
  });

  it('restyles the page before the program answers, and posts the whole record', async () => {
    // Hold each appearance request until the page's colours have been checked.
    const seenAtRequest = [];
    await page.route('**/api/appearance', async (route) => {
      seenAtRequest.push(await page.evaluate(() => ({
        bg: getComputedStyle(document.documentElement).getPropertyValue('--bg').trim(),
        primary: getComputedStyle(document.documentElement).getPropertyValue('--primary').trim(),
      })));
      await route.continue();
    });

    await page.click('#modeCardLight');
    await waitForCall('/api/appearance', 1);
    await h.waitFor(() => seenAtRequest.length === 1, 'the held request');
    assert.deepEqual(seenAtRequest[0], { bg: '#f4f5f7', primary: '#f97316' });
    assert.deepEqual(callsTo('/api/appearance')[0].body, { ...h.DEFAULT_APPEARANCE, mode: 'light' });
    assert.match(await page.getAttribute('#modeCardLight', 'class'), /\bactive\b/);
    assert.doesNotMatch(await page.getAttribute('#modeCardDark', 'class'), /\bactive\b/);
    assert.equal(await cssVar('--text'), '#111827');
    await h.waitFor(async () => (await page.evaluate(() => getComputedStyle(document.getElementById('appShell')).backgroundColor))
      === 'rgb(244, 245, 247)', 'the light shell');

    await page.click('.swatch[data-theme="midnight"]');
    await h.waitFor(() => seenAtRequest.length === 2, 'the second request');
    assert.deepEqual(seenAtRequest[1], { bg: '#f1f5f9', primary: '#38bdf8' });
    assert.deepEqual(await page.locator('.swatch.active').evaluateAll((s) => s.map((e) => e.dataset.theme)), ['midnight']);

    await page.click('#btnQuickTheme');
    await h.waitFor(() => seenAtRequest.length === 3, 'the quick theme request');
    assert.deepEqual(seenAtRequest[2], { bg: '#0f172a', primary: '#38bdf8' });
    assert.equal(await cssVar('--card'), '#1e293b');
    assert.equal(await cssVar('--input-bg'), '#14161a');
    await h.waitFor(async () => (await state()).appearance.mode === 'dark', 'the stored mode');
    assert.equal((await state()).appearance.color_theme, 'midnight');
  });

  it('sends one request per slider step and the switches as they change', async () => {
    const slider = page.locator('#rangeOpacity');
    await slider.focus();
    for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowRight');
    await waitForCall('/api/appearance', 3);
    assert.deepEqual(callsTo('/api/appearance').map((c) => c.body.opacity_percent), [83, 84, 85]);
    assert.equal(await text('#opacityValLabel'), '85%');

    // A pointer drag along the slider sends a request for each value it passes.
    const box = await slider.boundingBox();
    await page.mouse.move(box.x + box.width * 0.3, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width * 0.6, box.y + box.height / 2, { steps: 6 });
    await page.mouse.up();
    await h.sleep(300);
    const dragged = callsTo('/api/appearance').slice(3).map((c) => c.body.opacity_percent);
    assert.ok(dragged.length >= 3, 'several steps: ' + dragged);
    assert.equal(new Set(dragged).size, dragged.length, 'one request per distinct value');
    assert.equal(await text('#opacityValLabel'), dragged.at(-1) + '%');

    await page.check('#chkTransparent');
    await page.uncheck('#chkOpaqueHover');
    const n = callsTo('/api/appearance').length;
    await waitForCall('/api/appearance', n);
    const last = callsTo('/api/appearance').at(-1).body;
    assert.deepEqual(last, { ...h.DEFAULT_APPEARANCE, transparent: true, opacity_percent: dragged.at(-1), opaque_on_hover: false });
    await h.waitFor(async () => (await state()).appearance.opaque_on_hover === false, 'the stored record');
    assert.deepEqual((await state()).appearance, last);
  });

  it('shows the stored appearance when the page is opened again', async () => {
    await h.api(program.url, 'POST', '/api/appearance',
      { mode: 'light', color_theme: 'rose', transparent: true, opacity_percent: 0, opaque_on_hover: false });
    await page.reload();
    await page.waitForFunction(() => document.getElementById('footerBuildInfo').textContent.startsWith('Quillmark Desktop v'));
    await page.click('#navTabs .tab[data-tab="appearance"]');
    assert.equal(await cssVar('--bg'), '#fdf2f8');
    assert.equal(await cssVar('--primary'), '#ec4899');
    assert.match(await page.getAttribute('#modeCardLight', 'class'), /\bactive\b/);
    assert.deepEqual(await page.locator('.swatch.active').evaluateAll((s) => s.map((e) => e.dataset.theme)), ['rose']);
    assert.equal(await page.isChecked('#chkTransparent'), true);
    assert.equal(await page.isChecked('#chkOpaqueHover'), false);
    assert.equal(await page.inputValue('#rangeOpacity'), '82', 'an opacity of 0 shows as 82');
    assert.equal(await text('#opacityValLabel'), '82%');
  });
});

describe('your settings', () => {
  it('reads the kept preferences, posts the whole record on each change and names the toggle key', async () => {
    await h.api(program.url, 'POST', '/api/preferences', { ...h.DEFAULT_PREFERENCES, off_in_programs: ['Code.exe', 'steam'] });
    await h.closePage(page);
    ({ page, calls } = await h.openPage(browser.context, program.url));
    await page.click('#navTabs .tab[data-tab="info"]');
    await h.waitFor(async () => (await text('#offPrograms')).includes('steam'), 'the listed programs');
    assert.equal(await text('#toggleKeyLabel'), 'Ctrl+Space');

    const posts = () => callsTo('/api/preferences').filter((c) => c.method === 'POST');
    const waitForPosts = (n) => h.waitFor(() => posts().length >= n, `${n} posted record(s)`);
    await page.selectOption('#selectToggleKey', 'alt_shift_o');
    await waitForPosts(1);
    assert.deepEqual(posts()[0].body,
      { ...h.DEFAULT_PREFERENCES, toggle_key: 'alt_shift_o', off_in_programs: ['Code.exe', 'steam'] });
    await h.waitFor(async () => (await text('#toggleKeyLabel')) === 'Alt+Shift+O', 'the status line');

    await page.click('#chkRememberTyping', { force: true });
    await waitForPosts(2);
    await page.click('#offPrograms button:has-text("Code.exe")');
    await waitForPosts(3);
    await h.waitFor(async () => !(await text('#offPrograms')).includes('Code.exe'), 'the removed program');
    assert.deepEqual(await h.api(program.url, 'GET', '/api/preferences'),
      { ...h.DEFAULT_PREFERENCES, remember_typing: true, toggle_key: 'alt_shift_o', off_in_programs: ['steam'] });
  });
});

describe('browser functions', () => {
  it('does not reload on Ctrl+R or F5 and cancels the other blocked keys', async () => {
    // Headless Chromium has no reload accelerator, so what is checked is the thing that stops a
    // real browser window: the page cancels these key presses.
    await page.evaluate(() => {
      window.stillHere = true;
      window.keys = [];
      window.addEventListener('keydown', (e) => window.keys.push(e), true);
    });
    const blocked = ['Control+r', 'F5', 'Control+Shift+R', 'F12', 'Control+u', 'Control+p', 'Control+s',
      'Control+Shift+I', 'Control+Shift+J', 'Control+Shift+C'];
    const allowed = ['Control+c', 'Control+v', 'Control+a', 'k', 'F1', 'Shift+I'];
    await page.focus('#convInput');
    for (const k of [...blocked, ...allowed]) await page.keyboard.press(k);
    await h.sleep(300);
    assert.equal(await page.evaluate(() => window.stillHere), true);
    const seen = await page.evaluate(() => window.keys.filter((e) => !['Control', 'Shift'].includes(e.key))
      .map((e) => e.defaultPrevented));
    assert.deepEqual(seen, [...blocked.map(() => true), ...allowed.map(() => false)]);

    // Ordinary typing and clipboard keys still work in the text boxes.
    await page.fill('#sandboxInput', 'abc');
    await page.focus('#sandboxInput');
    await page.keyboard.press('Control+a');
    await page.keyboard.type('kaNa');
    assert.equal(await page.inputValue('#sandboxInput'), 'kaNa');
  });

  it('shows no context menu on right-click', async () => {
    await page.evaluate(() => {
      window.menus = [];
      window.addEventListener('contextmenu', (e) => window.menus.push(e.defaultPrevented));
    });
    await page.click('#customTitlebar', { button: 'right', position: { x: 200, y: 5 } });
    await page.click('#sandboxInput', { button: 'right' });
    assert.deepEqual(await page.evaluate(() => window.menus), [true, true]);
  });
});
