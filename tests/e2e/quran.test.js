import { test } from 'node:test';
import assert from 'node:assert/strict';
import { host, browser, useHost, newContext } from './harness.js';

useHost();

const LONDON = { name: 'London', cc: 'GB', lat: 51.5074, lon: -0.1278, tz: 'Europe/London', source: 'city' };

// A fresh context with a stored settings record (written once, before the
// first page of the context runs), on the Quran tab.
async function openApp(rec = {}, opts = {}) {
  const ctx = await newContext(browser, opts);
  await ctx.addInitScript((r) => {
    if (!localStorage.getItem('farsel_v2')) localStorage.setItem('farsel_v2', JSON.stringify(r));
  }, { lang: 'en', onboarded: true, location: LONDON, ...rec });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${host.url}#quran`);
  await page.waitForSelector('#app .q-seg');
  return { ctx, page, errors };
}

const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('farsel_v2')));

// Waits for the debounced save to reach storage.
async function storedWhen(page, check) {
  for (let i = 0; i < 40; i++) {
    const rec = await stored(page);
    if (check(rec)) return rec;
    await page.waitForTimeout(50);
  }
  return stored(page);
}

// Where a verse sits in the viewport: its centre as a fraction of the height.
const verseAt = (page, n) => page.$eval(`.ayah[data-a="${n}"]`, (el) => {
  const r = el.getBoundingClientRect();
  return (r.top + r.bottom) / 2 / innerHeight;
});

test('index filter, reader of a surah with its basmala, neighbours and intact text', async () => {
  const { ctx, page, errors } = await openApp();
  const rows = () => page.$$eval('.q-list [data-surah]', (els) => els.map((e) => Number(e.dataset.surah)));
  assert.equal((await rows()).length, 114);
  await page.fill('#quranQ', 'al baqara');
  assert.deepEqual(await rows(), [2]);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'quranQ');
  await page.fill('#quranQ', '11');
  assert.deepEqual(await rows(), [11]);
  await page.fill('#quranQ', 'xyz');
  assert.equal(await page.textContent('.q-list'), 'No surah matches that name.');
  await page.fill('#quranQ', 'البقره');
  await page.click('.q-list [data-surah="2"]');

  await page.waitForSelector('.ayah[data-a="286"]');
  assert.equal(await page.$$eval('.ayah', (els) => els.length), 286);
  assert.equal(await page.$$eval('.basmala', (els) => els.length), 1);
  assert.equal(await page.textContent('.ayah[data-a="286"] .ae'), '\uFD3F٢٨٦\uFD3E');
  // The one thin space of the text (inside a word of 2:72) reaches the page.
  const v72 = await page.textContent('.ayah[data-a="72"]');
  assert.ok(v72.includes('\u2009'), 'thin space kept');
  assert.deepEqual(await page.$$eval('.q-nav [data-surah]', (els) => els.map((e) => e.dataset.surah)), ['1', '3']);

  await page.click('.q-nav [data-surah="1"]');
  await page.waitForSelector('.ayah[data-a="7"]');
  assert.equal(await page.$$eval('.basmala', (els) => els.length), 0);
  assert.deepEqual(await page.$$eval('.q-nav [data-surah]', (els) => els.map((e) => e.dataset.surah)), ['2']);

  // Back lands on the index with the filter kept.
  await page.click('[data-act="back"]');
  assert.equal(await page.inputValue('#quranQ'), 'البقره');
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('continue reading and juz buttons bring the verse into view', async () => {
  const { ctx, page } = await openApp({ mushaf: { surah: 2, ayah: 255 } });
  assert.match(await page.textContent('.q-cont'), /Al-Baqarah · Verse 255/);
  await page.click('.q-cont');
  await page.waitForSelector('.ayah.on[data-a="255"]');
  const at = await verseAt(page, 255);
  assert.ok(at > 0.3 && at < 0.7, `2:255 centred (${at})`);

  await page.click('[data-act="back"]');
  await page.click('[data-mode="juz"]');
  await page.click('.q-jopen[data-surah="2"][data-ayah="142"]');
  await page.waitForSelector('.ayah[data-a="142"]');
  const at142 = await verseAt(page, 142);
  assert.ok(at142 > 0.3 && at142 < 0.7, `2:142 centred (${at142})`);
  // The saved verse is marked only in its own surah.
  assert.equal(await page.$eval('.ayah.on', (el) => el.dataset.a), '255');

  // A juz that starts a surah opens at the top, not centred on verse 1.
  await page.click('[data-act="back"]');
  await page.click('[data-mode="juz"]');
  await page.evaluate(() => window.scrollTo(0, document.body.scrollHeight));
  await page.click('.q-jopen[data-surah="67"]');
  await page.waitForSelector('.ayah[data-a="30"]');
  assert.equal(await page.evaluate(() => window.scrollY), 0);
  assert.equal(await page.$$eval('.ayah.on', (els) => els.length), 0);
  await ctx.close();
});

test('a position is saved by click and by keyboard, and the text scale in tenths', async () => {
  const { ctx, page } = await openApp({ mushaf: { surah: 1, ayah: 1 }, fontQuran: 1 });
  await page.click('.q-list [data-surah="2"]');
  await page.waitForSelector('.ayah[data-a="286"]');

  await page.click('.ayah[data-a="5"]');
  assert.equal(await page.textContent('#toast'), 'Place saved at verse 5.');
  let rec = await storedWhen(page, (r) => r.mushaf.ayah === 5);
  assert.deepEqual(rec.mushaf, { surah: 2, ayah: 5 });
  assert.deepEqual(await page.$$eval('.ayah.on', (els) => els.map((e) => e.dataset.a)), ['5']);

  await page.focus('.ayah[data-a="7"]');
  await page.keyboard.press('Enter');
  rec = await storedWhen(page, (r) => r.mushaf.ayah === 7);
  assert.deepEqual(rec.mushaf, { surah: 2, ayah: 7 });

  // Space saves too and does not scroll the page.
  await page.focus('.ayah[data-a="8"]');
  const y = await page.evaluate(() => window.scrollY);
  await page.keyboard.press(' ');
  rec = await storedWhen(page, (r) => r.mushaf.ayah === 8);
  assert.deepEqual(rec.mushaf, { surah: 2, ayah: 8 });
  assert.equal(await page.evaluate(() => window.scrollY), y);
  assert.equal(await page.textContent('#toast'), 'Place saved at verse 8.');

  const verse8 = await page.$('.ayah[data-a="8"]');
  const size = () => page.$eval('#quranText', (el) => parseFloat(getComputedStyle(el).fontSize));
  const base = await size();
  for (let i = 0; i < 12; i++) await page.click('[data-font="1"]');
  rec = await storedWhen(page, (r) => r.fontQuran === 1.8);
  assert.equal(rec.fontQuran, 1.8);
  assert.ok(Math.abs((await size()) / base - 1.8) < 0.01);
  for (let i = 0; i < 3; i++) await page.click('[data-font="-1"]');
  await storedWhen(page, (r) => r.fontQuran < 1.6);
  // Exact tenths in the stored text, without a floating-point tail.
  assert.match(await page.evaluate(() => localStorage.getItem('farsel_v2')), /"fontQuran":1\.5[,}]/);
  // The text was restyled in place, not rebuilt.
  assert.equal(await verse8.evaluate((el) => el.isConnected && el.classList.contains('on')), true);
  await ctx.close();
});

test('the thirtieth juz completes a khatmah once, and a new khatmah keeps the count', async () => {
  const done = Array.from({ length: 29 }, (_, i) => i + 1);
  const { ctx, page } = await openApp({ khatmah: { done, dates: {}, total: 0 } });
  await page.click('[data-mode="juz"]');
  assert.equal(await page.textContent('.q-prog-n'), '29 of 30 juz read');
  // A read juz is ticked and filled, never struck through.
  const look = (n) => page.$eval(`[data-juz="${n}"]`, (b) => {
    const row = b.closest('.q-jrow');
    const title = getComputedStyle(row.querySelector('.row-main b'));
    return { line: title.textDecorationLine, fill: getComputedStyle(row).backgroundColor, tick: getComputedStyle(b).color };
  });
  const [read, unread] = [await look(1), await look(30)];
  assert.deepEqual([read.line, unread.line], ['none', 'none']);
  assert.notEqual(read.fill, unread.fill, 'the read row is filled');
  assert.notEqual(read.tick, 'rgba(0, 0, 0, 0)', 'the check mark shows');
  assert.equal(unread.tick, 'rgba(0, 0, 0, 0)');
  // Count every completion toast the page shows from here on.
  await page.evaluate(() => {
    window.completions = 0;
    new MutationObserver(() => {
      if (document.getElementById('toast')?.textContent.startsWith('You have completed')) window.completions += 1;
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  await page.click('[data-juz="30"]');
  assert.equal(await page.textContent('#toast'), 'You have completed the khatmah. May Allah accept it from you.');
  let rec = await storedWhen(page, (r) => r.khatmah.total === 1);
  assert.equal(rec.khatmah.total, 1);
  assert.equal(rec.khatmah.done.length, 30);
  assert.match(rec.khatmah.dates['30'], /^\d{4}-\d{2}-\d{2}$/);
  assert.equal(await page.$$eval('.q-jrow.done', (els) => els.length), 30);
  assert.equal(await page.getAttribute('[data-juz="30"]', 'aria-pressed'), 'true');
  assert.equal(await page.textContent('.q-prog-t'), 'Completed khatmahs: 1');
  assert.equal(await page.evaluate(() => window.completions), 1);

  page.once('dialog', (d) => d.dismiss());
  await page.click('[data-act="reset"]');
  assert.equal(await page.$$eval('.q-jrow.done', (els) => els.length), 30);

  page.once('dialog', (d) => {
    assert.equal(d.message(), 'Clear the juz marks and start a new khatmah?');
    d.accept();
  });
  await page.click('[data-act="reset"]');
  assert.equal(await page.$$eval('.q-jrow.done', (els) => els.length), 0);
  rec = await storedWhen(page, (r) => r.khatmah.done.length === 0);
  assert.deepEqual(rec.khatmah, { done: [], dates: {}, total: 1 });
  assert.equal(await page.textContent('.q-prog-t'), 'Completed khatmahs: 1');
  await ctx.close();
});

test('a failed load offers a retry, and the reader works offline after the first load', async () => {
  const { ctx, page } = await openApp();
  await ctx.route('**/quran.json', (route) => route.abort('internetdisconnected'));
  await page.click('.q-list [data-surah="1"]');
  await page.waitForSelector('.q-err');
  assert.equal(await page.textContent('.q-err p'),
    'Could not load the Quran. Open the app online the first time; after that it works offline.');
  await ctx.unroute('**/quran.json');
  await page.click('[data-act="retry"]');
  await page.waitForSelector('.ayah[data-a="7"]');

  // The service worker keeps the text once it has passed through it.
  await page.waitForFunction(() => navigator.serviceWorker?.controller, null, { timeout: 20000 });
  await page.evaluate(() => fetch('quran.json').then((r) => r.arrayBuffer()));
  await ctx.setOffline(true);
  await page.reload();
  await page.waitForSelector('#app .q-seg');
  await page.click('.q-list [data-surah="114"]');
  await page.waitForSelector('.ayah[data-a="6"]');
  assert.deepEqual(await page.$$eval('.q-nav [data-surah]', (els) => els.map((e) => e.dataset.surah)), ['113']);
  await ctx.close();
});
