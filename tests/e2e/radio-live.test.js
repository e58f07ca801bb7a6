// The radio's live player against local fake streams, and its install cards.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useRadio, host, streams, browser, open, reset, status, waitText, radioContext, setNetwork } from './radio-fakes.js';

useRadio({ clock: true });

const waitStatus = (page, text, timeout) => waitText(page, '#status', text, timeout);

test('French once its dictionary arrives, idle until the first press, which plays the stream', async () => {
  reset();
  const { ctx, page } = await open('?lang=fr', { clock: false });
  await page.waitForFunction(() => document.querySelector('[data-tab=live]').textContent === 'En direct');
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'fr');
  assert.equal(await status(page), 'Appuyez sur lecture pour écouter en direct');
  await page.waitForTimeout(500);
  assert.equal(streams.requests('stream.radiojar.com'), 0, 'nothing loads before play');
  await page.click('#playBtn');
  await waitStatus(page, 'En direct maintenant');
  assert.ok(await page.evaluate(() => document.getElementById('app').classList.contains('playing')));
  const src = await page.evaluate(() => document.getElementById('liveAudio').src);
  assert.match(src, /^https:\/\/stream\.radiojar\.com\/8s5u5tpdtwzuv\?_=\d+$/);
  await ctx.close();
});

test('failing addresses are retried after 2, 4, 8, 16, 30 and 30 s, in turn', async () => {
  reset();
  streams.mode['stream.radiojar.com'] = 'fail';
  streams.mode['n04.radiojar.com'] = 'fail';
  const { ctx, page } = await open('?lang=en');
  await page.click('#playBtn');
  const hosts = [];
  for (const wait of [2, 4, 8, 16, 30, 30]) {
    await waitStatus(page, `Connection lost, reconnecting in ${wait} s…`);
    hosts.push(new URL(await page.evaluate(() => document.getElementById('liveAudio').src)).host);
    await page.clock.runFor(1000);
    assert.equal(await status(page), `Connection lost, reconnecting in ${wait - 1} s…`);
    await page.clock.runFor((wait - 1) * 1000);
  }
  assert.deepEqual(hosts, ['stream.radiojar.com', 'n04.radiojar.com', 'stream.radiojar.com', 'n04.radiojar.com',
    'stream.radiojar.com', 'n04.radiojar.com']);
  // Nothing saved: still live, no switch to the offline radio.
  assert.equal(await page.evaluate(() => document.getElementById('localAudio').getAttribute('src')), null);
  // Stopping ends the countdown.
  await page.click('#playBtn');
  assert.equal(await status(page), 'Paused');
  await ctx.close();
});

test('a stream that stops sending is given up after 12 s and reconnected', async () => {
  reset();
  streams.mode['stream.radiojar.com'] = 'stall';
  const { ctx, page } = await open('?lang=en');
  await page.click('#playBtn');
  await waitStatus(page, 'Live now');
  // The buffered seconds run out and the element waits for good (it may
  // dip and resume once before).
  const waiting = () => page.evaluate(() => document.getElementById('liveAudio').readyState < 3);
  for (let settled = 0; settled < 3;) {
    await page.waitForTimeout(500);
    settled = (await waiting()) ? settled + 1 : 0;
  }
  delete streams.mode['stream.radiojar.com'];
  await page.clock.runFor(11000);
  assert.notEqual(await status(page), 'Connection lost, reconnecting in 2 s…');
  await page.clock.runFor(1500);
  await waitStatus(page, 'Connection lost, reconnecting in 2 s…');
  await page.clock.runFor(2000);
  await waitStatus(page, 'Live now');
  // The second attempt went to the next address.
  assert.match(await page.evaluate(() => document.getElementById('liveAudio').src), /^https:\/\/n04\.radiojar\.com\//);
  await ctx.close();
});

test('going offline shows the offline status; the network coming back resumes live', async () => {
  reset();
  const { ctx, page } = await open('?lang=en', { clock: false });
  await page.click('#playBtn');
  await waitStatus(page, 'Live now');
  await setNetwork(ctx, page, false);
  assert.equal(await status(page), 'No internet. Will reconnect automatically when it returns.');
  assert.equal(await page.locator('#netChip').textContent(), 'Offline');
  assert.ok(await page.locator('#offCard').isVisible());
  await setNetwork(ctx, page, true);
  await waitStatus(page, 'Live now');
  assert.equal(await page.locator('#netChip').textContent(), 'Online');
  await ctx.close();
});

test('a playlist the element cannot play itself goes through hls.js at its lowest rendition', async () => {
  reset();
  streams.resetHls();
  const { ctx, page } = await open('?lang=en', { clock: false });
  await page.evaluate(() => {
    const own = HTMLMediaElement.prototype.canPlayType;
    HTMLMediaElement.prototype.canPlayType = function (t) { return /mpegurl/i.test(t) ? '' : own.call(this, t); };
  });
  await page.click('[data-st=jazeera]');
  await waitStatus(page, 'Live now', 30000);
  assert.ok(await page.evaluate(() => !!window.Hls), 'hls.js was loaded');
  assert.ok(await page.evaluate(() => document.querySelector('script[src$="vendor/hls.min.js"]') !== null));
  const segs = streams.log.filter((e) => e.path.endsWith('.ts')).map((e) => e.path.split('/').pop());
  assert.ok(segs.length > 0);
  assert.ok(segs.every((s) => s.startsWith('low')), segs.join(' '));
  assert.equal(await page.locator('#stName').textContent(), 'Al Jazeera');
  assert.equal(await page.title(), 'Al Jazeera');
  await ctx.close();
});

test('the lock screen shows the station and its play and pause act on live', async () => {
  reset();
  const { ctx, page } = await open('?lang=en', { clock: false });
  await page.keyboard.press('Space');
  await waitStatus(page, 'Live now');
  const meta = await page.evaluate(() => {
    const m = navigator.mediaSession.metadata;
    return { title: m.title, artist: m.artist, art: m.artwork.map((a) => a.sizes + ' ' + a.src.split('/').pop()) };
  });
  assert.deepEqual(meta, { title: 'Holy Quran Radio, Cairo', artist: 'Cairo · live', art: ['512x512 icon-512.png'] });
  await ctx.close();
});

test('a broadcaster station opens the video player; back to radio plays Cairo; the station is not kept', async () => {
  reset();
  const { ctx, page, calls } = await open('?lang=en', { clock: false });
  await page.click('[data-st=sawt]');
  assert.ok(await page.locator('#dmBox').isVisible());
  assert.ok(!(await page.locator('#stPanel').isVisible()));
  assert.equal(await page.locator('#dmFrame').getAttribute('src'),
    'https://www.dailymotion.com/embed/video/x8n6dqq?autoplay=1&queue-enable=false&sharing-enable=false&ui-start-screen-info=false');
  assert.equal(await page.locator('#dmLink').getAttribute('href'), 'https://www.maspero.eg/stream/9');
  await page.reload();
  assert.equal(await page.locator('#stName').textContent(), 'Holy Quran Radio, Cairo');
  await page.click('[data-st=general]');
  await page.click('[data-act=dmclose]');
  await waitStatus(page, 'Live now');
  assert.equal(await page.locator('[data-st=cairo]').getAttribute('aria-pressed'), 'true');
  assert.deepEqual(calls.resolver, []);
  await ctx.close();
});

// The broadcaster's sound is out of the page's reach: neither the Space key
// nor the lock screen's play may start Cairo underneath its player.
test('under the broadcaster\'s player, Space and the lock screen\'s play start nothing', async () => {
  reset();
  const { ctx, page } = await open('?lang=en', { clock: false });
  await page.evaluate(() => {
    window.__actions = {};
    const set = navigator.mediaSession.setActionHandler.bind(navigator.mediaSession);
    navigator.mediaSession.setActionHandler = (a, fn) => { window.__actions[a] = fn; set(a, fn); };
  });
  await page.keyboard.press('Space');
  await waitStatus(page, 'Live now');
  await page.click('[data-st=sawt]');
  await page.evaluate(() => document.activeElement.blur());
  const before = streams.requests('stream.radiojar.com');
  await page.keyboard.press('Space');
  await page.evaluate(() => window.__actions.play());
  await page.waitForTimeout(1000);
  assert.equal(streams.requests('stream.radiojar.com'), before);
  assert.equal(await page.evaluate(() => document.getElementById('liveAudio').getAttribute('src')), null);
  assert.equal(await status(page), '');
  assert.ok(await page.locator('#dmBox').isVisible());
  await ctx.close();
});

test('the sleep timer stops live after 15 minutes and returns to Off', async () => {
  reset();
  const { ctx, page } = await open('?lang=en');
  await page.click('#playBtn');
  await waitStatus(page, 'Live now');
  await page.selectOption('#sleep', '15');
  assert.equal(await page.locator('#sleepLeft').textContent(), 'Stops in 15:00');
  await page.clock.runFor(14 * 60000);
  assert.equal(await page.locator('#sleepLeft').textContent(), 'Stops in 1:00');
  assert.equal(await status(page), 'Live now');
  await page.clock.runFor(61000);
  assert.equal(await status(page), 'Paused');
  assert.equal(await page.locator('#sleep').inputValue(), '0');
  assert.equal(await page.locator('#sleepLeft').textContent(), '');
  await ctx.close();
});

test('the Makkah channel plays through hls.js, the other channel restarts, leaving the tab stops it', async () => {
  reset();
  streams.resetHls();
  const { ctx, page } = await open('?lang=en', { clock: false });
  await page.evaluate(() => {
    const own = HTMLMediaElement.prototype.canPlayType;
    HTMLMediaElement.prototype.canPlayType = function (t) { return /mpegurl/i.test(t) ? '' : own.call(this, t); };
  });
  await page.click('[data-tab=tv]');
  assert.equal(await page.locator('#tvVideo').getAttribute('poster'), 'tv-poster.png');
  await page.click('#tvWatch');
  await page.waitForFunction(() => document.getElementById('tvStatus').textContent === 'Live now', null, { timeout: 30000 });
  assert.ok(streams.log.some((e) => e.host === 'win.holol.com' && e.path === '/live/quran/playlist.m3u8'));
  assert.ok(!(await page.locator('#tvWatch').isVisible()));
  await page.click('[data-ch=madinah]');
  await page.waitForFunction(() => document.getElementById('tvStatus').textContent === 'Live now', null, { timeout: 30000 });
  assert.ok(streams.log.some((e) => e.path === '/live/sunnah/playlist.m3u8'));
  await page.click('[data-tab=live]');
  assert.ok(await page.evaluate(() => document.getElementById('tvVideo').paused));
  await page.click('[data-tab=tv]');
  assert.ok(await page.locator('#tvWatch').isVisible());
  await ctx.close();
});

const UA = {
  desktop: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Safari/537.36',
  android: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36',
  iphone: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_4 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Mobile/15E148 Safari/604.1',
  // An iPad asks for the desktop site by default and says Macintosh.
  mac: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.4 Safari/605.1.15',
};

// The radio as a given device opens it: its user agent, whether it runs
// from the home screen (iOS's navigator.standalone) and its touch points.
async function openOn(userAgent, { embed = false, standalone = false, touch = 0 } = {}) {
  const { ctx } = await radioContext(browser, { userAgent });
  await ctx.addInitScript(([st, tp]) => {
    Object.defineProperty(Navigator.prototype, 'maxTouchPoints', { configurable: true, get: () => tp });
    if (st) Object.defineProperty(Navigator.prototype, 'standalone', { configurable: true, get: () => true });
  }, [standalone, touch]);
  const page = await ctx.newPage();
  await page.goto(`${host.url}radio/?lang=en${embed ? '&embed=1' : ''}`);
  return { ctx, page };
}

// Which install cards each device shows.
const CARDS = [
  ['a desktop browser', UA.desktop, {}, []],
  ['Android', UA.android, { touch: 5 }, ['apkCard']],
  ['Android, embedded', UA.android, { touch: 5, embed: true }, []],
  ['an iPhone', UA.iphone, { touch: 5 }, ['iosCard']],
  ['an iPhone, from the home screen', UA.iphone, { touch: 5, standalone: true }, []],
  ['an iPad asking for the desktop site', UA.mac, { touch: 5 }, ['iosCard']],
  ['a Mac', UA.mac, {}, []],
];

test('install cards: the device decides which card shows, and embedded shows none', async () => {
  for (const [what, userAgent, device, want] of CARDS) {
    const { ctx, page } = await openOn(userAgent, device);
    const shown = [];
    for (const id of ['instCard', 'iosCard', 'apkCard']) if (await page.locator(`#${id}`).isVisible()) shown.push(id);
    assert.deepEqual(shown, want, what);
    if (want.includes('apkCard')) {
      const apk = page.locator('#apkBtn');
      assert.deepEqual([await apk.getAttribute('href'), await apk.getAttribute('download'), await apk.textContent()],
        ['https://farsel.example/get.php?f=farsel_apk', 'FarselApp.apk', 'Download the app']);
    }
    await ctx.close();
  }
});

test('the install card offers the browser prompt once, and installing says so', async () => {
  for (const embed of [false, true]) {
    const { ctx, page } = await openOn(UA.desktop, { embed });
    await page.evaluate(() => {
      window.__prompts = 0;
      const e = new Event('beforeinstallprompt', { cancelable: true });
      e.prompt = () => { window.__prompts++; return Promise.resolve(); };
      window.dispatchEvent(e);
    });
    if (embed) {
      assert.ok(!(await page.locator('#instCard').isVisible()), 'no card when embedded');
    } else {
      assert.equal(await page.locator('#instCard h2').textContent(), 'Install the radio');
      await page.click('#instBtn');
      assert.equal(await page.evaluate(() => window.__prompts), 1);
      assert.ok(!(await page.locator('#instCard').isVisible()));
      await page.evaluate(() => window.dispatchEvent(new Event('appinstalled')));
      assert.equal(await page.locator('#toast').textContent(), 'Installed');
      assert.deepEqual(await page.locator('footer a').evaluateAll((as) => as.map((a) => a.getAttribute('href'))),
        ['../', '../free.php#radio-apps']);
    }
    await ctx.close();
  }
});
