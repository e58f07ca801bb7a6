// The Quran audio page served by the real host: language, search, style
// filter, marks, copying links, the whole-recording archive and
// accessibility.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { host, browser, useHost, newContext, ROOT } from './harness.js';
import { axeFindings } from './axe.js';

useHost();

const KEY = 'quran-audio-library:v1';
// The audio library's root, as the catalogue gives it to the page.
const BASE = JSON.parse(readFileSync(join(ROOT, 'data/recitations.json'), 'utf8')).base;

// Opens the page with an optional saved state and query; `init` runs in the
// page before its script.
async function openPage({ query = '', state, context = {}, init } = {}) {
  const ctx = await newContext(browser, context);
  if (state) await ctx.addInitScript(([k, v]) => { if (!localStorage.getItem(k)) localStorage.setItem(k, v); }, [KEY, JSON.stringify(state)]);
  if (init) await ctx.addInitScript(init);
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${host.url}quran-mp3.html${query}`);
  await page.waitForSelector('#rec .tile');
  return { ctx, page, errors };
}

const visibleTiles = (page) => page.$$eval('#rec .tile:not([hidden])', (ts) => ts.map((t) => +t.dataset.n));
const stored = (page) => page.evaluate((k) => JSON.parse(localStorage.getItem(k)), KEY);

test('language: Urdu gives Arabic-script names with Latin digits; an unknown code falls back to the saved choice', async () => {
  const { ctx, page, errors } = await openPage({ query: '?lang=UR&embed=1' });
  try {
    assert.equal(await page.getAttribute('html', 'dir'), 'rtl');
    assert.equal(await page.getAttribute('html', 'lang'), 'ur');
    assert.equal(await page.textContent('#fig-reciters'), '49');
    assert.equal(await page.textContent('#fig-mushafs'), '64');
    assert.equal(await page.textContent('#r-list .r-item .r-name'), 'مشاري راشد العفاسي');
    assert.equal(await page.textContent('#rec .tile .t-name'), 'الفاتحة');
    assert.equal(await page.textContent('#rec .tile .medal b'), '1');
    assert.equal(await page.getAttribute('#back', 'href'), './?lang=ar');
    assert.equal(await page.isVisible('.top'), false, 'embedded: no top bar');
  } finally {
    await ctx.close();
  }
  const second = await openPage({ query: '?lang=xx', state: { lang: 'ar' } });
  try {
    assert.equal(await second.page.getAttribute('html', 'lang'), 'ar');
    assert.equal(await second.page.textContent('#fig-reciters'), '٤٩');
    assert.equal(await second.page.textContent('#rec .tile .t-meta'), '٧ آيات · 001.mp3');
    // The selector offers every language once the page is drawn.
    await second.page.waitForFunction(() => document.querySelectorAll('#lang option').length === 20);
    await second.page.selectOption('#lang', 'en');
    assert.equal(await second.page.textContent('h1'), 'The Holy Quran in MP3');
    assert.equal((await stored(second.page)).lang, 'en');
    assert.equal(await second.page.$eval('#lang', (s) => s.options[s.selectedIndex].textContent), 'English');
    assert.deepEqual(second.errors, []);
  } finally {
    await second.ctx.close();
  }
  // Inside the app, Arabic too is written with the app's Latin digits.
  const inApp = await openPage({ query: '?lang=ar&embed=1' });
  try {
    assert.equal(await inApp.page.textContent('#fig-reciters'), '49');
    assert.equal(await inApp.page.textContent('#rec .tile .medal b'), '1');
    assert.equal(await inApp.page.textContent('#rec .tile .t-meta'), '7 آيات · 001.mp3');
  } finally {
    await inApp.ctx.close();
  }
  assert.deepEqual(errors, []);
});

test('surah search by number, Arabic-Indic number and folded name', async () => {
  const { ctx, page, errors } = await openPage({ query: '?lang=en' });
  try {
    const search = async (q) => { await page.fill('#s-search', q); return visibleTiles(page); };
    assert.deepEqual(await search('7'), [7]);
    assert.deepEqual(await search('٧'), [7]);
    assert.deepEqual(await search('al kahf'), [18]);
    assert.deepEqual(await search('Al-Kahf'), [18]);
    assert.deepEqual(await search('الكهف'), [18]);
    assert.equal(await page.isVisible('#rec .s-empty'), false);
    assert.deepEqual(await search('zzz'), []);
    assert.equal(await page.isVisible('#rec .s-empty'), true);
    assert.equal((await search('')).length, 114);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('style filter: "Other riwayat" then a reciter with Hafs and Warsh selects Warsh; marks and their clearing', async () => {
  const { ctx, page, errors } = await openPage({ query: '?lang=en' });
  try {
    await page.click('#chips [data-kind="riwayat"]');
    const names = await page.$$eval('#r-list .r-name', (els) => els.map((e) => e.textContent));
    assert.ok(names.includes('Abdul Basit Abdul Samad') && !names.includes('Mishary Rashid Alafasy'), names.join());
    await page.click('#r-list [data-slug="abdul-basit-abdul-samad"]');
    assert.equal(await page.textContent('#rec .tab[aria-pressed="true"]'), 'Warsh from Nafi · Murattal');
    assert.deepEqual(await stored(page).then((s) => [s.r, s.m]), ['abdul-basit-abdul-samad', 'r3']);
    await page.fill('#r-search', 'zzz');
    assert.equal(await page.textContent('#r-list'), 'No reciter with that name in this category.');

    // Opening a surah marks it; the new tab is not opened here.
    await page.$eval('#rec .tile[data-n="18"]', (a) => a.addEventListener('click', (e) => e.preventDefault()));
    await page.click('#rec .tile[data-n="18"]');
    assert.equal(await page.textContent('#rec .progress p'), 'You have opened 1 of 114 surahs in this recording');
    assert.ok(await page.$('#rec .tile.done[data-n="18"]'));
    assert.deepEqual((await stored(page)).done, { 'abdul-basit-abdul-samad/r3': [18] });
    await page.click('#rec [data-act="reset"]');
    assert.equal(await page.textContent('#rec .progress p'), 'You have not opened any surah from this recording yet');
    assert.equal(await page.textContent('#toast'), 'Marks cleared for this recording');
    assert.deepEqual((await stored(page)).done, {});
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('a stored opened record with unreadable members keeps the readable ones', async () => {
  const done = { 'abdul-basit-abdul-samad/r3': 5, 'mishary-rashid-alafasy/r1': [18, 'x'], 'x/r1': { 1: 2 } };
  const { ctx, page, errors } = await openPage({ query: '?lang=en', state: { r: 'abdul-basit-abdul-samad', m: 'r3', done } });
  try {
    assert.equal(await page.textContent('#rec .progress p'), 'You have not opened any surah from this recording yet');
    await page.$eval('#rec .tile[data-n="2"]', (a) => a.addEventListener('click', (e) => e.preventDefault()));
    await page.click('#rec .tile[data-n="2"]');
    assert.deepEqual((await stored(page)).done, { 'abdul-basit-abdul-samad/r3': [2], 'mishary-rashid-alafasy/r1': [18] });
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('copying links: a refused clipboard shows the selected links; a partial recording counts its own surahs', async () => {
  const refuse = () => {
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: () => Promise.reject(new Error('denied')) } });
  };
  const { ctx, page, errors } = await openPage({ query: '?lang=en', init: refuse });
  try {
    assert.equal(await page.textContent('#rec [data-act="copy"]'), 'Copy all 114 links');
    await page.click('#rec [data-act="copy"]');
    await page.waitForSelector('#rec .links-box:not([hidden])');
    const box = await page.evaluate(() => {
      const a = document.querySelector('#rec .links-box textarea');
      return { lines: a.value.split('\n'), focused: document.activeElement === a, sel: [a.selectionStart, a.selectionEnd, a.value.length] };
    });
    assert.equal(box.lines.length, 114);
    assert.equal(box.lines[6], `${BASE}mishary-alafasy/r1/007.mp3`);
    assert.ok(box.focused);
    assert.deepEqual(box.sel, [0, box.sel[2], box.sel[2]]);
    await page.click('#rec [data-act="hide-links"]');
    assert.equal(await page.isVisible('#rec .links-box'), false);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
  const copied = [];
  const ok = await openPage({
    query: '?lang=en',
    state: { r: 'mustafa-ismail', m: 'r2' },
    init: () => {
      Object.defineProperty(navigator, 'clipboard', { value: { writeText: (t) => { window.__copied = t; return Promise.resolve(); } } });
    },
  });
  try {
    assert.equal((await visibleTiles(ok.page)).length, 31);
    assert.equal(await ok.page.textContent('#rec .progress p'), 'You have not opened any surah from this recording yet');
    await ok.page.click('#rec [data-act="copy"]');
    await ok.page.waitForFunction(() => document.querySelector('#toast').textContent);
    assert.equal(await ok.page.textContent('#toast'), '31 links copied. Paste them into your download manager');
    copied.push(...(await ok.page.evaluate(() => window.__copied)).split('\n'));
    assert.equal(copied.length, 31);
    assert.equal(copied[1], `${BASE}mustafa-ismail/r2/012.mp3`);
  } finally {
    await ok.ctx.close();
  }
});

// Unpacks with Python's zipfile and reports what the archive holds.
const INSPECT = `
import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
out = []
for i in z.infolist():
    data = z.read(i)
    out.append({"name": i.filename, "size": i.file_size, "crc": i.CRC, "mode": i.external_attr >> 16,
                "method": i.compress_type, "utf8": bool(i.flag_bits & 0x800), "text": data.decode("utf-8")})
print(json.dumps(out))
`;

test('whole-recording archives for Windows, Mac and phones pass unzip -t and Python\'s zipfile', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'farsel-zip-'));
  const { ctx, page, errors } = await openPage({ query: '?lang=en', state: { r: 'mustafa-ismail', m: 'r2' }, context: { acceptDownloads: true } });
  try {
    const got = {};
    for (const os of ['win', 'mac', 'phone']) {
      await page.click(`#rec [data-os="${os}"]`);
      const dl = page.waitForEvent('download');
      await page.click('#rec [data-act="zip"]');
      const download = await dl;
      const file = join(dir, `${os}.zip`);
      await download.saveAs(file);
      got[os] = { name: download.suggestedFilename(), file };
      execFileSync('unzip', ['-tq', file]);
      got[os].entries = JSON.parse(execFileSync('python3', ['-c', INSPECT, file], { encoding: 'utf8' }));
    }
    assert.equal(await page.textContent('#toast'), 'Zip file downloaded. Unzip it and open 1-Read-me.html');
    assert.equal(await page.getAttribute('#toast bdi', 'dir'), 'ltr');
    assert.equal((await stored(page)).os, 'phone');

    const folder = 'Mustafa Ismail - Mujawwad recording';
    assert.equal(got.win.name, `Quran-MP3 - ${folder} - Windows.zip`);
    assert.equal(got.mac.name, `Quran-MP3 - ${folder} - Mac.zip`);
    assert.equal(got.phone.name, `Quran-MP3 - ${folder} - Phone.zip`);
    const names = (os) => got[os].entries.map((e) => e.name);
    assert.deepEqual(names('win'), ['1-Read-me.html', '2-Download-Quran.bat', 'links.txt']);
    assert.deepEqual(names('mac'), ['1-Read-me.html', '2-Download-Quran.command', 'links.txt']);
    assert.deepEqual(names('phone'), ['1-Read-me.html', 'links.html', 'links.txt']);

    for (const [os, { entries }] of Object.entries(got)) {
      for (const e of entries) {
        assert.equal(e.method, 0, `${os} ${e.name} stored`);
        assert.ok(e.utf8, `${os} ${e.name} UTF-8 flag`);
        assert.equal(e.size, Buffer.byteLength(e.text), `${os} ${e.name} size`);
        assert.equal(e.mode, e.name.endsWith('.command') ? 0o100755 : 0o100644, `${os} ${e.name} mode`);
        // Windows files end lines in CR LF, every other file in LF only.
        const crlf = os === 'win' && e.name !== '1-Read-me.html';
        const lines = e.text.split('\n').slice(0, -1);
        assert.ok(lines.length > 0 && lines.every((l) => l.endsWith('\r') === crlf), `${os} ${e.name} line ends`);
      }
    }
    const text = (os, name) => got[os].entries.find((e) => e.name === name).text;
    const bat = text('win', '2-Download-Quran.bat');
    assert.match(bat, /^for %%i in \(1 12 13 14 17 19 20 55 56 67 .* 93 96 97 100\) do call :get %%i\r$/m);
    assert.doesNotMatch(bat, /for \/L/);
    assert.match(bat, /^set "TOTAL=31"\r$/m);
    assert.match(bat, /^set "FOLDER=%~dp0Mustafa Ismail - Mujawwad recording"\r$/m);
    assert.equal(text('win', 'links.txt').split('\r\n')[0], `${BASE}mustafa-ismail/r2/001.mp3`);
    assert.equal(text('mac', 'links.txt').split('\n').length, 32);
    const readme = text('win', '1-Read-me.html');
    assert.match(readme, /Mujawwad recording · 31 surahs in MP3/);
    assert.match(readme, /all 31 surahs are in the folder/);
    assert.doesNotMatch(readme, /114/);
    assert.match(text('phone', 'links.html'), /<a href="https:\/\/files\.quran-audio\.example\/audio\/mustafa-ismail\/r2\/100\.mp3" download>100\. Al-&#39;Adiyat<\/a>/);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test('a complete recording: the Windows script counts from 1 to 114; the read-me follows the page language', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'farsel-zip-'));
  const { ctx, page } = await openPage({ query: '?lang=ar', state: { os: 'win' }, context: { acceptDownloads: true } });
  try {
    const dl = page.waitForEvent('download');
    await page.click('#rec [data-act="zip"]');
    const file = join(dir, 'a.zip');
    await (await dl).saveAs(file);
    const entries = JSON.parse(execFileSync('python3', ['-c', INSPECT, file], { encoding: 'utf8' }));
    const bat = entries[1].text;
    assert.match(bat, /^for \/L %%i in \(1,1,114\) do call :get %%i\r$/m);
    assert.match(bat, /^set "FOLDER=%~dp0Mishary Rashid Alafasy - Hafs from Asim - Murattal"\r$/m);
    assert.match(entries[0].text, /<html lang="ar" dir="rtl">/);
    assert.match(entries[0].text, /القرآن الكريم بصوت مشاري راشد العفاسي/);
    assert.equal(readFileSync(file).readUInt32LE(0), 0x04034b50);
  } finally {
    await ctx.close();
    rmSync(dir, { recursive: true, force: true });
  }
});

test('the hero buttons and "#guide" bring the catalogue and the guide to the top, at phone and desktop widths', async () => {
  // Parts of the page are laid out only near the screen; their stand-in
  // sizes must not throw the smooth scroll off its target.
  const atTop = (page, id) => page.waitForFunction((el) => Math.abs(document.getElementById(el).getBoundingClientRect().top) < 2, id, { polling: 100, timeout: 8000 });
  for (const viewport of [{ width: 390, height: 844 }, { width: 1280, height: 900 }]) {
    const { ctx, page } = await openPage({ query: '?lang=ar', context: { viewport } });
    try {
      await page.click('[data-go="guide"]');
      await atTop(page, 'guide');
      await page.evaluate(() => window.scrollTo({ top: 0, behavior: 'instant' }));
      await page.click('[data-go="lib"]');
      await atTop(page, 'lib');
      await page.goto(`${host.url}quran-mp3.html?lang=en#guide`);
      await atTop(page, 'guide');
    } finally {
      await ctx.close();
    }
  }
});

test('no accessibility violations: light and dark, Arabic and English, phone and desktop widths', async () => {
  const phone = { width: 390, height: 844 };
  const desktop = { width: 1280, height: 900 };
  for (const [lang, scheme, viewport] of [['ar', 'dark', phone], ['en', 'light', desktop], ['ar', 'light', desktop], ['en', 'dark', phone]]) {
    const { ctx, page } = await openPage({ query: `?lang=${lang}`, context: { colorScheme: scheme, viewport } });
    try {
      await page.click('#chips [data-kind="mujawwad"]');
      assert.deepEqual(await axeFindings(page, `${lang} ${scheme} ${viewport.width}`), []);
      // Also: every link's name holds the text it shows.
      assert.deepEqual(await axeFindings(page, `${lang} ${scheme} names`, { only: ['label-content-name-mismatch'] }), []);
    } finally {
      await ctx.close();
    }
  }
});
