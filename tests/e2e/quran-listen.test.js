import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { host, browser, useHost, newContext, ROOT } from './harness.js';
import { media } from './radio-fakes.js';

useHost();

const LONDON = { name: 'London', cc: 'GB', lat: 51.5074, lon: -0.1278, tz: 'Europe/London', source: 'city' };
const CAT = JSON.parse(readFileSync(`${ROOT}/data/recitations.json`, 'utf8'));
// The reader's default: the catalogue's first complete recording.
const FIRST = (() => {
  const r = CAT.reciters.find((x) => x.m.some((m) => !m.s));
  return `${r.f}/${r.m.find((m) => !m.s).id}`;
})();

// A context whose outside audio library is a local fake serving a 30-second
// tone for every surah file (or, `down`, failing as with no network), and
// logging the paths asked for.
async function openReader(surah, { down = false } = {}) {
  const tone = media().mp3;
  const asked = [];
  const ctx = await newContext(browser, {
    routes: [[`${CAT.base}**`, (route) => {
      asked.push(route.request().url().slice(CAT.base.length));
      if (down) return route.abort('internetdisconnected');
      // Byte ranges, as a file server answers them, so the player can seek.
      const m = /bytes=(\d+)-(\d*)/.exec(route.request().headers().range || '');
      if (!m) return route.fulfill({ status: 200, contentType: 'audio/mpeg', headers: { 'Accept-Ranges': 'bytes' }, body: tone });
      const end = m[2] ? Math.min(Number(m[2]), tone.length - 1) : tone.length - 1;
      route.fulfill({ status: 206, contentType: 'audio/mpeg', body: tone.subarray(Number(m[1]), end + 1),
        headers: { 'Accept-Ranges': 'bytes', 'Content-Range': `bytes ${m[1]}-${end}/${tone.length}` } });
    }]],
  });
  await ctx.addInitScript((r) => {
    if (!localStorage.getItem('farsel_v2')) localStorage.setItem('farsel_v2', JSON.stringify(r));
  }, { lang: 'en', onboarded: true, location: LONDON, quranShow: 'ar' });
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${host.url}#quran`);
  await page.click(`.q-list [data-surah="${surah}"]`);
  await page.waitForSelector('.ayah');
  return { ctx, page, errors, asked };
}

// The view's busy(), which the automatic update asks before reloading.
const busy = (page) => page.evaluate(async () => {
  const main = [...document.querySelectorAll('link[rel="modulepreload"]')].find((l) => l.href.endsWith('/src/main.js')).href;
  return (await import(new URL('views/quran.js', main).href)).busy();
});

const label = (page, sel) => page.getAttribute(sel, 'aria-label');

async function waitLabel(page, sel, want) {
  await page.waitForFunction(([s, w]) => document.querySelector(s)?.getAttribute('aria-label') === w, [sel, want]);
}

test('the reader plays its surah in the chosen recording, pauses, seeks and goes on to the next', async () => {
  const { ctx, page, errors, asked } = await openReader(112);
  assert.equal(await label(page, '.q-play'), 'Listen to this surah');
  assert.equal(await page.isVisible('#quranPlayer'), false);
  assert.equal(await busy(page), false);

  // Another recording than the default, from the reader's settings.
  await page.click('[data-act="settings"]');
  await page.waitForSelector('#quranReciter:not([disabled])');
  const options = await page.$$eval('#quranReciter option', (els) => els.map((o) => o.value));
  assert.equal(options[0], FIRST);
  assert.ok(options.length > 40);
  const pick = options[5];
  await page.selectOption('#quranReciter', pick);
  await page.keyboard.press('Escape');

  await page.click('.q-play');
  await waitLabel(page, '.q-play', 'Pause');
  assert.deepEqual(asked.filter((p) => p.endsWith('.mp3')).slice(0, 1), [`${pick}/112.mp3`]);
  assert.equal(await busy(page), true);
  assert.equal(await page.isVisible('#quranPlayer'), true);

  await page.click('.q-play');
  await waitLabel(page, '.q-play', 'Listen to this surah');
  assert.equal(await busy(page), false);

  // Half-way along the slider is half-way through the 30 seconds.
  await page.$eval('#quranSeek', (el) => {
    el.value = '500';
    el.dispatchEvent(new Event('input', { bubbles: true }));
  });
  await page.waitForFunction(() => document.querySelector('#quranAt').textContent === '0:15');
  assert.equal(await page.textContent('#quranLen'), '0:30');

  // The next surah plays, and the reader follows it.
  await page.click('[data-act="next-audio"]');
  await page.waitForFunction(() => document.querySelector('.q-title h1')?.textContent === 'الفلق');
  await waitLabel(page, '.q-play', 'Pause');
  assert.ok(asked.includes(`${pick}/113.mp3`));
  assert.equal(await page.$eval('#quranAt', (el) => el.textContent.startsWith('0:0')), true);
  // The choice is kept.
  assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('farsel_v2')).quranReciter), pick);
  assert.deepEqual(errors, []);
  await ctx.close();
});

test('a surah the radio saved plays offline from the saved copy; another says it needs the internet', async () => {
  const { ctx, page, errors, asked } = await openReader(1, { down: true });
  const short = media().short.toString('base64');
  await page.evaluate(async ([key, b64]) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const cache = await caches.open('quran-radio-saved-v1');
    await cache.put(new URL(`radio/saved/${key}/001.mp3`, document.baseURI).href,
      new Response(bytes, { headers: { 'Content-Type': 'audio/mpeg' } }));
  }, [FIRST, short]);
  // The catalogue is read once online (the settings show it), then the
  // network goes.
  await page.click('[data-act="settings"]');
  await page.waitForSelector('#quranReciter:not([disabled])');
  await page.keyboard.press('Escape');
  await ctx.setOffline(true);

  await page.click('.q-play');
  await waitLabel(page, '.q-play', 'Pause');
  assert.equal(await busy(page), true);
  assert.deepEqual(asked, []);
  // The 3-second saved copy plays to its end.
  await page.waitForFunction(() => document.querySelector('#quranLen').textContent === '0:03');
  await waitLabel(page, '.q-play', 'Listen to this surah');
  assert.equal(await busy(page), false);

  // Surah 2 is not saved.
  await page.click('[data-act="next-audio"]');
  await page.waitForFunction(() => document.querySelector('.q-title h1')?.textContent === 'البقرة');
  await page.waitForFunction(() => /needs the internet/.test(document.getElementById('toast')?.textContent || ''));
  assert.equal(await busy(page), false);
  assert.deepEqual(errors, []);
  await ctx.close();
});
