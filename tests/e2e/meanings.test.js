import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { host, browser, useHost, newContext, ROOT } from './harness.js';

useHost();

const LONDON = { name: 'London', cc: 'GB', lat: 51.5074, lon: -0.1278, tz: 'Europe/London', source: 'city' };
const pkg = (name) => JSON.parse(readFileSync(`${ROOT}/node_modules/quran-json/dist/${name}`, 'utf8'));

async function openApp(rec = {}, target = 'quran', ready = '#app .q-seg') {
  const ctx = await newContext(browser);
  await ctx.addInitScript((r) => {
    if (!localStorage.getItem('farsel_v2')) localStorage.setItem('farsel_v2', JSON.stringify(r));
  }, { onboarded: true, location: LONDON, ...rec });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${host.url}#${target}`);
  await page.waitForSelector(ready);
  return { ctx, page, errors };
}

const texts = (page, sel) => page.$$eval(sel, (els) => els.map((e) => e.textContent));

test('the reader shows the meaning by language, falls back to English saying so, and keeps the choice', async () => {
  const EN = pkg('quran_en.json');
  const FR = pkg('quran_fr.json');
  const TL = pkg('quran_transliteration.json');

  // Arabic readers see the Arabic alone by default.
  {
    const { ctx, page, errors } = await openApp({ lang: 'ar' });
    await page.click('.q-list [data-surah="1"]');
    await page.waitForSelector('.ayah[data-a="7"]');
    assert.equal(await page.$$eval('.q-mn, .q-tl, .q-credit', (els) => els.length), 0);
    assert.deepEqual(errors, []);
    await ctx.close();
  }

  // French readers get the French meaning of every verse, its translator once.
  {
    const { ctx, page, errors } = await openApp({ lang: 'fr' });
    await page.click('.q-list [data-surah="2"]');
    await page.waitForSelector('.ayah[data-a="286"]');
    assert.deepEqual(await texts(page, '.q-mn'), FR[1].verses.map((v) => v.translation));
    assert.equal(await page.getAttribute('.q-mn', 'lang'), 'fr');
    assert.deepEqual(await texts(page, '.q-credit'), ['Traduction des sens : \u2068Muhammad Hamidullah\u2069']);
    assert.deepEqual(errors, []);
    await ctx.close();
  }

  // German has no translation in the package: English, said so.
  const { ctx, page, errors } = await openApp({ lang: 'de' });
  await page.click('.q-list [data-surah="112"]');
  await page.waitForSelector('.q-mn');
  assert.deepEqual(await texts(page, '.q-mn'), EN[111].verses.map((v) => v.translation));
  assert.equal(await page.getAttribute('.q-mn', 'lang'), 'en');
  assert.deepEqual(await texts(page, '.q-credit'),
    ['Bedeutung auf Englisch · Übersetzung der Bedeutungen: \u2068Umm Muhammad (Saheeh International)\u2069']);

  // The choice in the reader's settings: all three, then Arabic alone; kept.
  await page.click('[data-act="settings"]');
  await page.check('input[name="qshow"][value="all"]');
  await page.waitForSelector('.q-tl');
  assert.deepEqual(await texts(page, '.q-tl'), TL[111].verses.map((v) => v.transliteration));
  assert.equal(await page.$$eval('.q-mn', (els) => els.length), 4);
  await page.check('input[name="qshow"][value="ar"]');
  await page.waitForFunction(() => !document.querySelector('.q-v') && document.querySelector('.ayah'));
  await page.keyboard.press('Escape');
  // The store writes a moment after a change.
  await page.waitForFunction(() => JSON.parse(localStorage.getItem('farsel_v2')).quranShow === 'ar');
  await page.reload();
  await page.waitForSelector('#app .q-seg');
  await page.click('.q-list [data-surah="113"]');
  await page.waitForSelector('.ayah[data-a="5"]');
  assert.equal(await page.$$eval('.q-mn', (els) => els.length), 0);
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('farsel_v2')).quranShow), 'ar');
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('a surah read with its meaning stays readable offline; one never read shows the Arabic with a note', async () => {
  const { ctx, page } = await openApp({ lang: 'en' });
  await page.waitForFunction(() => navigator.serviceWorker?.controller, null, { timeout: 20000 });
  await page.click('.q-list [data-surah="1"]');
  await page.waitForSelector('.q-mn');
  await ctx.setOffline(true);
  await page.reload();
  await page.waitForSelector('#app .q-seg');
  await page.click('.q-list [data-surah="1"]');
  await page.waitForSelector('.q-mn');
  assert.equal(await page.$$eval('.q-mn', (els) => els.length), 7);
  await page.click('.q-nav [data-surah="2"]');
  await page.waitForSelector('.ayah[data-a="286"]');
  assert.equal(await page.$$eval('.q-mn', (els) => els.length), 0);
  assert.deepEqual(await texts(page, '.q-credit'),
    ['The meanings could not be loaded. Open this surah online once to keep them for offline reading.']);
  await ctx.close();
});

test('the About section credits every translation and its source, linked', async () => {
  const { ctx, page } = await openApp({ lang: 'en' });
  await page.goto(`${host.url}#more`);
  await page.waitForSelector('.m-meanings');
  const items = await page.$$eval('.m-meanings li', (els) => els.map((li) => [li.textContent, li.querySelector('a')?.href]));
  assert.equal(items.length, 9);
  for (const [text, href] of items) {
    assert.match(href, /^https:\/\/(tanzil\.net|quranenc\.com)\//, text);
  }
  assert.ok(items.some(([text, href]) => text.includes('Saheeh International') && href === 'https://tanzil.net/trans/en.sahih'));
  assert.ok(await page.$('a[href="https://tanzil.net/trans/en.transliteration"]'));
  await ctx.close();
});

test('the adhkar carry a transliteration and a meaning, Quranic ones from the package; a switch hides them', async () => {
  const EN = pkg('quran_en.json');
  const { ctx, page, errors } = await openApp({ lang: 'en' }, 'adhkar', '.ad-tile');
  assert.deepEqual(errors, []);
  await page.click('[data-cat="morning"]');
  await page.waitForSelector('.ad-card');
  await page.waitForFunction(() => document.querySelectorAll('.ad-mn').length === 13);
  const first = await page.textContent('.ad-card[data-item="daily_ikhlas_morning"] .ad-mn');
  assert.equal(first, `Meaning: ${[EN[0].verses[0], ...EN[111].verses].map((v) => v.translation).join(' ')}`);
  assert.equal(await page.textContent('.ad-card[data-item="m9"] .ad-tl'), 'Subḥānallāhi wa biḥamdih.');
  // A tap redraws the card with its meaning kept.
  await page.click('.ad-card[data-item="m1"] .ad-count');
  assert.ok((await page.textContent('.ad-card[data-item="m1"] .ad-mn')).startsWith('Meaning: We have entered the morning'));
  await page.click('[data-act="meanings"]');
  assert.equal(await page.$$eval('.ad-mn, .ad-tl', (els) => els.length), 0);
  assert.equal(await page.getAttribute('[data-act="meanings"]', 'aria-pressed'), 'false');
  await page.click('[data-act="meanings"]');
  await page.waitForFunction(() => document.querySelectorAll('.ad-mn').length === 13);
  // The spoken phrases show theirs in the settings sheet.
  await page.click('[data-act="back"]');
  await page.click('[data-act="spoken"]');
  await page.waitForFunction(() => document.querySelectorAll('.sp-x .ad-mn').length === 21);
  assert.deepEqual(errors, []);
  await ctx.close();
});
