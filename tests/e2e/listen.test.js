// The Quran audio page's ways in: the card above the Quran index's switch,
// the home view's download card, the More view's row; the overlay in the
// interface language, and the Android wrapper's own browser instead.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { host, browser, useHost } from './harness.js';
import { openApp, EN, AR } from './shell-helpers.js';

useHost();

const RIYADH = { name: 'Riyadh', cc: 'SA', lat: 24.7136, lon: 46.6753, tz: 'Asia/Riyadh', source: 'city' };
const seed = (lang) => ({ lang, onboarded: true, location: RIYADH });

const frameSrc = (page) => page.locator('.listen-wrap iframe').getAttribute('src');

test('the overlay opens in the interface language from the index, home and More, and closes', async () => {
  const { ctx, page, errors } = await openApp(browser, host, { hash: '#quran', settings: seed('en') });
  try {
    // The card sits above the index's switch.
    const order = await page.evaluate(() => {
      const card = document.querySelector('#view .listen-card');
      const seg = document.querySelector('#view .q-seg');
      return !!card && !!(card.compareDocumentPosition(seg) & Node.DOCUMENT_POSITION_FOLLOWING);
    });
    assert.ok(order);
    assert.equal(await page.locator('.listen-card b').textContent(), EN['listen.title']);
    await page.click('.listen-card');
    await page.waitForSelector('.listen-wrap');
    assert.equal(await frameSrc(page), 'quran-mp3.html?embed=1&lang=en');
    assert.equal(await page.locator('.listen-bar h2').textContent(), EN['listen.title']);
    assert.equal(await page.evaluate(() => document.activeElement.closest('[data-close]') !== null), true);
    await page.click('.listen-wrap [data-close]');
    assert.equal(await page.locator('.listen-wrap').count(), 0);
    assert.ok(await page.evaluate(() => document.activeElement.matches('.listen-card')), 'the focus goes back');

    // Home: the radio card goes to the tab, the download card opens the page.
    await page.evaluate(() => { location.hash = 'home'; });
    await page.waitForSelector('#view .shorts [data-act="listen"]');
    await page.click('#view [data-act="listen"]');
    await page.waitForSelector('.listen-wrap');
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.listen-wrap').count(), 0);
    await page.click('#view .shorts [data-go="radio"]');
    await page.waitForFunction(() => location.hash === '#radio');
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('Arabic interface: the page in Arabic from the More row', async () => {
  const { ctx, page } = await openApp(browser, host, { hash: '#more', settings: seed('ar') });
  try {
    await page.click('#view [data-act="listen"]');
    await page.waitForSelector('.listen-wrap');
    assert.equal(await frameSrc(page), 'quran-mp3.html?embed=1&lang=ar');
    assert.equal(await page.locator('.listen-bar h2').textContent(), AR['listen.title']);
  } finally {
    await ctx.close();
  }
});

test('Android wrapper: the online copy opens through the bridge, no overlay', async () => {
  const { ctx, page } = await openApp(browser, host, { hash: '#quran', settings: seed('fr') });
  try {
    await ctx.addInitScript(() => {
      window.__opened = [];
      window.Android = { open: (u) => window.__opened.push(u), setLoc() {} };
    });
    await page.reload();
    await page.click('#view .listen-card');
    await page.waitForFunction(() => window.__opened.length === 1);
    assert.deepEqual(await page.evaluate(() => window.__opened), ['https://farsel.example/quran/quran-mp3.html?lang=fr']);
    assert.equal(await page.locator('.listen-wrap, iframe').count(), 0);
  } finally {
    await ctx.close();
  }
});
