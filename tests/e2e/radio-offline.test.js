// The radio's offline library, the offline pack, the offline radio, the automatic switch, the
// shell update, the worker in both modes, and accessibility.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { axeFindings } from './axe.js';
import { useRadio, host, streams, open, reset, status, waitText, setNetwork } from './radio-fakes.js';

useRadio();

const saved = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('quran-radio:v1') || '{}').saved || []);

async function choose(page, surahs) {
  await page.click('[data-tab=lib]');
  await page.waitForSelector('#grid input[data-surah="1"]', { state: 'attached' });
  await page.click('details.pick summary');
  for (const i of surahs) await page.check(`#grid input[data-surah="${i}"]`);
}

test('saving: a tiny error body fails, the rest is kept, the next save fetches only what is missing', async () => {
  reset();
  const body = (f) => (f.endsWith('/036.mp3') ? Buffer.alloc(200, 1) : streams.media.mp3);
  const { ctx, page, calls } = await open('?lang=en', { proxy: (f) => body(f) });
  await choose(page, [1, 18, 36]);
  await waitText(page, '#selCount', '3 selected');
  await page.click('#dlBtn');
  await waitText(page, '#toast', '1 could not be saved. Check the internet and try again.');
  assert.deepEqual(calls.proxy, ['husary/r1/001.mp3', 'husary/r1/018.mp3', 'husary/r1/036.mp3']);
  const list = await saved(page);
  assert.deepEqual(list.map((r) => [r.key, r.f, r.m, r.ml, r.i, r.size]), [
    ['saved/husary/r1/001.mp3', 'husary', 'r1', 'Hafs · Murattal', 1, streams.media.mp3.length],
    ['saved/husary/r1/018.mp3', 'husary', 'r1', 'Hafs · Murattal', 18, streams.media.mp3.length],
  ]);
  assert.equal(await page.locator('#savedList li').count(), 2);
  assert.equal(await page.locator('#grid .cell.saved').count(), 2);
  assert.equal(await page.locator('#selCount').textContent(), '0 selected');

  // Again, now that the proxy answers: only the missing surah is fetched.
  calls.proxy.length = 0;
  await page.evaluate(() => { document.getElementById('toast').textContent = ''; });
  const good = () => streams.media.mp3;
  await ctx.unroute(/fetch\.php/).catch(() => {});
  await ctx.route('https://farsel.example/quran/radio/fetch.php*', (route) => {
    calls.proxy.push(new URL(route.request().url()).searchParams.get('f'));
    route.fulfill({ status: 200, headers: { 'Access-Control-Allow-Origin': '*' }, body: good() });
  });
  for (const i of [1, 18, 36]) await page.check(`#grid input[data-surah="${i}"]`);
  await page.click('#dlBtn');
  await waitText(page, '#toast', 'Saved 3 surahs');
  assert.deepEqual(calls.proxy, ['husary/r1/036.mp3']);

  // After a reload, with the network gone, the saved audio plays.
  await page.reload();
  await setNetwork(ctx, page, false);
  await page.click('[data-tab=lib]');
  await page.locator('#savedList .rowMain').nth(1).click();
  await page.waitForFunction(() => document.getElementById('localAudio').currentTime > 0.2);
  assert.equal(await page.locator('#nowTitle').textContent(), 'Surah Al-Kahf');
  assert.equal(await page.locator('#nowSub').textContent(), 'Mahmoud Khalil Al-Husary · Hafs · Murattal');
  const meta = await page.evaluate(() => {
    const m = navigator.mediaSession.metadata;
    return [m.title, m.artist, m.artwork[0].src.split('/').pop()];
  });
  assert.deepEqual(meta, ['Surah Al-Kahf', 'Mahmoud Khalil Al-Husary · Hafs · Murattal', 'icon-512.png']);
  // Deleting what plays stops it and hides the card.
  await page.locator('#savedList li.cur .del').click();
  await page.waitForSelector('#nowCard', { state: 'hidden' });
  assert.ok(await page.evaluate(() => document.getElementById('localAudio').paused));
  assert.equal((await saved(page)).length, 2);
  await ctx.close();
});

async function seed(page, surahs, mp3) {
  await page.evaluate(async ([list, bytes]) => {
    const cache = await caches.open('quran-radio-saved-v1');
    const s = JSON.parse(localStorage.getItem('quran-radio:v1') || '{}');
    s.saved = [];
    for (const i of list) {
      const key = `saved/husary/r1/${String(i).padStart(3, '0')}.mp3`;
      await cache.put(key, new Response(new Uint8Array(bytes), { headers: { 'Content-Type': 'audio/mpeg' } }));
      s.saved.push({ key, f: 'husary', ar: 'محمود خليل الحصري', en: 'Mahmoud Khalil Al-Husary', m: 'r1',
        ml: 'Hafs · Murattal', i, size: bytes.length, t: i });
    }
    localStorage.setItem('quran-radio:v1', JSON.stringify(s));
  }, [surahs, [...mp3]]);
  await page.reload();
}

// Titles of the recitations that start playing from now on.
const watchPlays = (page) => page.evaluate(() => {
  window.__played = [];
  document.getElementById('localAudio').addEventListener('playing',
    () => window.__played.push(document.getElementById('nowTitle').textContent));
});
async function playedTitles(page, n) {
  await page.waitForFunction((k) => window.__played.length >= k, n, { timeout: 30000 });
  return page.evaluate(() => window.__played.slice());
}

test('the offline radio alternates between two recitations and repeats a single one', async () => {
  reset();
  const { ctx, page } = await open('?lang=en');
  await seed(page, [1, 36], streams.media.short);
  await setNetwork(ctx, page, false);
  await watchPlays(page);
  await page.click('#playBtn');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Offline radio: Surah'));
  const seq = await playedTitles(page, 3);
  assert.notEqual(seq[0], seq[1]);
  assert.equal(seq[0], seq[2]);
  assert.ok(await page.evaluate(() => document.getElementById('app').classList.contains('playing')));

  await setNetwork(ctx, page, true);
  await seed(page, [18], streams.media.short);
  await setNetwork(ctx, page, false);
  await watchPlays(page);
  await page.click('#playBtn');
  assert.deepEqual((await playedTitles(page, 2)).slice(0, 2), ['Surah Al-Kahf', 'Surah Al-Kahf']);
  // The network comes back while the next pick is still being read from the
  // cache: live wins, and the late pick stays silent.
  await page.evaluate(() => {
    const match = Cache.prototype.match;
    Cache.prototype.match = function (...args) {
      return new Promise((resolve) => setTimeout(() => resolve(match.apply(this, args)), 300))
        .finally(() => setTimeout(() => { window.__lateRead = true; }, 50));
    };
    document.getElementById('localAudio').dispatchEvent(new Event('ended'));
  });
  await setNetwork(ctx, page, true);
  await waitText(page, '#status', 'Live now');
  await page.waitForFunction(() => window.__lateRead === true);
  assert.equal(await status(page), 'Live now');
  assert.ok(await page.evaluate(() => document.getElementById('localAudio').paused));
  await ctx.close();
});

test('without network: nothing saved asks to prepare; the third failure switches to saved recitations', async () => {
  reset();
  const { ctx, page } = await open('?lang=en', { clock: true });
  await setNetwork(ctx, page, false);
  await page.click('#playBtn');
  const need = 'No internet, and no recitations saved yet. Prepare the offline radio while you are online.';
  assert.equal(await status(page), need);
  assert.equal(await page.locator('#toast').textContent(), need);

  await setNetwork(ctx, page, true);
  await seed(page, [112], streams.media.mp3);
  streams.mode['stream.radiojar.com'] = 'fail';
  streams.mode['n04.radiojar.com'] = 'fail';
  await page.click('#playBtn');
  await waitText(page, '#status', 'Connection lost, reconnecting in 2 s…');
  await page.clock.runFor(2000);
  await waitText(page, '#status', 'Connection lost, reconnecting in 4 s…');
  await page.clock.runFor(4000);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Offline radio: Surah Surah-112'));
  await waitText(page, '#toast', 'Internet lost: playing saved recitations');
  await ctx.close();
});

// A saved recitation whose audio the browser has since cleared.
const dropAudio = (page, surahs) => page.evaluate(async (list) => {
  const cache = await caches.open('quran-radio-saved-v1');
  for (const i of list) await cache.delete(`saved/husary/r1/${String(i).padStart(3, '0')}.mp3`);
}, surahs);

test('the automatic switch skips a pick whose audio is gone, and with none left asks for a pack', async () => {
  reset();
  const { ctx, page } = await open('?lang=en');
  await seed(page, [1, 36], streams.media.short);
  await dropAudio(page, [1]);
  // The first pick is Al-Fatihah, whose audio is gone.
  await page.evaluate(() => { Math.random = () => 0; });
  await page.click('#playBtn');
  await waitText(page, '#status', 'Live now');
  await setNetwork(ctx, page, false);
  await waitText(page, '#status', 'Offline radio: Surah Ya-Sin · Mahmoud Khalil Al-Husary · Hafs · Murattal');
  await waitText(page, '#toast', 'Internet lost: playing saved recitations');
  assert.deepEqual((await saved(page)).map((r) => r.i), [36]);

  // Nothing left that can play: the "needs a pack" state, and no announcement.
  await setNetwork(ctx, page, true);
  await seed(page, [1, 36], streams.media.short);
  await dropAudio(page, [1, 36]);
  await page.click('#playBtn');
  await waitText(page, '#status', 'Live now');
  await page.evaluate(() => { document.getElementById('toast').textContent = ''; });
  await setNetwork(ctx, page, false);
  const need = 'No internet, and no recitations saved yet. Prepare the offline radio while you are online.';
  await waitText(page, '#status', need);
  assert.equal(await page.locator('#toast').textContent(), need);
  assert.deepEqual(await saved(page), []);
  assert.ok(await page.evaluate(() => document.getElementById('localAudio').paused));
  assert.ok(!(await page.evaluate(() => document.getElementById('app').classList.contains('playing'))));
  await ctx.close();
});

test('a newer shell reloads the page only once playback has stopped', async () => {
  reset();
  const { ctx, page } = await open('?lang=en', { clock: true });
  await ctx.route(/\/radio\/app-manifest\.json/, (route) =>
    route.fulfill({ contentType: 'application/json', body: JSON.stringify({ app: 'quran-radio', shell: '0123456789' }) }));
  await page.click('#playBtn');
  await waitText(page, '#status', 'Live now');
  await page.evaluate(() => { window.__same = true; });
  await page.clock.runFor(3000);
  await page.clock.runFor(60000);
  assert.equal(await page.evaluate(() => window.__same), true, 'no reload while live plays');
  await page.click('#playBtn');
  const reloaded = page.waitForEvent('load');
  await page.clock.runFor(30000);
  await reloaded;
  assert.equal(await page.evaluate(() => window.__same), undefined);

  // The broadcaster's player counts as playing too.
  await page.click('[data-st=sawt]');
  await page.evaluate(() => { window.__same = true; });
  await page.clock.runFor(3000);
  await page.clock.runFor(60000);
  assert.equal(await page.evaluate(() => window.__same), true, 'no reload under the broadcaster\'s player');
  await page.click('[data-act=dmclose]');
  await page.click('#playBtn');
  const again = page.waitForEvent('load');
  await page.clock.runFor(30000);
  await again;
  await ctx.close();
});

test('standalone registers its worker; embedded registers none and removes an old one', async () => {
  reset();
  const { ctx, page } = await open('', { serviceWorkers: 'allow' });
  await page.waitForFunction(async () => (await navigator.serviceWorker.getRegistrations()).length === 1);
  const scope = await page.evaluate(async () => (await navigator.serviceWorker.getRegistrations())[0].scope);
  assert.match(scope, /\/radio\/$/);
  await page.goto(`${host.url}radio/?embed=1`);
  await page.waitForFunction(async () => (await navigator.serviceWorker.getRegistrations()).length === 0);
  assert.ok(!(await page.locator('header.top').isVisible()));
  assert.ok(await page.locator('#stPick').isVisible());
  await ctx.close();
});

// The offline pack: Al-Fatihah, Al-Kahf, Ya-Sin, Ar-Rahman, Al-Waqiah,
// Al-Mulk and Juz Amma.
const PACK = [1, 18, 36, 55, 56, 67, ...Array.from({ length: 37 }, (_, k) => 78 + k)];
const paths = (slug, id, list) => list.map((i) => `${slug}/${id}/${String(i).padStart(3, '0')}.mp3`);

test('"Prepare the offline radio" on the Live card saves the pack in the Offline tab; ten saved hide the card', async () => {
  reset();
  const { ctx, page, calls } = await open('?lang=en', { proxy: () => streams.media.short });
  await page.waitForSelector('#recM option', { state: 'attached' });
  assert.ok(await page.locator('#packCard').isVisible());
  await page.click('#packCard [data-act=packgo]');
  assert.ok(await page.locator('#pLib').isVisible());
  await waitText(page, '#toast', 'Saved 43 surahs', 60000);
  assert.deepEqual(calls.proxy, paths('husary', 'r1', PACK));
  assert.deepEqual((await saved(page)).map((r) => r.i), PACK);
  await page.click('[data-tab=live]');
  assert.ok(!(await page.locator('#packCard').isVisible()));
  await page.reload();
  assert.ok(!(await page.locator('#packCard').isVisible()), 'still hidden at the next start');
  await ctx.close();
});

test('the pack of a partial recording holds only its surahs; offline without an index it says why nothing is saved', async () => {
  reset();
  const { ctx, page, calls } = await open('?lang=en', { proxy: () => streams.media.short });
  await page.waitForSelector('#recM option', { state: 'attached' });
  await page.click('[data-tab=lib]');
  await page.selectOption('#recM', '1');
  await page.click('#packBtn');
  await waitText(page, '#toast', 'Saved 5 surahs');
  assert.deepEqual(calls.proxy, paths('husary', 'r2', [1, 78, 112, 113, 114]));
  await page.click('[data-tab=live]');
  assert.ok(await page.locator('#packCard').isVisible(), 'five saved keep the card');
  await ctx.close();

  const off = await open('?lang=en', { library: null, online: false });
  await off.page.click('#packCard [data-act=packgo]');
  assert.equal(await off.page.locator('#toast').textContent(), 'Saving needs an internet connection.');
  assert.deepEqual(off.calls.proxy, []);
  await off.ctx.close();
});

async function audit(page, what) {
  assert.deepEqual(await axeFindings(page, what, { serious: true }), []);
}

for (const [lang, embed] of [['ar', false], ['en', true]]) {
  test(`no accessibility violations on the three tabs, ${lang}${embed ? ', embedded' : ''}`, async () => {
    reset();
    const { ctx, page } = await open(`?lang=${lang}${embed ? '&embed=1' : ''}`, { viewport: { width: 390, height: 844 } });
    await seed(page, [1, 18], streams.media.short);
    for (const tab of ['live', 'tv', 'lib']) {
      await page.click(`[data-tab=${tab}]`);
      if (tab === 'lib') {
        await page.click('details.pick summary');
        await page.locator('#savedList .rowMain').first().click();
        await page.waitForSelector('#nowCard', { state: 'visible' });
      }
      await audit(page, `${lang} ${tab}`);
    }
    await ctx.close();
  });
}
