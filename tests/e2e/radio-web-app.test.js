// The radio offline: in the app's Radio tab with the app's worker in
// control (as in the installed web app), and the broadcaster's card, which
// says that it needs the internet instead of showing the browser's error
// page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { host, browser, useHost, newContext } from './harness.js';
import { media, radioContext, setNetwork } from './radio-fakes.js';

useHost();

const OFFLINE_TEXT = 'No internet. Will reconnect automatically when it returns.';

test('the broadcaster\'s card offline says the internet is needed, and loads the player when it returns', async () => {
  const { ctx } = await radioContext(browser, { online: false });
  try {
    const page = await ctx.newPage();
    const asked = [];
    page.on('request', (r) => { if (/dailymotion/.test(r.url())) asked.push(r.url()); });
    await page.goto(`${host.url}radio/?lang=en`);
    await page.click('[data-st=sawt]');
    assert.equal(await page.locator('#dmOff').textContent(), OFFLINE_TEXT);
    assert.ok(await page.locator('#dmOff').isVisible());
    assert.ok(await page.locator('#dmWrap').isHidden());
    assert.equal(await page.locator('#dmFrame').getAttribute('src'), 'about:blank');
    assert.deepEqual(asked, []);

    await setNetwork(ctx, page, true);
    await page.waitForFunction(() => /\/embed\/video\/x8n6dqq\?/.test(document.getElementById('dmFrame').getAttribute('src')));
    assert.ok(await page.locator('#dmOff').isHidden());
    assert.ok(await page.locator('#dmWrap').isVisible());
  } finally {
    await ctx.close();
  }
});

// The radio's saved recitation as the radio stores it: the audio in its
// cache, the record in its settings.
const seed = (frame, bytes) => frame.evaluate(async (body) => {
  const key = 'saved/husary/r1/001.mp3';
  const cache = await caches.open('quran-radio-saved-v1');
  await cache.put(key, new Response(new Uint8Array(body), { headers: { 'Content-Type': 'audio/mpeg' } }));
  const s = JSON.parse(localStorage.getItem('quran-radio:v1') || '{}');
  s.saved = [{ key, f: 'husary', ar: 'محمود خليل الحصري', en: 'Mahmoud Khalil Al-Husary', m: 'r1',
    ml: 'Hafs · Murattal', i: 1, size: body.length, t: 1 }];
  localStorage.setItem('quran-radio:v1', JSON.stringify(s));
}, [...bytes]);

const radioFrame = (page) => page.waitForFunction(() => {
  const f = document.querySelector('iframe.radio-frame');
  return f && /[?&]v=/.test(f.src) && f.contentDocument?.getElementById('stPick') && f.style.visibility !== 'hidden';
}, null, { timeout: 30000 }).then(() => page.frames().find((f) => /\/radio\/\?embed=1/.test(f.url())));

test('offline under the app\'s worker, the Radio tab opens the radio and its Offline tab plays a saved recitation', async () => {
  const ctx = await newContext(browser);
  // The test network has no outside link; the page is told when it is cut.
  await ctx.addInitScript(() => {
    Object.defineProperty(Navigator.prototype, 'onLine', {
      configurable: true, get: () => localStorage.getItem('test-offline') !== '1',
    });
  });
  await ctx.addInitScript((r) => {
    if (!localStorage.getItem('farsel_v2')) localStorage.setItem('farsel_v2', JSON.stringify(r));
  }, { lang: 'en', onboarded: true });
  try {
    const page = await ctx.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(host.url);
    await page.waitForFunction(() => !!navigator.serviceWorker?.controller, null, { timeout: 20000 });
    await page.waitForSelector('#app[data-ready]');
    // Once online: the radio is opened and a recitation saved.
    await page.evaluate(() => { location.hash = 'radio'; });
    await seed(await radioFrame(page), media().short);

    // The network goes: the host ends and the browser is offline.
    await page.evaluate(() => localStorage.setItem('test-offline', '1'));
    await host.kill();
    await ctx.setOffline(true);
    await page.reload();
    await page.waitForSelector('#app[data-ready]', { timeout: 20000 });
    const frame = await radioFrame(page);
    assert.equal(await frame.locator('#netChip').textContent(), 'Offline');
    await frame.click('[data-tab=lib]');
    await frame.locator('#savedList .rowMain').first().click();
    await frame.waitForFunction(() => document.getElementById('localAudio').currentTime > 0.2, null, { timeout: 15000 });
    assert.equal(await frame.locator('#nowTitle').textContent(), 'Surah Al-Fatihah');
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});
