// Offline: once the worker controls the page, the app starts from the caches
// with the network gone, and recordings and fonts are answered by byte range
// from the data cache (audio plays and seeks).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { host, browser, useHost, newContext } from './harness.js';

useHost();

// The files of the payload the host serves (build/payload may be newer).
const served = async () => (await (await fetch(host.url + 'app-manifest.json')).json()).files;

// Plays a recording from the middle: the media element asks for ranges.
const seekAudio = (page, src) => page.evaluate((url) => new Promise((resolve) => {
  const a = new Audio(url);
  a.muted = true;
  a.addEventListener('loadedmetadata', () => { a.currentTime = a.duration / 2; }, { once: true });
  a.addEventListener('seeked', () => resolve({ duration: a.duration, at: a.currentTime }), { once: true });
  a.addEventListener('error', () => resolve({ error: a.error?.code ?? -1 }), { once: true });
  setTimeout(() => resolve({ error: 'timeout', readyState: a.readyState }), 8000);
}), src);

const rangeOf = (page, url, range) => page.evaluate(async ([u, r]) => {
  const res = await fetch(u, { headers: { Range: r } });
  return { status: res.status, range: res.headers.get('content-range'), length: (await res.arrayBuffer()).byteLength };
}, [url, range]);

test('with the worker in control, a reload with the network cut boots from the caches', async () => {
  const files = await served();
  const mp3 = Object.keys(files).find((f) => /^audio\/.*\.mp3$/.test(f));
  const font = Object.keys(files).find((f) => /^fonts\/.*\.woff2$/.test(f));
  assert.ok(mp3 && font, 'the payload carries a recording and a font');
  const mp3Size = files[mp3][1];
  const fontSize = files[font][1];

  const ctx = await newContext(browser);
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(host.url);
  await page.waitForSelector('#app');
  await page.waitForFunction(() => !!navigator.serviceWorker?.controller, null, { timeout: 15000 });
  const caches = await page.evaluate(() => caches.keys());
  const shell = await page.evaluate(() => document.querySelector('meta[name="app-version"]').content);
  assert.ok(caches.includes('farsel-shell-' + shell), caches.join());

  // Online through the worker: the first use stores the files in the data cache.
  const played = await seekAudio(page, mp3);
  assert.ok(played.duration > 0 && played.at > 0, JSON.stringify(played));
  assert.equal((await rangeOf(page, font, 'bytes=0-')).status, 206);
  const kept = await page.evaluate(async () => (await (await caches.open('farsel-data-v2')).keys()).map((r) => new URL(r.url).pathname));
  assert.ok(kept.includes('/' + mp3) && kept.includes('/' + font), kept.join());
  assert.ok(kept.includes('/fonts/readex-pro-arabic-400-normal.woff2'), 'the install put the stylesheet\'s fonts in the data cache');

  // Cut the network: the host is gone and the browser reports offline.
  await host.kill();
  await ctx.setOffline(true);
  const res = await page.reload();
  assert.ok(res.fromServiceWorker(), 'the page came from the worker');
  await page.waitForSelector('#app', { timeout: 10000 });
  assert.equal(await page.evaluate(() => navigator.onLine), false);
  assert.equal(await page.evaluate(() => document.querySelector('meta[name="app-version"]').content), shell);
  assert.ok(await page.locator('#view').evaluate((v) => v.children.length > 0), 'the home view is drawn');
  // Drawn in its own typeface, although the first visit never used it through the worker.
  const faces = await page.evaluate(async () => {
    await document.fonts.ready;
    return [...document.fonts].filter((f) => f.family.includes('Readex Pro') && f.status === 'loaded').length;
  });
  assert.ok(faces > 0, 'a Readex Pro face loaded offline');

  assert.deepEqual(await rangeOf(page, mp3, 'bytes=100-'),
    { status: 206, range: `bytes 100-${mp3Size - 1}/${mp3Size}`, length: mp3Size - 100 });
  assert.deepEqual(await rangeOf(page, mp3, `bytes=${mp3Size + 1000}-`),
    { status: 416, range: `bytes */${mp3Size}`, length: 0 });
  assert.deepEqual(await rangeOf(page, font, 'bytes=0-99'),
    { status: 206, range: `bytes 0-99/${fontSize}`, length: 100 });
  const offlinePlay = await seekAudio(page, mp3);
  assert.equal(offlinePlay.duration, played.duration, JSON.stringify(offlinePlay));
  // Nothing cached and no network: an empty 504, not a hang.
  assert.equal((await rangeOf(page, 'audio/none.mp3', 'bytes=0-')).status, 504);
  assert.deepEqual(errors, []);

  // Any address in scope opens the cached page. (Its relative modules do not
  // resolve from there, so the page is closed before its watchdog acts.)
  const stray = await ctx.newPage();
  const other = await stray.goto(host.url + 'nowhere/at/all?x=1', { waitUntil: 'commit' });
  assert.equal(other.status(), 200);
  assert.match(await other.text(), /name="app-version"/);
  await stray.close();
  await ctx.close();
});
