// The Radio tab: the radio application in one frame that keeps playing across
// tab changes, the fallback when the radio never shows, the Android wrapper's
// own player, and what the tab tells the update logic about playback.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { host, browser, useHost, newContext } from './harness.js';
import { openApp, EN } from './shell-helpers.js';

useHost();

const SEED = { lang: 'en', onboarded: true };
const go = (page, id) => page.evaluate((h) => { location.hash = h; }, id);
const radioFrame = (page) => page.frames().find((f) => /\/radio\/\?embed=1/.test(f.url()));

// The tab module's own answer: the same address gives the shell's instance.
const tabBusy = (page) => page.evaluate(async () => {
  const main = document.querySelector('link[rel="modulepreload"][href$="/src/main.js"]').href;
  return (await import(main.replace(/main\.js$/, 'views/radio.js'))).busy();
});

async function shownRadio(page) {
  await page.waitForFunction(() => {
    const f = document.querySelector('iframe.radio-frame');
    return f && /[?&]v=/.test(f.src) && f.contentDocument?.getElementById('stPick');
  });
  return radioFrame(page);
}

test('the radio keeps its frame and its sound across tabs; busy follows playback; a new language reloads it', async () => {
  const { ctx, page, errors } = await openApp(browser, host, { settings: SEED });
  try {
    assert.equal(await tabBusy(page), false, 'no frame yet');

    await go(page, 'radio');
    const frame = await shownRadio(page);
    assert.match(await page.locator('iframe.radio-frame').getAttribute('src'), /^radio\/\?embed=1&lang=en&theme=light&v=[0-9a-z]+$/);
    assert.equal(await page.locator('.rh-link').getAttribute('href'), 'radio/?lang=en&theme=light');
    // Laid exactly over the placeholder.
    await page.waitForFunction(() => {
      const a = document.getElementById('radioHost').getBoundingClientRect();
      const b = document.querySelector('iframe.radio-frame').getBoundingClientRect();
      return Math.abs(a.top - b.top) < 1 && Math.abs(a.left - b.left) < 1 && Math.abs(a.width - b.width) < 1 && Math.abs(a.height - b.height) < 1;
    });
    assert.equal(await tabBusy(page), false, 'the loaded radio is idle');

    // Sound in the frame: a looping tone made on the spot.
    await frame.evaluate(async () => {
      window.__same = true;
      const rate = 8000;
      const n = rate;
      const buf = new DataView(new ArrayBuffer(44 + n * 2));
      const text = (o, s) => [...s].forEach((c, i) => buf.setUint8(o + i, c.charCodeAt(0)));
      text(0, 'RIFF'); buf.setUint32(4, 36 + n * 2, true); text(8, 'WAVEfmt ');
      buf.setUint32(16, 16, true); buf.setUint16(20, 1, true); buf.setUint16(22, 1, true);
      buf.setUint32(24, rate, true); buf.setUint32(28, rate * 2, true); buf.setUint16(32, 2, true);
      buf.setUint16(34, 16, true); text(36, 'data'); buf.setUint32(40, n * 2, true);
      for (let i = 0; i < n; i++) buf.setInt16(44 + i * 2, Math.sin(i / 8) * 2000, true);
      const a = document.getElementById('localAudio');
      a.src = URL.createObjectURL(new Blob([buf.buffer], { type: 'audio/wav' }));
      a.loop = true;
      await a.play();
    });
    assert.equal(await tabBusy(page), true, 'playing');

    await go(page, 'home');
    await page.waitForSelector('#view .sky');
    assert.equal(await page.locator('iframe.radio-frame').isHidden(), true);
    // Past the check that follows the frame's load: hidden, it is not
    // taken for a blank frame and reloaded.
    await page.waitForTimeout(2000);
    assert.equal(await page.locator('iframe.radio-frame').isHidden(), true);
    assert.equal(await tabBusy(page), true, 'still playing while hidden');
    await go(page, 'radio');
    await page.waitForSelector('#radioHost');
    assert.equal(await page.locator('iframe.radio-frame').isVisible(), true);
    assert.deepEqual(await frame.evaluate(() => [window.__same, document.getElementById('localAudio').paused]), [true, false]);

    await frame.evaluate(() => document.getElementById('localAudio').pause());
    assert.equal(await tabBusy(page), false);
    await frame.evaluate(() => { document.getElementById('dmBox').hidden = false; });
    assert.equal(await tabBusy(page), true, 'the video box is open');
    await frame.evaluate(() => { document.getElementById('dmBox').hidden = true; });
    await frame.evaluate(() => { location.href = 'about:blank'; });
    await page.waitForFunction(() => !document.querySelector('iframe.radio-frame').contentDocument.getElementById('dmBox'));
    assert.equal(await tabBusy(page), true, 'a frame without the radio counts as busy');

    // A new interface language: the frame loads again in it.
    await go(page, 'home');
    await page.click('#view [data-act="lang"]');
    await page.locator('.sheet .opt').nth(0).click();
    await page.waitForFunction(() => document.documentElement.lang === 'ar');
    await go(page, 'radio');
    await page.waitForFunction(() => /lang=ar&/.test(document.querySelector('iframe.radio-frame').src));
    await shownRadio(page);
    assert.equal(await page.locator('iframe.radio-frame').count(), 1);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('a radio page that never shows is loaded twice, then the fallback offers a retry', async () => {
  let loads = 0;
  let broken = true;
  const { ctx, page } = await openApp(browser, host, {
    settings: SEED,
    hash: '#radio',
    routes: [[/\/radio\/\?embed=1/, (route) => {
      loads++;
      return broken ? route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>x</title><p>' }) : route.continue();
    }]],
  });
  try {
    await page.waitForFunction((t) => document.querySelector('.rh-msg')?.textContent === t, EN['radio.fail']);
    assert.equal(loads, 2);
    assert.equal(await page.locator('iframe.radio-frame').evaluate((f) => f.style.visibility), 'hidden');

    broken = false;
    await page.click('#radioHost [data-act="retry"]');
    await shownRadio(page);
    assert.equal(loads, 3);
    assert.equal(await page.locator('iframe.radio-frame').evaluate((f) => f.style.visibility), '');
  } finally {
    await ctx.close();
  }
});

test('inside the Android wrapper the first visit opens the native player once; no frame', async () => {
  const { ctx, page } = await openApp(browser, host, { settings: SEED });
  try {
    await page.evaluate(() => { window.Android = { openRadio() { window.__opened = (window.__opened || 0) + 1; } }; });
    await go(page, 'radio');
    await page.waitForSelector('.radio-card');
    await go(page, 'home');
    await page.waitForSelector('#view .sky');
    await go(page, 'radio');
    await page.waitForSelector('.radio-card');
    assert.equal(await page.evaluate(() => window.__opened), 1);
    assert.equal(await page.locator('iframe').count(), 0);
    await page.click('.radio-card [data-act="open"]');
    assert.equal(await page.evaluate(() => window.__opened), 2);
  } finally {
    await ctx.close();
  }
});

// The radio's look as its page draws it: theme, page colour, and the faces
// its text was set in.
const look = (frame) => frame.evaluate(async () => {
  await document.fonts.ready;
  return {
    theme: document.documentElement.dataset.theme,
    bg: getComputedStyle(document.body).backgroundColor,
    faces: [...new Set([...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family.replace(/"/g, '')))].sort(),
  };
});
const DARK_BG = 'rgb(10, 20, 17)';
const LIGHT_BG = 'rgb(242, 245, 241)';

test('one look: the radio wears the app\'s theme, also when it changes, and its faces draw Urdu', async () => {
  const { ctx, page, errors } = await openApp(browser, host, { settings: { lang: 'ur', onboarded: true, theme: 'dark' } });
  try {
    await go(page, 'radio');
    const frame = await shownRadio(page);
    // The Urdu dictionary arrives after the first drawing; its text then
    // takes the Naskh face.
    await frame.waitForFunction(() => [...document.fonts].some((f) => f.status === 'loaded' && /Noto Naskh Arabic/.test(f.family)),
      null, { timeout: 10000 }).catch(() => {});
    const dark = await look(frame);
    assert.deepEqual([dark.theme, dark.bg], ['dark', DARK_BG]);
    assert.ok(dark.faces.includes('Noto Naskh Arabic'), dark.faces.join());
    assert.ok(await frame.evaluate(() => document.fonts.check('16px "Noto Naskh Arabic"', 'ہ')));

    // The theme chosen in More reaches the radio without reloading it.
    await frame.evaluate(() => { window.__same = true; });
    await go(page, 'more');
    await page.click('#view [data-act="theme"]');
    await page.click('.sheet label:has(input[value="light"])');
    await go(page, 'radio');
    await page.waitForSelector('#radioHost');
    const light = await look(frame);
    assert.deepEqual([light.theme, light.bg], ['light', LIGHT_BG]);
    assert.equal(await frame.evaluate(() => window.__same), true);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});

test('on its own page the radio follows the system\'s theme', async () => {
  for (const [scheme, bg] of [['dark', DARK_BG], ['light', LIGHT_BG]]) {
    const ctx = await newContext(browser, { serviceWorkers: 'block', colorScheme: scheme });
    try {
      const page = await ctx.newPage();
      await page.goto(`${host.url}radio/?lang=en`);
      await page.waitForSelector('#stPick');
      assert.deepEqual(Object.values(await look(page.mainFrame())).slice(0, 2), [scheme, bg]);
    } finally {
      await ctx.close();
    }
  }
});

test('the radio frame has no scroll of its own: the page scrolls, and its last control clears the tab bar', async () => {
  const { ctx, page, errors } = await openApp(browser, host, { settings: SEED, context: { viewport: { width: 390, height: 844 } } });
  try {
    await go(page, 'radio');
    const frame = await shownRadio(page);
    await frame.click('[data-tab=lib]');
    await page.waitForFunction(() => {
      const d = document.querySelector('iframe.radio-frame').contentDocument.documentElement;
      return d.scrollHeight > 900 && d.scrollHeight <= d.clientHeight + 1;
    });
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await page.waitForTimeout(300);
    const [bottom, tabsTop] = await page.evaluate(() => {
      const f = document.querySelector('iframe.radio-frame');
      const controls = [...f.contentDocument.querySelectorAll('button, a, input, select')].filter((e) => e.getClientRects().length);
      const last = controls.at(-1).getBoundingClientRect();
      return [f.getBoundingClientRect().top + last.bottom, document.querySelector('.tabs').getBoundingClientRect().top];
    });
    assert.ok(bottom <= tabsTop, `last control ends at ${bottom}, the tab bar starts at ${tabsTop}`);
    assert.deepEqual(errors, []);
  } finally {
    await ctx.close();
  }
});
